/*
 * Runs a document template over a screen's data and shows the result in a modal preview. The print
 * method goes through load, which tells the user itself about a bad template, and then preview,
 * which settles the number masks and lays the report out. Paper is printed only from the callback
 * handed to the preview window.
 */
#include "ui/report/TemplatePrint.h"

#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/NumberMask.h"
#include "core/proc/WithoutBlanks.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/ReportPreview.h"

#include <QPrinter>

#include "ui/report/TemplateFile.h"

namespace report {

QString TemplatePrint::templatePath(const QString& reportFile)
{
    QString file = withoutBlanks(reportFile);
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return file.isEmpty() ? QString() : app().path(file);
}

std::optional<ReportDefinition> TemplatePrint::load(const QString& reportFile)
{
    QString error;
    std::optional<ReportDefinition> definition = TemplateFile::read(templatePath(reportFile), &error);
    if (!definition)
        Msg::error(error);
    return definition;
}

bool TemplatePrint::print(const QString& reportFile, const ReportData& data, QWidget* parent)
{
    // Checked before the template is read, so an empty list brings up no message even if the
    // template is missing.
    if (data.rowCount() == 0)
        return false;
    const std::optional<ReportDefinition> definition = load(reportFile);
    if (!definition)
        return false;
    preview(*definition, data, parent);
    return true;
}

// Works on its own copy, so the caller's definition keeps the symbolic names. Only a format that
// is exactly "amount" or "price", in upper or lower case, is replaced.
ReportDefinition TemplatePrint::prepared(ReportDefinition definition)
{
    const QString amount = NumberMask::grid(app().AmountDec).pattern();
    const QString price = NumberMask::grid(app().PriceDec).pattern();
    for (ReportBand& band : definition.bands)
        for (ReportObject& o : band.objects) {
            if (o.format.compare(QLatin1String("amount"), Qt::CaseInsensitive) == 0)
                o.format = amount;
            else if (o.format.compare(QLatin1String("price"), Qt::CaseInsensitive) == 0)
                o.format = price;
        }
    return definition;
}

void TemplatePrint::preview(const ReportDefinition& definition, const ReportData& data, QWidget* parent,
                            int firstSlot)
{
    // The window and the callback refer to this layout; it outlives them because it is declared
    // first and exec blocks until the window closes.
    const ReportLayout layout(prepared(definition), data, {}, firstSlot);
    ReportPreview window(
        layout,
        [&layout] {
            PrinterSettings::prepareForReport(layout.definition().title);
            if (!ReportPainter(layout).print(PrinterSettings::printer()))
                Msg::error(QStringLiteral("打印失败，请检查打印机后再试！"));
        },
        parent);
    window.exec();
}

} // namespace report
