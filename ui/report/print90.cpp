/*
 * Shows a report preview inside the print dialog itself, beside the printer, paper and margin
 * controls. Refreshing takes a snapshot of the dialog's grid, builds a definition from its columns
 * and gives both to one listener. A new preview form is then laid over the ShapeBack frame to draw
 * from that listener, and the print button outputs the same listener's report. The form is not
 * part of the layout, so an event filter on the frame keeps it in place. Choosing a printer
 * refills the paper sizes, the location and the orientation.
 */
#include "ui/report/print90.h"

#include "core/datalib/MemoryCursor.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"
#include "ui/report/GridInfo.h"
#include "ui/report/GridReport.h"
#include "ui/report/GridReportData.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/listener.h"
#include "ui/report/previewform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

using namespace report;

namespace {

// Also makes Spinner5, whose range and value the constructor replaces, as it counts copies and not
// millimetres.
xpspinner* margin(QWidget* parent, const char* name)
{
    auto* s = new xpspinner(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 999);
    s->setValue(20);
    return s;
}

xpcommand* command(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new xpcommand(parent);
    c->setObjectName(QLatin1String(name));
    c->setCaption(caption);
    c->setAutoDefault(false);
    return c;
}

} // namespace

print90::print90(QWidget* parent)
    : xpform(parent), Printer(new QComboBox(this)), PrinterPort(new QLabel(this)), Paper(new QComboBox(this)),
      PageOrientation(new QComboBox(this)), Spinner1(margin(this, "Spinner1")), Spinner2(margin(this, "Spinner2")),
      Spinner3(margin(this, "Spinner3")), Spinner4(margin(this, "Spinner4")), Optiongroup2(new QWidget(this)),
      Spinner5(margin(this, "Spinner5")), Text1(new xptextbox(this)),
      Command1(command(this, "Command1", QStringLiteral("刷新"))),
      Command2(command(this, "Command2", QStringLiteral(" 首页"))),
      Command3(command(this, "Command3", QStringLiteral("尾页"))),
      Command4(command(this, "Command4", QStringLiteral("下一页"))),
      Command5(command(this, "Command5", QStringLiteral(" 合适"))),
      Command6(command(this, "Command6", QStringLiteral(" 上页"))),
      Command7(command(this, "Command7", QStringLiteral("打印"))), Grid1(new xpgrid(this)),
      ShapeBack(new QFrame(this)), m_rows(std::make_unique<MemoryCursor>(FieldList{
                                       {"Column1", FieldType::Text, 20}, {"Column2", FieldType::Text, 20}})),
      m_range(new QButtonGroup(this)), m_listener(new listener(this))
{
    setObjectName(QStringLiteral("print90"));
    setWindowTitle(QStringLiteral("打印"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Printer->setObjectName(QStringLiteral("Printer"));
    PrinterPort->setObjectName(QStringLiteral("PrinterPort"));
    Paper->setObjectName(QStringLiteral("Paper"));
    PageOrientation->setObjectName(QStringLiteral("PageOrientation"));
    PageOrientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    Spinner5->setRange(1, 999);
    Spinner5->setValue(1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Optiongroup2->setObjectName(QStringLiteral("Optiongroup2"));
    Optiongroup2->setAccessibleName(QStringLiteral("打印范围"));
    auto* rangeRow = new QHBoxLayout(Optiongroup2);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    // Explicit ids from 1 let button(1) find 全部; ids given by the group itself would be negative.
    // The same number names the button, from Option1 to Option3.
    int id = 1;
    for (const QString& caption : {QStringLiteral("全部"), QStringLiteral("当前页"), QStringLiteral("指定页")}) {
        auto* b = new QRadioButton(caption, Optiongroup2);
        b->setObjectName(QStringLiteral("Option%1").arg(id));
        m_range->addButton(b, id++);
        rangeRow->addWidget(b);
    }
    m_range->button(1)->setChecked(true);

    // The rows to preview: placeholders until a caller gives the grid a source of its own.
    m_rows->load({{QStringLiteral("数据"), QStringLiteral("数据")}, {QStringLiteral("数据"), QStringLiteral("数据")}});
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setautosavesetting(false);
    Grid1->addColumn(QStringLiteral("数据列"), QStringLiteral("Column1"), 100);
    Grid1->addColumn(QStringLiteral("数据列"), QStringLiteral("Column2"), 100);
    // The column names given above are the field names of m_rows. The grid gets a plain pointer,
    // so the cursor stays owned by the dialog.
    Grid1->setRecordSource(m_rows.get());
    Grid1->Init();
    Grid1->setAccessibleName(QStringLiteral("数据"));
    Grid1->setFixedHeight(90);

    ShapeBack->setObjectName(QStringLiteral("ShapeBack"));
    ShapeBack->setFrameShape(QFrame::StyledPanel);
    ShapeBack->setMinimumSize(300, 400);
    // The preview form lies over this frame outside the layout, so changes of the frame's place
    // must be watched.
    ShapeBack->installEventFilter(this);

    connect(Printer, &QComboBox::currentIndexChanged, this, &print90::loadPrinter);
    connect(Command1, &QPushButton::clicked, this, &print90::Command1Click);
    connect(Command7, &QPushButton::clicked, this, [this] {
        // There is no report until 刷新 has been pressed once, and until then the button does
        // nothing.
        if (m_listener->hasReport())
            m_listener->output();
    });

    auto* printerBox = new QGroupBox(QStringLiteral("打印机设置"), this);
    auto* printerGrid = new QGridLayout(printerBox);
    // Puts the caption in column 0 and its field in column 1 of the row. The parent is for the
    // caption; the field is already a child of the dialog, and a group's layout moves it into the
    // group.
    auto addRow = [](QGridLayout* grid, int row, QWidget* parent, const QString& caption, QWidget* field) {
        auto* l = new xplabel(caption, parent);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(printerGrid, 0, printerBox, QStringLiteral("打印机："), Printer);
    printerGrid->addWidget(new xplabel(QStringLiteral("位置："), printerBox), 1, 0);
    printerGrid->addWidget(PrinterPort, 1, 1);
    auto* paperBox = new QGroupBox(QStringLiteral("纸张设置"), this);
    auto* paperGrid = new QGridLayout(paperBox);
    addRow(paperGrid, 0, paperBox, QStringLiteral("纸张："), Paper);
    addRow(paperGrid, 1, paperBox, QStringLiteral("方向："), PageOrientation);
    auto* marginBox = new QGroupBox(QStringLiteral("页边距设置（mm）"), this);
    auto* marginGrid = new QGridLayout(marginBox);
    addRow(marginGrid, 0, marginBox, QStringLiteral("左边："), Spinner1);
    addRow(marginGrid, 1, marginBox, QStringLiteral("右边："), Spinner2);
    addRow(marginGrid, 2, marginBox, QStringLiteral("上边："), Spinner3);
    addRow(marginGrid, 3, marginBox, QStringLiteral("下边："), Spinner4);
    auto* optionGrid = new QGridLayout;
    optionGrid->addWidget(Optiongroup2, 0, 0, 1, 2);
    addRow(optionGrid, 1, this, QStringLiteral("打印页码："), Text1);
    addRow(optionGrid, 2, this, QStringLiteral("打印份数："), Spinner5);

    auto* side = new QVBoxLayout;
    side->addWidget(printerBox);
    side->addWidget(paperBox);
    side->addWidget(marginBox);
    side->addLayout(optionGrid);
    side->addWidget(Grid1);
    side->addStretch();
    auto* navigation = new QHBoxLayout;
    // Ordered by use and not by number: refresh, first, previous, next, last, fit, print.
    for (xpcommand* c : {Command1, Command2, Command6, Command4, Command3, Command5, Command7})
        navigation->addWidget(c);
    auto* right = new QVBoxLayout;
    right->addLayout(navigation);
    right->addWidget(ShapeBack, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(right, 1);
    resize(980, 680);
}

// Listener and preview are both children of the dialog, which Qt would delete after this body, the
// listener first. Deleting the preview here lets its destructor still report the closing to a live
// listener.
print90::~print90()
{
    delete m_preview; // before the listener it tells
}

bool print90::Init()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // A set output file stands in for a printer, so the dialog is refused only when both are
    // missing.
    if (printers.isEmpty() && PrinterSettings::outputFile().isEmpty()) {
        Msg::error(QStringLiteral("没有找到打印机，请先安装打印机再试！"));
        return false;
    }
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    {
        // The first item added would change the current index and run loadPrinter(), and choosing
        // the default could run it again. The signals are held back in this block, and
        // loadPrinter() is called once after it.
        const QSignalBlocker block(Printer);
        // The text shows name and location, but the item's data is the bare name, which findData()
        // and loadPrinter() look up.
        for (const QPrinterInfo& p : printers)
            Printer->addItem(p.printerName() + (p.location().isEmpty() ? QString() : QStringLiteral("，") + p.location()),
                             p.printerName());
        // The empty name stored with the file is how loadPrinter() tells it from a printer.
        if (printers.isEmpty())
            Printer->addItem(PrinterSettings::outputFile(), QString());
        // findData() gives -1 for a default printer that is not listed, and the first entry is
        // then taken.
        Printer->setCurrentIndex(std::max(0, Printer->findData(defaultName)));
    }
    loadPrinter(Printer->currentIndex());
    return xpform::Init();
}

void print90::loadPrinter(int index)
{
    // An empty name, from the output file or an index of -1, leaves the info null. The steps below
    // then use the output file as location and A4 as the standard size.
    const QString name = Printer->itemData(index).toString();
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    PrinterPort->setText(info.isNull() ? PrinterSettings::outputFile() : info.location());
    Paper->clear();
    QList<QPageSize> papers = info.isNull() ? QList<QPageSize>{} : info.supportedPageSizes();
    // Used without a printer and also for one that reports no sizes, so the list is not left
    // empty.
    if (papers.isEmpty())
        papers = {QPageSize(QPageSize::A4), QPageSize(QPageSize::A3), QPageSize(QPageSize::B5),
                  QPageSize(QPageSize::Letter)};
    const QPageSize standard = info.isNull() ? QPageSize(QPageSize::A4) : info.defaultPageSize();
    for (const QPageSize& p : papers)
        Paper->addItem(p.name(), int(p.id()));
    // With the four sizes above and A3 as the standard, index 1 is chosen; a standard that is not
    // in the list gives -1 and so the first entry.
    Paper->setCurrentIndex(std::max(0, Paper->findData(int(standard.id()))));
    const QPrinter printer(info.isNull() ? QPrinterInfo() : info);
    // The indexes follow the order of the items added in the constructor, 0 for 纵向 and 1 for 横向.
    PageOrientation->setCurrentIndex(printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

// Builds the report from fixed positions: a centred title and the captions in the page header, one
// row of fields in the detail band, and an empty footer that keeps 7000 units free at the bottom.
report::ReportDefinition print90::definition(const GridInfo& columns)
{
    const int left = 9000, bodyWidth = 66000;
    ReportDefinition def;
    def.title = QStringLiteral("汇总报表");
    ReportObject title;
    title.text = def.title;
    title.top = 6000;
    title.height = 4000;
    title.font = ReportFont{QStringLiteral("黑体"), 22, true};
    const int tw = int(GridReport::titleWidth(def.title));
    // A title 20000 wide starts at 9000 + (66000 - 20000) / 2 = 32000.
    title.left = left + (bodyWidth - tw) / 2;
    title.width = tw;
    title.alignment = Qt::AlignCenter;
    std::vector<ReportObject> header{title}, detail;
    int x = left + 1000;
    for (const ColumnInfo& c : columns.items()) {
        ReportObject caption;
        caption.text = c.FieldCaption;
        caption.top = 12500;
        caption.left = x;
        caption.width = c.FieldWidth * 100;
        caption.height = 1500;
        caption.font.bold = true;
        header.push_back(caption);
        // Copied from the caption so that the value stands in the same column with the same width;
        // what differs is set below.
        ReportObject value = caption;
        value.kind = ObjectKind::Field;
        value.text = c.field;
        value.format = c.FieldInputMask;
        value.top = 300;
        value.font.bold = false;
        detail.push_back(value);
        x += caption.width + 300;
        // Tests where the next column would start, with 75000 as the limit. Columns of FieldWidth
        // 200 start at 10000, 30300, 50600 and 70900; the next start, 91200, ends the loop.
        if (x > left + bodyWidth)
            break;
    }
    // The heights enclose their objects: captions end at 12500 + 1500 = 14000 of 15000, values at
    // 300 + 1500 = 1800 of 2100.
    def.addBand(BandKind::PageHeader, 15000).objects = std::move(header);
    def.addBand(BandKind::Detail, 2100).objects = std::move(detail);
    def.addBand(BandKind::PageFooter, 7000);
    return def;
}

void print90::Command1Click()
{
    delete m_preview;
    // Cleared at once because followShapeBack() tests this pointer and may run before the new form
    // exists.
    m_preview = nullptr;
    ShowWait(QStringLiteral("正在生成预览……"));
    GridSnapshot grid = Grid1->snapshot();
    // Read before the snapshot is moved away below. The definition uses these columns and not the
    // snapshot, so the order in which the two arguments are evaluated does not matter.
    const GridInfo columns(grid);
    m_listener->setReport(definition(columns), std::make_unique<GridReportData>(std::move(grid), columns));
    m_preview = new previewform(this);
    m_preview->setreport(m_listener);
    // Placed before it is shown, so the form does not first appear elsewhere.
    followShapeBack();
    m_preview->show();
    ClearWait();
}

// Frame and form have the dialog as parent, so the geometry needs no mapping. Two pixels on each
// side leave the frame's border visible: a frame of 560 by 600 gives a form of 556 by 596.
void print90::followShapeBack()
{
    if (m_preview)
        m_preview->setGeometry(ShapeBack->geometry().adjusted(2, 2, -2, -2));
}

bool print90::eventFilter(QObject* watched, QEvent* event)
{
    // The frame already has its new geometry when these events arrive. The event is only observed
    // and goes on to the base class, so the frame still handles it.
    if (watched == ShapeBack && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followShapeBack();
    return xpform::eventFilter(watched, event);
}

// The filter watches the frame and does not see the dialog's own move, so the form is placed again
// here.
void print90::moveEvent(QMoveEvent* event)
{
    followShapeBack();
    xpform::moveEvent(event);
}
