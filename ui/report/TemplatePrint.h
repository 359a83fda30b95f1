#pragma once

#include "ui/report/ReportData.h"
#include "ui/report/ReportDefinition.h"

#include <QString>
#include <optional>

class QWidget;

namespace report {

// How a screen prints through a document template: the template file found in the program folder, read,
// and run over the screen's rows and named values in the preview window, from which the user prints.
class TemplatePrint
{
public:
    // The file of a ReportFile value: blanks around it dropped, `\` taken as `/`, relative to the program
    // folder.
    static QString templatePath(const QString& reportFile);
    // The template; nothing, with the reason shown, when the file is missing or cannot be read.
    static std::optional<ReportDefinition> load(const QString& reportFile);
    // Shows the template over the data in the preview window; false when nothing was shown (no rows, or a
    // template that cannot be read).
    static bool print(const QString& reportFile, const ReportData& data, QWidget* parent);
    // The preview window over the template's own paper, modal; its 打印 goes to the program's printer.
    // firstSlot: places left free on the first page of a label sheet.
    static void preview(const ReportDefinition& definition, const ReportData& data, QWidget* parent,
                        int firstSlot = 0);
    // The definition as it runs here: the number masks "amount" and "price" become the masks of the quantity
    // and price decimals set for this office, as the grids show them.
    static ReportDefinition prepared(ReportDefinition definition);
};

} // namespace report
