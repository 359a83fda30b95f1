#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The bar codes on a printed page as a reader that is not ours sees them: the page rendered by poppler's
// pdftoppm and read by zbar's zbarimg, one "EAN-13:6901234500011" per symbol found.
namespace SymbolReader {

inline QStringList decode(const QString& pdf, int page, int dpi = 300)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("page"));
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                           QString::number(page), QStringLiteral("-l"), QString::number(page),
                           QStringLiteral("-singlefile"), pdf, image}) != 0)
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), image + QStringLiteral(".png")});
    if (!zbar.waitForFinished(60000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace SymbolReader
