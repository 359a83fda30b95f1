#pragma once

#include "core/data/SheetImport.h"
#include "core/proc/SheetTable.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QTableWidget;
class xpcheckbox;
class xpcombobox;
class xpcommand;

// 导入: goods, recipients or suppliers from a spreadsheet. The file's columns are matched to the fields by
// their header captions and can be changed per column above a preview of the first rows; the rows in error
// are listed with their row numbers and reasons, and nothing is imported while there are any unless they are
// to be skipped.
class importdialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewRows = 20;
    static constexpr int LongSheetRows = 10000; // checked under the wait message

    importdialog(SheetImport::Target target, SheetTable sheet, const QString& path,
                 QWidget* parent = nullptr);
    ~importdialog() override;

    // Asks for the file, reads it and runs the dialog; true when something was imported.
    static bool run(SheetImport::Target target, QWidget* parent);

    QTableWidget* const Preview;
    xpcombobox* const DefaultType;
    xpcombobox* const Existing;
    xpcheckbox* const SkipErrors;
    QLabel* const Totals;
    QTableWidget* const Errors;
    QProgressBar* const Progress;
    xpcommand* const Over;
    xpcommand* const Cancel;
    xpcombobox* const SheetChoice;

    const SheetImport& import() const { return *m_import; }
    const SheetImport::Summary& summary() const { return m_summary; }

    // Checks the rows with the mapping in force and shows the outcome.
    void recheck();
    void OverClick();

    // Reads the file's sheet of that index in place of the one shown.
    void chooseSheet(int index);

private:
    void fillPreview();

    SheetImport::Target m_target;
    QString m_path;
    SheetTable m_sheet;
    std::unique_ptr<SheetImport> m_import;
    SheetImport::Check m_check;
    SheetImport::Summary m_summary;
};
