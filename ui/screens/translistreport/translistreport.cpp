/*
 * Shows every stock movement line of a period in one grid and lets a whole document be deleted
 * from there. A single ResultSet holds the rows: RefClick refills it for the dates and kind set in
 * the toolbar, and Init runs the first refill. The category tree, the quick search and
 * openForGoods narrow those loaded rows without a new query. Deletion goes through StockPosting
 * first, and once that succeeds the document's rows are taken out of the loaded set.
 */
#include "ui/screens/translistreport/translistreport.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/StockPosting.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "core/proc/TOPY.h"
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/toExcel.h"
#include "ui/report/print80.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"

#include <QBoxLayout>
#include <QDateEdit>

using J = MovementJournalQuery;

namespace {

const QString Title = QStringLiteral("库存变动流水帐");

} // namespace

// The journal is created empty with its columns and has this window as parent, so Qt frees it
// along with the window. The grid isn't bound to it here; RefClick does that after a successful
// fill.
translistreport::translistreport(QWidget* parent)
    : reportform(parent), Reportdate1(new reportdate(Titleshape1)),
      Label2(new xplabel(QStringLiteral("类型："), Titleshape1)), TypeList(new xpcombobox(Titleshape1)),
      Ref(new ref(Titleshape1)), Delete1(new delete_(Titleshape1)), Excel1(new excel(Titleshape1)),
      Printer1(new printer(Titleshape1)), Exit1(new exit_(Titleshape1)), Tree1(new tree(this)),
      Label1(new xplabel(QStringLiteral("快速查找："), this)), cFilter(new xptextbox(this)),
      TotalGrid1(new xpgrid(this)), m_journal(new ResultSet(J::fields(), this))
{
    setObjectName(QStringLiteral("translistreport"));
    setWindowTitle(Title);

    const QList<std::pair<QWidget*, const char*>> names = {
        {Reportdate1, "Reportdate1"}, {Label2, "Label2"}, {TypeList, "TypeList"}, {Ref, "Ref"},
        {Delete1, "Delete1"},         {Excel1, "Excel1"}, {Printer1, "Printer1"}, {Exit1, "Exit1"},
        {Tree1, "Tree1"},             {Label1, "Label1"}, {cFilter, "cFilter"},   {TotalGrid1, "TotalGrid1"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    // The order matters: kind() maps the position in this list, not the text, to a query kind. An
    // entry inserted or moved here needs the same change in that switch.
    TypeList->addItems({QStringLiteral("全部"), QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("其它")});
    Label2->setBuddy(TypeList);

    Label1->setBuddy(cFilter);
    const QString hint = QStringLiteral(
        "可以使用“单号”、“品名规格”、“拼音首字”、“编号”、“条码”、“备注”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    toolLayout->addWidget(Reportdate1);
    toolLayout->addSpacing(12);
    toolLayout->addWidget(Label2);
    toolLayout->addWidget(TypeList);
    toolLayout->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Ref, Delete1, Excel1, Printer1, Exit1})
        toolLayout->addWidget(w);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addWidget(cFilter);
    cFilter->setMinimumWidth(260);
    filterRow->addStretch(1);
    auto* journalColumn = new QVBoxLayout;
    journalColumn->addLayout(filterRow);
    journalColumn->addWidget(TotalGrid1, 1);
    auto* lists = new QHBoxLayout;
    Tree1->setFixedWidth(140);
    lists->addWidget(Tree1);
    lists->addLayout(journalColumn, 1);
    bodyLayout->addLayout(lists, 1);

    // Only quantity and amount carry this mark. The unit price column passes an empty value in its
    // place, since a sum of prices over different goods would mean nothing.
    const QString totalled = QStringLiteral("T");
    TotalGrid1->addColumn(QStringLiteral("类型"), QStringLiteral("TransTypeName"), 70);
    TotalGrid1->addColumn(QStringLiteral("日期"), QStringLiteral("TransDate"), 80);
    TotalGrid1->addColumn(QStringLiteral("单号"), QStringLiteral("TransCode"), 110);
    TotalGrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 150);
    TotalGrid1->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 40);
    TotalGrid1->addColumn(QStringLiteral("数量"), QStringLiteral("ListCount"), 70, totalled, QStringLiteral("amount"));
    TotalGrid1->addColumn(QStringLiteral("单价"), QStringLiteral("ListPrice"), 70, {}, QStringLiteral("price"));
    TotalGrid1->addColumn(QStringLiteral("金额"), QStringLiteral("ListTotal"), 80, totalled, QStringLiteral("price"));
    TotalGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    TotalGrid1->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("名称"), QStringLiteral("CustName"), 110);
    TotalGrid1->addColumn(QStringLiteral("操作员"), QStringLiteral("UserName"), 70);
    TotalGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("TransMemo"), 150);
    TotalGrid1->setAccessibleName(Title);
    TotalGrid1->setautototal(true);

    // The partners' initials are no column: the journal translates each distinct name once per filter, on
    // the filter's threads, so the translation keeps nothing of its own.
    new QuickFilterBox(cFilter, TotalGrid1,
                       {QStringLiteral("TransCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                        QStringLiteral("GoodsKey"), QStringLiteral("GoodsCode"), QStringLiteral("TransMemo"),
                        QStringLiteral("CustName"),
                        QuickFilter::Source::translated(QStringLiteral("CustName"),
                                                        [](QStringView name) { return TOPY(name.toString()); })});

    // QComboBox::activated fires when the user picks an entry, even the one already shown, but not
    // when code sets the index. Code that changes the kind must therefore call RefClick itself.
    connect(TypeList, &QComboBox::activated, this, &translistreport::RefClick);
    connect(Ref, &QPushButton::clicked, this, &translistreport::RefClick);
    connect(Reportdate1, &reportdate::periodChanged, this, &translistreport::RefClick);
    connect(Delete1, &QPushButton::clicked, this, &translistreport::Delete1Click);
    connect(Excel1, &QPushButton::clicked, this, &translistreport::Excel1Click);
    connect(Printer1, &QPushButton::clicked, this, [this] { print80::open(TotalGrid1, Title); });
    connect(Tree1, &tree::Click, this, &translistreport::TreeClick);
    resize(1180, 680);
}

