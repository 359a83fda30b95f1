/*
 * Runs a report of stock movements for a chosen period as two linked grids, a summary per group
 * and the detail lines behind it. A fixed table of screens supplies the captions, headers, titles
 * and query kind, and the constructor builds the form from one of its rows. Init readies the grids
 * and calls RefClick, which fills both result sets and attaches them; after that, moving in the
 * summary arrives at summaryRowChanged, which filters the detail by group key. m_refreshing,
 * m_summaryRowId and m_linkedKey are shared between the two to tell a real change of group from
 * refills, sorts and repeated keys.
 */
#include "ui/screens/inoutreport/inoutreport.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/ShowWait.h"
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/toExcel.h"
#include "ui/report/print80.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"

#include <QBoxLayout>

using Q = InOutReportQuery;

const QList<inoutreport::Member>& inoutreport::members()
{
    // Built on the first call and kept until the program ends. The forms hold a reference to their
    // row in m_member, so the rows must stay where they are and must not be copied into a
    // temporary. The order of the headers within a row matters: the constructor picks them by
    // index.
    static const QList<Member> table = {
        {"goodsinreport", Q::Member::GoodsIn, u"货品入库报表", {u"类别", u"入库量", u"入库金额"},
         {u"入库量", u"平均入库价", u"入库金额", u"类别"}, u"分类入库汇总报表", u"商品入库明细报表",
         u"货品入库明细报表"},
        {"goodsoutreport", Q::Member::GoodsOut, u"货品出库报表", {u"类别", u"出库量", u"出库金额"},
         {u"出库量", u"平均出库价", u"出库金额", u"类别"}, u"分类出库汇总报表", u"商品出库明细报表",
         u"货品出库明细报表"},
        {"custinreport", Q::Member::CustIn, u"供货单位供货报表", {u"供货单位", u"供货量", u"供货金额"},
         {u"供货量", u"平均供货价", u"供货金额", u"供货单位"}, u"供货单位供货汇总报表",
         u"供货单位供货明细报表", u"供货单位供货明细报表"},
        {"custoutreport", Q::Member::CustOut, u"领用人领货报表", {u"领用人", u"数量", u"金额"},
         {u"数量", u"平均价格", u"金额", u"领用人"}, u"领用人领货汇总报表", u"领用人领货明细报表",
         u"领用人领货明细报表"},
        {"custtypeoutreport", Q::Member::CustTypeOut, u"分类领货汇总报表", {u"领用人分类", u"数量", u"金额"},
         {u"数量", u"平均价格", u"金额", u"领用人"}, u"分类领货汇总报表", u"分类领货明细报表",
         u"分类领货明细报表"},
    };
    return table;
}

// A linear, case-sensitive search. The pointer returned points into the static table, so the
// caller does not own it and may keep it; an unknown name gives nullptr.
const inoutreport::Member* inoutreport::member(const QString& screen)
{
    for (const Member& m : members())
        if (screen == QLatin1String(m.screen))
            return &m;
    return nullptr;
}

// A name that is not in the table opens nothing and reports nothing.
void inoutreport::openScreen(const char* screen)
{
    if (const Member* m = member(QLatin1String(screen)))
        xpform::open<inoutreport>(*m);
}

