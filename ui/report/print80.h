#pragma once

#include "ui/classlib/xpform.h"
#include "ui/report/GridReport.h"

#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

class QPrinter;
class xpcheckbox;
class xpcommand;
class xpgrid;
class xpoptiongroup;
class xpspinner;
class xptextbox;
class GridReportData;
namespace report {
class ReportLayout;
}

// The 打印 dialog of a report grid: title, margins and options, then 打印 straight to the program's
// printer or 预览 in the preview window (the dialog stays open for another try). Each print or preview
// generates the report afresh from the grid's columns as they are then; the definition is kept in memory
// only, so nothing is ever written to the temporary folder.
//
//   print80::open(grid, QStringLiteral("当前库存报表")); // modal
class print80 : public xpform
{
    Q_OBJECT
public:
    // A title that is not text becomes a single blank.
    print80(xpgrid* grid, const QVariant& title, QWidget* parent = nullptr);
    ~print80() override;

    // Opens the dialog modally over the grid's window; nothing happens without a grid or without a printer
    // (which is said).
    static void open(xpgrid* grid, const QVariant& title);

    // The choices of the controls.
    GridReport::Options options() const;

    xptextbox* TitleCaption;
    xpspinner* bodyLeft;
    xpspinner* bodyRight;
    xpspinner* bodytop;
    xpspinner* bodybot;
    xpcheckbox* PrintTime;
    xpcheckbox* PrintPage;
    xpcheckbox* PrintSum;
    xpoptiongroup* Optiongroup2;
    xptextbox* Text1;
    xpspinner* Spinner5;
    xpcommand* Command1;
    xpcommand* Command2;
    xpcommand* Command3;
    xpcommand* Command4;

protected:
    bool Init() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Run;
    // The report over the grid's rows as the controls and the printer now say; none when it cannot be made
    // (the reason has been shown).
    std::unique_ptr<Run> createreportfile();
    // The pages 全部/指定页 asks for (empty for all); none, with the reason shown, for a wrong page list.
    std::optional<QList<int>> chosenPages(const report::ReportLayout& layout);
    // The pages, as many copies as asked for, to the program's printer.
    void printPages(const report::ReportLayout& layout, const QList<int>& pages);
    void Command1Click();
    void Command3Click();

    QPointer<xpgrid> m_grid;
};
