#include "ui/report/TemplatePrint.h"

#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/NumberMask.h"
#include "core/proc/WithoutBlanks.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"

#include "ui/report/TemplateFile.h"
#include <QPrintPreviewDialog>
#include <QPrinter>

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

bool TemplatePrint::print(const QString& reportFile, std::shared_ptr<const ReportData> data, QWidget* parent)
{
    if (!data || data->rowCount() == 0)
        return false;
    const std::optional<ReportDefinition> definition = load(reportFile);
    if (!definition)
        return false;
    preview(*definition, std::move(data), parent);
    return true;
}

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

void TemplatePrint::preview(const ReportDefinition& definition, std::shared_ptr<const ReportData> data,
                            QWidget* parent)
{
    auto layout = std::make_shared<ReportLayout>(prepared(definition), *data);
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(definition.title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [layout, data](QPrinter* printer) {
        printer->setFullPage(true);
        ReportPainter(*layout).print(*printer);
    });
    dialog->show();
}

} // namespace report