// The member is kept by reference, so it has to be a row of members() or something else that
// outlives the form. Both result sets are created once here and refilled by each refresh, which
// lets the connection to m_summary made below last as long as the form.
inoutreport::inoutreport(const Member& member, QWidget* parent)
    : reportform(parent), Reportdate1(new reportdate(Titleshape1)), ExportType(new reportgroup(Titleshape1)),
      Ref(new ref(Titleshape1)), Excel1(new excel(Titleshape1)), Printer1(new printer(Titleshape1)),
      Exit1(new exit_(Titleshape1)), Label1(new xplabel(QStringLiteral("快速查找："), this)),
      cFilter(new xptextbox(this)), TotalGrid1(new xpgrid(this)), TotalGrid2(new xpgrid(this)),
      m_member(member), m_query(member.query), m_summary(new ResultSet(Q::summaryFields(), this)),
      m_detail(new ResultSet(Q::detailFields(), this))
{
    const QString caption = QString::fromUtf16(member.caption);
    setObjectName(QLatin1String(member.screen));
    setProperty("screenFile", QLatin1String(member.screen));
    setWindowTitle(caption);

    const QList<std::pair<QWidget*, const char*>> names = {
        {Reportdate1, "Reportdate1"}, {ExportType, "ExportType"}, {Ref, "Ref"},
        {Excel1, "Excel1"},           {Printer1, "Printer1"},     {Exit1, "Exit1"},
        {Label1, "Label1"},           {cFilter, "cFilter"},       {TotalGrid1, "TotalGrid1"},
        {TotalGrid2, "TotalGrid2"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    ExportType->setCaptions(QStringLiteral("汇总"), QStringLiteral("明细"));

    Label1->setBuddy(cFilter);
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    toolLayout->addWidget(Reportdate1);
    toolLayout->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{ExportType, Ref, Excel1, Printer1, Exit1})
        toolLayout->addWidget(w);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addWidget(cFilter);
    cFilter->setMinimumWidth(220);
    filterRow->addStretch(1);
    auto* grids = new QHBoxLayout;
    // The stretch factors share the width 3 to 8: of 1100 free pixels the summary gets 300 and the
    // detail 800, minimum sizes permitting.
    grids->addWidget(TotalGrid1, 3);
    grids->addWidget(TotalGrid2, 8);
    bodyLayout->setSpacing(6);
    bodyLayout->addLayout(filterRow);
    bodyLayout->addLayout(grids, 1);

    const auto header = [](const char16_t* text) { return QString::fromUtf16(text); };
    const QString quantity = QStringLiteral("amount");
    const QString price = QStringLiteral("price");
    const QString totalled = QStringLiteral("T");
    TotalGrid1->addColumn(header(member.summaryHeaders[0]), QStringLiteral("GroupName"), 120);
    TotalGrid1->addColumn(header(member.summaryHeaders[1]), QStringLiteral("Quantity"), 80, totalled, quantity);
    TotalGrid1->addColumn(header(member.summaryHeaders[2]), QStringLiteral("Amount"), 90, totalled, price);
    TotalGrid2->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    TotalGrid2->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 160);
    TotalGrid2->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 40);
    TotalGrid2->addColumn(header(member.detailHeaders[0]), QStringLiteral("Quantity"), 75, totalled, quantity);
    // The average price carries no total, since a sum of averages would mean nothing; the quantity
    // and amount columns around it have one.
    TotalGrid2->addColumn(header(member.detailHeaders[1]), QStringLiteral("AveragePrice"), 80, {}, price);
    TotalGrid2->addColumn(header(member.detailHeaders[2]), QStringLiteral("Amount"), 85, totalled, price);
    TotalGrid2->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), TotalGrid2->codeWidth());
    TotalGrid2->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), TotalGrid2->codeWidth());
    TotalGrid2->addColumn(header(member.detailHeaders[3]), QStringLiteral("GroupName"), 90);
    TotalGrid2->addColumn(QStringLiteral("备注"), QStringLiteral("TransMemo"), 120);
    TotalGrid1->setAccessibleName(QString::fromUtf16(member.summaryTitle));
    TotalGrid2->setAccessibleName(QString::fromUtf16(member.detailExportTitle));
    for (xpgrid* g : {TotalGrid1, TotalGrid2})
        g->setautototal(true);

    // The four fields searched are the ones the tooltip promises: name, pinyin initials, number
    // and barcode.
    new QuickFilterBox(cFilter, TotalGrid2,
                       {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"), QStringLiteral("GoodsKey"),
                        QStringLiteral("GoodsCode")});
    // The quick filter replaced the narrowing to a group: the next row of the summary narrows again.
    connect(cFilter, &QLineEdit::textChanged, this, [this] { m_linkedKey.reset(); });
    connect(m_summary, &TableSource::currentChanged, this, &inoutreport::summaryRowChanged);
    connect(Ref, &QPushButton::clicked, this, &inoutreport::RefClick);
    // A new period queries again at once, without a click on Ref.
    connect(Reportdate1, &reportdate::periodChanged, this, &inoutreport::RefClick);
    connect(Excel1, &QPushButton::clicked, this, &inoutreport::Excel1Click);
    // The grid and title are looked up at the click, so the choice in ExportType at that moment
    // decides what is printed.
    connect(Printer1, &QPushButton::clicked, this, [this] { print80::open(chosenGrid(), printTitle()); });
    resize(1120, 640);
}

