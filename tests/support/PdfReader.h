#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Reads a PDF back through poppler-utils, as a person would see it: the text of a page laid out as printed,
// the page count and the paper size in points.
namespace PdfReader {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Qt names a glyph that a CJK face shares between a radical and an ideograph by the radical's code (页 comes
// back as ⻚); read as the ideograph, which is what was printed.
inline QString ideographs(QString text)
{
    static const QList<std::pair<char16_t, char16_t>> shared{{u'\u2EDA', u'页'}, {u'\u2ED3', u'长'}, {u'\u2EC5', u'见'},
                                                             {u'\u2EE2', u'马'}, {u'\u2ED4', u'门'}, {u'\u2EC6', u'角'}};
    for (const auto& [radical, ideograph] : shared)
        text.replace(QChar(radical), QChar(ideograph));
    // The Kangxi radicals (入 comes back as ⼊) decompose to their ideographs.
    for (QChar& c : text)
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            c = QString(c).normalized(QString::NormalizationForm_KC).at(0);
    return text;
}

// One page (1-based), or the whole file with 0; pages are separated by form feeds.
inline QString text(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return ideographs(run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-")));
}

inline QString info(const QString& pdf)
{
    return run(QStringLiteral("pdfinfo"), {pdf});
}

inline int pages(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QSizeF pageSize(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The words of a page (1-based) with their boxes in points from the page's top-left corner, as drawn (a text
// condensed to fit its box comes back with its narrower box).
struct Word
{
    QString text;
    QRectF box;
};
inline QList<Word> words(const QString& pdf, int page)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                            QString::number(page), QStringLiteral("-l"),
                                                            QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> found;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        found.append({ideographs(text), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return found;
}

} // namespace PdfReader
