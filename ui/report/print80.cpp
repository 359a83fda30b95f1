/*
 * Builds the print dialog for a grid and turns the grid's rows into a paged report that is printed
 * or previewed. 打印 and 预览 both start with createreportfile, which takes a snapshot of the grid and
 * lays it out with the margins, options and paper in force at that moment. chosenPages then turns
 * the range choice into a page list, and printPages sends that list to the printer with the number
 * of copies. The Run belongs to the click handler and has to outlast the painter or preview that
 * works on its layout.
 */
#include "ui/report/print80.h"

#include "core/proc/MessageLayer.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"
#include "ui/report/GridReportData.h"
#include "ui/report/PageRange.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/ReportPreview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrinter>

// The order of the members matters: they are destroyed from last to first, so the layout goes
// before the data it was built on, and the data before the columns.
struct print80::Run
{
    GridInfo columns;
    std::unique_ptr<GridReportData> data;
    std::unique_ptr<report::ReportLayout> layout;
};

namespace {

// The range goes in before the value so that the value is set against its final bounds. A minimum
// of 0 lets a margin vanish, while the copies in Spinner5 start at 1 and can't reach 0.
xpspinner* spinner(QWidget* parent, const char* name, int value, int minimum)
{
    auto* s = new xpspinner(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, 999);
    s->setValue(value);
    s->setMinimumWidth(64);
    return s;
}

xplabel* label(QWidget* parent, const QString& caption, QWidget* buddy)
{
    auto* l = new xplabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

print80::print80(xpgrid* grid, const QVariant& title, QWidget* parent)
    : xpform(parent), TitleCaption(new xptextbox(this)), bodyLeft(spinner(this, "bodyLeft", 20, 0)),
      bodyRight(spinner(this, "bodyRight", 20, 0)), bodytop(spinner(this, "bodytop", 20, 0)),
      bodybot(spinner(this, "bodybot", 20, 0)), PrintTime(new xpcheckbox(QStringLiteral("打印时间"), this)),
      PrintPage(new xpcheckbox(QStringLiteral("打印页码"), this)),
      PrintSum(new xpcheckbox(QStringLiteral("打印汇总"), this)), Optiongroup2(new xpoptiongroup(this)),
      Text1(new xptextbox(this)), Spinner5(spinner(this, "Spinner5", 1, 1)),
      Command1(xpcommand::dialogButton(this, "Command1", QStringLiteral("打印"), QLatin1Char('O'))),
      Command2(xpcommand::dialogButton(this, "Command2", QStringLiteral("设置"), QLatin1Char('S'))),
      Command3(xpcommand::dialogButton(this, "Command3", QStringLiteral("预览"), QLatin1Char('P'))),
      Command4(xpcommand::dialogButton(this, "Command4", QStringLiteral("退出"), QLatin1Char('X'))), m_grid(grid)
{
    setObjectName(QStringLiteral("print"));
    setWindowTitle(QStringLiteral("打印"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    TitleCaption->setObjectName(QStringLiteral("TitleCaption"));
    // The type itself is tested, not whether it converts to text: a title of 12 held as an int
    // gives a blank, not "12".
    TitleCaption->setText(title.typeId() == QMetaType::QString ? title.toString() : QStringLiteral(" "));
    TitleCaption->setMinimumWidth(300);
    PrintTime->setObjectName(QStringLiteral("PrintTime"));
    PrintTime->setChecked(true);
    PrintPage->setObjectName(QStringLiteral("PrintPage"));
    PrintPage->setChecked(true);
    PrintSum->setObjectName(QStringLiteral("PrintSum"));
    // A null grid is tolerated here because Init is what turns it down.
    PrintSum->setChecked(grid && grid->autototal());
    Optiongroup2->setObjectName(QStringLiteral("Optiongroup2"));
    Optiongroup2->setCaptions(QStringLiteral("全部"), QStringLiteral("指定页"));
    Optiongroup2->setAccessibleName(QStringLiteral("打印范围"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    Text1->setPlaceholderText(QStringLiteral("如 1,3-5"));
    // Value 2 is the second caption, 指定页, and chosenPages tests for the same number. Pages typed
    // in Text1 stay there when the user goes back to 全部, but are then ignored.
    connect(Optiongroup2, &xpoptiongroup::valueChanged, this, [this](int value) {
        Text1->setEnabled(value == 2);
        if (value == 2)
            Text1->setFocus(Qt::OtherFocusReason);
    });

    connect(Command1, &QPushButton::clicked, this, &print80::Command1Click);
    // Nothing is refreshed after the setup, because createreportfile asks PrinterSettings for the
    // printer and paper again at the next print or preview.
    connect(Command2, &QPushButton::clicked, this, [this] { PrinterSettings::setup(this); });
    connect(Command3, &QPushButton::clicked, this, &print80::Command3Click);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(label(this, QStringLiteral("标题："), TitleCaption));
    titleRow->addWidget(TitleCaption, 1);

    auto* margins = new QGroupBox(QStringLiteral("页边距设置（mm）"), this);
    // The spinners were created as children of the dialog; adding them to this layout moves them
    // under the group box, which owns them from then on.
    auto* marginGrid = new QGridLayout(margins);
    marginGrid->addWidget(label(margins, QStringLiteral("左边："), bodyLeft), 0, 0);
    marginGrid->addWidget(bodyLeft, 0, 1);
    marginGrid->addWidget(label(margins, QStringLiteral("右边："), bodyRight), 0, 2);
    marginGrid->addWidget(bodyRight, 0, 3);
    marginGrid->addWidget(label(margins, QStringLiteral("上边："), bodytop), 1, 0);
    marginGrid->addWidget(bodytop, 1, 1);
    marginGrid->addWidget(label(margins, QStringLiteral("下边："), bodybot), 1, 2);
    marginGrid->addWidget(bodybot, 1, 3);

    auto* choices = new QGroupBox(QStringLiteral("打印选项"), this);
    auto* choiceGrid = new QGridLayout(choices);
    choiceGrid->addWidget(PrintTime, 0, 0);
    choiceGrid->addWidget(PrintPage, 0, 1);
    choiceGrid->addWidget(PrintSum, 0, 2);
    choiceGrid->addWidget(Optiongroup2, 1, 0, 1, 3);
    choiceGrid->addWidget(label(choices, QStringLiteral("打印页码："), Text1), 2, 0);
    choiceGrid->addWidget(Text1, 2, 1, 1, 2);
    choiceGrid->addWidget(label(choices, QStringLiteral("打印份数："), Spinner5), 3, 0);
    choiceGrid->addWidget(Spinner5, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (xpcommand* c : {Command1, Command2, Command3, Command4})
        buttons->addWidget(c);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(titleRow);
    layout->addWidget(margins);
    layout->addWidget(choices);
    layout->addLayout(buttons);
    // The window takes its size from the layout's size hint and can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

print80::~print80() = default;

void print80::open(xpgrid* grid, const QVariant& title)
{
    if (!grid)
        return;
    // The dialog is a local, so the choices made in it are gone once exec returns and the next
    // opening starts from the constructor's defaults.
    print80 dialog(grid, title, grid->window());
    dialog.exec();
}

bool print80::Init()
{
    // m_grid is a QPointer and turns null by itself when the grid is deleted, which is why
    // createreportfile tests it again. A missing grid is passed over silently, a missing printer
    // is reported.
    if (!m_grid)
        return false;
    if (!PrinterSettings::available()) {
        Msg::error(QStringLiteral("没有找到打印机，请先安装打印机再试！"));
        return false;
    }
    return xpform::Init();
}

void print80::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}

GridReport::Options print80::options() const
{
    GridReport::Options o;
    o.title = TitleCaption->text();
    o.leftMm = bodyLeft->value();
    o.rightMm = bodyRight->value();
    o.topMm = bodytop->value();
    o.bottomMm = bodybot->value();
    o.printTime = PrintTime->isChecked();
    o.printPage = PrintPage->isChecked();
    o.printSum = PrintSum->isChecked();
    return o;
}

std::unique_ptr<print80::Run> print80::createreportfile()
{
    if (!m_grid)
        return nullptr;
    QPrinter& printer = PrinterSettings::printer();
    if (!printer.isValid()) {
        Msg::error(QStringLiteral("系统错误"), QStringLiteral("系统错误"));
        return nullptr;
    }
    auto run = std::make_unique<Run>();
    // The columns are read from the snapshot before it is moved into the data; the other way round
    // GridInfo would see a moved-from grid.
    GridSnapshot grid = m_grid->snapshot();
    run->columns = GridInfo(grid);
    run->data = std::make_unique<GridReportData>(std::move(grid), run->columns);
    // The paper is read once and given to both the definition and the layout, so the two can't
    // disagree about its size.
    const QSize paper = PrinterSettings::paperUnits();
    run->layout = std::make_unique<report::ReportLayout>(GridReport::definition(run->columns, options(), paper),
                                                         *run->data, paper);
    // A layout with errors is dropped together with its Run, so a non-null result can be paged and
    // printed without asking for errors again.
    if (!run->layout->errors().isEmpty()) {
        Msg::error(run->layout->errors().join(QLatin1Char('\n')));
        return nullptr;
    }
    return run;
}

// Three results have to be kept apart: no value means a wrong entry and stops the caller, an empty
// list means the whole report, and a filled list names the pages. It needs a finished layout,
// since the entry is checked against its page count.
std::optional<QList<int>> print80::chosenPages(const report::ReportLayout& layout)
{
    if (Optiongroup2->value() != 2)
        return QList<int>(); // all of them
    const auto asked = PageRange::parse(Text1->text(), layout.pageCount());
    if (!asked) {
        Msg::error(QStringLiteral("打印页码有误，请输入报表中有的页码，例如：1,3-5（共%1页）").arg(layout.pageCount()));
        Text1->setFocus(Qt::OtherFocusReason);
    }
    return asked;
}

void print80::printPages(const report::ReportLayout& layout, const QList<int>& pages)
{
    // The title comes from the layout's definition and not from TitleCaption, so the job is named
    // after the report that was actually laid out.
    PrinterSettings::prepareForReport(layout.definition().title);
    report::ReportPainter painter(layout);
    if (!painter.print(PrinterSettings::printer(), pages, Spinner5->value()))
        Msg::error(QStringLiteral("打印失败，请检查打印机后再试！"));
}

void print80::Command1Click()
{
    const std::unique_ptr<Run> run = createreportfile();
    if (!run)
        return;
    const auto pages = chosenPages(*run->layout); // a wrong page list keeps the dialog for a correction
    if (!pages)
        return;
    // By now the report and the page list are both good, so nothing is left to correct in the
    // dialog. It closes even after a failed print, which printPages has reported by then.
    hide();
    printPages(*run->layout, *pages);
    close();
}

void print80::Command3Click()
{
    const std::unique_ptr<Run> run = createreportfile();
    if (!run)
        return;
    // The callback holds run by reference. That works because exec blocks until the preview is
    // done and preview, declared later, is destroyed before run. It prints the layout being
    // previewed, but reads the page range and copies from the dialog at the moment of printing.
    ReportPreview preview(*run->layout, [this, &run] {
        if (const auto pages = chosenPages(*run->layout))
            printPages(*run->layout, *pages);
    }, this);
    preview.exec();
}