void translistreport::openScreen(const QStringList&)
{
    xpform::open<translistreport>();
}

// The dates are set first, then the journal is loaded, and only then is the view fetched and
// filtered, because RefClick detaches and rebinds the grid's source. The rows of all goods in the
// period are loaded and the filter leaves those whose GoodsId matches. TypeList is not touched, so
// a new window starts on its first entry, all kinds.
translistreport* translistreport::openForGoods(const ReportPeriod::Range& range, int goodsId)
{
    auto* w = xpform::open<translistreport>();
    if (!w)
        return nullptr;
    w->Reportdate1->dtp1->setDate(range.first);
    w->Reportdate1->dtp2->setDate(range.last);
    w->RefClick();
    RowView* shown = w->TotalGrid1->view();
    shown->setFilter(shown->numberIs(J::GoodsId, goodsId));
    shown->setCurrent(0);
    // The filter and the current row were set on the view, not through the grid widget, so the
    // repaint is requested explicitly.
    w->TotalGrid1->viewport()->update();
    return w;
}

// A failed first load does not stop the window from opening: RefClick reports the error itself and
// returns nothing, so the result here is the base class's alone.
bool translistreport::Init()
{
    TotalGrid1->Init();
    RefClick();
    return reportform::Init();
}

// Position 0 and an empty selection (-1) both fall to the default and mean all kinds; position 2,
// for example, gives StockOut.
J::Kind translistreport::kind() const
{
    switch (TypeList->currentIndex()) {
    case 1:
        return J::Kind::StockIn;
    case 2:
        return J::Kind::StockOut;
    case 3:
        return J::Kind::Other;
    default:
        return J::Kind::All;
    }
}

// The grid is detached before the fill so that it never draws from rows being replaced, and is
// bound again only if the fill succeeded. After a failure it stays without a source, which
// Delete1Click relies on. The wait notice is cleared before the error is reported.
void translistreport::RefClick()
{
    ShowWait(QStringLiteral("正在刷新数据..."));
    TotalGrid1->setRecordSource(nullptr);
    const bool ok = J::fill(*app().ODBCConn, *m_journal, Reportdate1->period(), kind());
    if (ok)
        TotalGrid1->setRecordSource(m_journal);
    ClearWait();
    if (!ok)
        DataErr();
}

void translistreport::Delete1Click()
{
    // After a failed refill the grid shows nothing though the journal object still exists, so the
    // source is compared as well as the current row. Either check failing ends the click silently.
    if (TotalGrid1->RecordSource() != m_journal || m_journal->current() < 0)
        return;
    if (!Msg::confirm(QStringLiteral("删除此单，此单中包含的其他信息也都将被删除。\n\n你确定要删除此数据吗？")))
        return;
    // The current row is a position in the view, while numberAt wants a row id, hence the step
    // through rowIdAt. With a filter on, position 0 may well be row id 12. The document id is read
    // before the rows are removed, as it is needed for both the posting and the removal.
    const qint64 transId = m_journal->numberAt(m_journal->rowIdAt(m_journal->current()), J::TransId);
    switch (StockPosting(app()).deleteDocument(int(transId))) {
    case StockPosting::Outcome::Saved:
        // Every line of the document goes, also those a filter hides.
        m_journal->removeRows(m_journal->numberIs(J::TransId, transId));
        // The loaded set is edited in place instead of being queried again, so only a repaint is
        // needed.
        TotalGrid1->viewport()->update();
        break;
    // Nothing is removed from the grid in this case; the stale rows stay listed until the next
    // refresh.
    case StockPosting::Outcome::NoLines:
        Msg::error(QStringLiteral("数据可能已被删除！"));
        break;
    // Any other outcome is reported as a data error, and the journal keeps its rows.
    default:
        DataErr();
        break;
    }
}

void translistreport::Excel1Click()
{
    toExcel(TotalGrid1, Title);
}

void translistreport::TreeClick(const QString& key)
{
    tree::filterByCategory(*TotalGrid1->view(), key);
    TotalGrid1->viewport()->update();
}
