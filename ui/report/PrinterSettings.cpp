/*
 * Keeps one QPrinter for the run and, optionally, the PDF path that stands in for it. The printer
 * is made on the first call of printer(), and setOutputFile() discards it so that the next call
 * makes one for the new path.
 */
#include "ui/report/PrinterSettings.h"

#include "ui/report/ReportLayout.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace PrinterSettings {

namespace {

std::unique_ptr<QPrinter>& instance()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

QString& standIn()
{
    static QString file;
    return file;
}

} // namespace

QPrinter& printer()
{
    std::unique_ptr<QPrinter>& p = instance();
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!standIn().isEmpty()) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(standIn());
        }
    }
    return *p;
}

bool available()
{
    return !standIn().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

void setOutputFile(const QString& pdf)
{
    standIn() = pdf;
    // References obtained from printer() dangle after this, and the paper and orientation chosen
    // in the setup dialog are lost with the old printer.
    instance().reset();
}

QString outputFile()
{
    return standIn();
}

bool setup(QWidget* parent)
{
    QPageSetupDialog dialog(&printer(), parent);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    return dialog.exec() == QDialog::Accepted;
}

QSize paperUnits()
{
    return report::ReportLayout::paperUnits(printer().pageLayout());
}

void prepareForReport(const QString& jobName)
{
    QPrinter& p = printer();
    p.setFullPage(true);
    p.setCopyCount(1);
    p.setDocName(jobName);
    if (!standIn().isEmpty())
        p.setOutputFileName(standIn());
}

} // namespace PrinterSettings