// The grids are initialised before RefClick attaches data to them, and the base class comes last,
// when the form already has its contents.
bool inoutreport::Init()
{
    TotalGrid1->Init();
    TotalGrid2->Init();
    RefClick();
    return reportform::Init();
}

// Also the slot for a changed period. The steps depend on their order: detach the grids, refill,
// note the current row, attach again, and only then let row changes through.
void inoutreport::RefClick()
{
    ShowWait(QStringLiteral("正在刷新数据..."));
    // While this is set, summaryRowChanged returns at once, so a current row that moves during
    // filling or attaching does not narrow the detail.
    m_refreshing = true;
    // The grids let go of the result sets first, so that neither shows rows that are being
    // replaced.
    TotalGrid1->setRecordSource(nullptr);
    TotalGrid2->setRecordSource(nullptr);
    const ReportPeriod::Range range = Reportdate1->period();
    ODBCConn& conn = *app().ODBCConn;
    m_linkedKey.reset();
    // When the summary fails, the detail query is not run. After a failure of either, both grids
    // stay without a source instead of showing one half of the report.
    const bool ok = m_query.fillSummary(conn, *m_summary, range) && m_query.fillDetail(conn, *m_detail, range);
    // The row that is current after the fill counts as already seen, so the detail opens with
    // every group. With no current row, -1 is stored.
    m_summaryRowId = m_summary->current() >= 0 ? m_summary->rowIdAt(m_summary->current()) : -1;
    if (ok) {
        TotalGrid1->setRecordSource(m_summary);
        TotalGrid2->setRecordSource(m_detail);
    }
    m_refreshing = false;
    ClearWait();
    // Reported only after the wait message has been taken down.
    if (!ok)
        DataErr();
}

void inoutreport::summaryRowChanged(int row)
{
    // Drops the changes made by a refresh, the loss of the current row, and changes that come
    // while the summary grid is not showing m_summary, as after a failed query.
    if (m_refreshing || row < 0 || TotalGrid1->RecordSource() != m_summary)
        return;
    const int rowId = m_summary->rowIdAt(row);
    // A sort changes the position but not the row id. If the current row with id 7 moves from
    // position 2 to 0, this is called with 0, finds id 7 again and leaves the detail's filter
    // alone.
    if (rowId == m_summaryRowId)
        return;
    m_summaryRowId = rowId;
    const qint64 key = m_summary->numberAt(rowId, Q::SummaryGroupKey);
    // An empty m_linkedKey equals no key, so after a refresh or an edit of the quick filter the
    // next new row sets the filter again. A new row with the key already in force changes nothing.
    if (m_linkedKey == key)
        return;
    m_linkedKey = key;
    RowView* lines = TotalGrid2->view();
    lines->setFilter(lines->numberIs(Q::DetailGroupKey, key));
    // The position held under the previous filter has no meaning among the new lines, so the first
    // becomes current.
    lines->setCurrent(0);
    TotalGrid2->viewport()->update();
}

xpgrid* inoutreport::chosenGrid() const
{
    // The value 1 stands for the summary; every other value takes the detail. The two title
    // methods test the same condition, so grid and title agree.
    return ExportType->value() == 1 ? TotalGrid1 : TotalGrid2;
}

QString inoutreport::exportTitle() const
{
    return QString::fromUtf16(ExportType->value() == 1 ? m_member.summaryTitle : m_member.detailExportTitle);
}

QString inoutreport::printTitle() const
{
    // Differs from exportTitle only for the detail, where a screen may have separate titles:
    // goodsinreport prints 商品入库明细报表 but exports 货品入库明细报表.
    return QString::fromUtf16(ExportType->value() == 1 ? m_member.summaryTitle : m_member.detailPrintTitle);
}

void inoutreport::Excel1Click()
{
    toExcel(chosenGrid(), exportTitle());
}
