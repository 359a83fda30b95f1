#pragma once

#include "support/PdfReader.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A print button driven to the end: the preview window it opens, printed from there into a PDF file standing
// in for the printer, and what that file shows as a person reads it.
namespace PreviewPdf {

struct Printed
{
    bool opened = false; // the preview window was shown
    QString text;        // the printed pages, form feeds between them
};

// keepAs: where the PDF file stays (for the gallery); by default it is removed.
inline Printed printThrough(QAbstractButton* button, const QString& keepAs = {})
{
    QTemporaryDir dir;
    const QString pdf = keepAs.isEmpty() ? dir.filePath(QStringLiteral("printed.pdf")) : keepAs;
    QFile::remove(pdf);
    PrinterSettings::setOutputFile(pdf);
    Printed printed;
    QTimer::singleShot(0, [&printed] {
        auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        printed.opened = true;
        QTest::mouseClick(preview->Print, Qt::LeftButton);
        preview->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    if (QFile::exists(pdf))
        printed.text = PdfReader::ideographs(PdfReader::text(pdf));
    PrinterSettings::setOutputFile({});
    // The screen takes the keyboard back, as it does when a real preview closes.
    button->window()->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(button->window());
    return printed;
}

// The first page of a printed file as a picture in the gallery, when VEMORA_SCREENSHOT_DIR is set.
inline bool galleryPicture(const QString& pdf, const QString& name)
{
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                              QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                              QDir(dir).filePath(name)}) == 0;
}

} // namespace PreviewPdf
