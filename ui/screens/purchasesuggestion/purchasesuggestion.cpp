/*
 * Shows what to buy, totalled per supplier beside the goods lines, and turns one supplier's lines
 * into a new stock-in entry. RefClick runs the query and replaces both result sets; linkSupplier
 * then keeps the detail grid on the supplier current in the summary. That same current row names
 * the detail's title and decides which lines GenerateClick enters. The grids only borrow the
 * result sets, so they must be detached before a set is destroyed.
 */
#include "ui/screens/purchasesuggestion/purchasesuggestion.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "core/reports/PurchaseSuggestionQuery.h"
#include "ui/classlib/amount.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/price.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/report/print80.h"
#include "ui/screens/transin/transin.h"

using P = PurchaseSuggestionQuery;

namespace {

const QString Caption = QStringLiteral("采购建议");
const QString SummaryTitle = QStringLiteral("采购建议汇总");

// Only fixes the caption and the shortcut letter; the click is connected by the form.
class GenerateButton : public xpcommand
{
public:
    explicit GenerateButton(QWidget* parent) : xpcommand(QStringLiteral("生成入库单"), QLatin1Char('G'), QString(), parent) {}
};

} // namespace

purchasesuggestion::purchasesuggestion(QWidget* parent)
    : reportform(parent), ExportType(new reportgroup(Titleshape1)), Ref(new ref(Titleshape1)),
      Generate(new GenerateButton(Titleshape1)), Excel1(new excel(Titleshape1)), Printer1(new printer(Titleshape1)),
      Exit1(new exit_(Titleshape1)), TotalGrid1(new xpgrid(this)), TotalGrid2(new xpgrid(this))
{
    setObjectName(QStringLiteral("purchasesuggestion"));
    setWindowTitle(Caption);
    const QList<std::pair<QWidget*, const char*>> names = {
        {ExportType, "ExportType"}, {Ref, "Ref"},       {Generate, "Generate"},     {Excel1, "Excel1"},
        {Printer1, "Printer1"},     {Exit1, "Exit1"},   {TotalGrid1, "TotalGrid1"}, {TotalGrid2, "TotalGrid2"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    Generate->setToolTip(QStringLiteral("把所选供货单位的建议采购货品填入新的入库单，核对后保存"));
    TotalGrid1->setAccessibleName(SummaryTitle);
    TotalGrid2->setAccessibleName(Caption);

    toolLayout->addWidget(ExportType);
    toolLayout->addWidget(Ref);
    toolLayout->addWidget(Generate);
    toolLayout->addStretch(1);
    toolLayout->addWidget(Excel1);
    toolLayout->addWidget(Printer1);
    toolLayout->addWidget(Exit1);
    auto* grids = new QHBoxLayout;
    grids->addWidget(TotalGrid1, 3);
    grids->addWidget(TotalGrid2, 8);
    bodyLayout->addLayout(grids, 1);

    const QString total = QStringLiteral("T");
    const QString amount = QStringLiteral("amount");
    const QString price = QStringLiteral("price");
    TotalGrid1->addColumn(QStringLiteral("供货单位"), QStringLiteral("CustName"), 130);
    TotalGrid1->addColumn(QStringLiteral("品种数"), QStringLiteral("品种数"), 55, total);
    TotalGrid1->addColumn(QStringLiteral("金额"), QStringLiteral("金额"), 90, total, price);
    TotalGrid2->addColumn(QStringLiteral("供货单位"), QStringLiteral("CustName"), 110);
    TotalGrid2->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 60);
    TotalGrid2->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 150);
    TotalGrid2->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 40);
    TotalGrid2->addColumn(QStringLiteral("当前库存"), QStringLiteral("GoodsStorage"), 70, {}, amount);
    TotalGrid2->addColumn(QStringLiteral("下限"), QStringLiteral("GoodsDownStorage"), 60, {}, amount);
    TotalGrid2->addColumn(QStringLiteral("上限"), QStringLiteral("GoodsUpStorage"), 60, {}, amount);
    TotalGrid2->addColumn(QStringLiteral("建议数量"), QStringLiteral("建议数量"), 70, total, amount);
    // Without a total, as adding up unit prices of different goods says nothing; the suggested
    // quantity and the amount beside it are summed.
    TotalGrid2->addColumn(QStringLiteral("单价"), QStringLiteral("单价"), 70, {}, price);
    TotalGrid2->addColumn(QStringLiteral("金额"), QStringLiteral("金额"), 80, total, price);
    TotalGrid2->addColumn(QStringLiteral("可用月数"), QStringLiteral("可用月数"), 65);
    TotalGrid2->addColumn(QStringLiteral("类别"), QStringLiteral("GoodsTypeName"), 80);
    TotalGrid1->setautototal(true);
    TotalGrid2->setautototal(true);

    connect(Ref, &QPushButton::clicked, this, &purchasesuggestion::RefClick);
    connect(Generate, &QPushButton::clicked, this, &purchasesuggestion::GenerateClick);
    // The choice is read at the click: 1 takes the summary, anything else the detail as narrowed
    // to the current supplier, with that supplier in the title.
    connect(Excel1, &QPushButton::clicked, this, [this] {
        if (ExportType->value() == 1)
            toExcel(TotalGrid1, SummaryTitle);
        else
            toExcel(TotalGrid2, title());
    });
    connect(Printer1, &QPushButton::clicked, this, [this] {
        if (ExportType->value() == 1)
            print80::open(TotalGrid1, SummaryTitle);
        else
            print80::open(TotalGrid2, title());
    });
    resize(1180, 640);
}

// The result sets are members and are destroyed before the base class deletes the child grids.
// Detaching here keeps the grids from holding pointers to sets that are gone.
purchasesuggestion::~purchasesuggestion()
{
    TotalGrid1->setRecordSource(nullptr);
    TotalGrid2->setRecordSource(nullptr);
}

void purchasesuggestion::openScreen(const QStringList&)
{
    xpform::open<purchasesuggestion>();
}

// Both grids have to be initialised before RefClick gives them their sources.
bool purchasesuggestion::Init()
{
    TotalGrid1->Init();
    TotalGrid2->Init();
    RefClick();
    return reportform::Init();
}

// Names the supplier the detail is narrowed to: with 甲公司 current the title is 采购建议－甲公司. Before a
// successful query, or with no current row, it is the plain caption.
QString purchasesuggestion::title() const
{
    const int row = m_summary ? m_summary->current() : -1;
    if (row < 0)
        return Caption;
    return Caption + QStringLiteral("－") + m_summary->textAt(m_summary->rowIdAt(row), P::SupplierName).toString();
}

void purchasesuggestion::RefClick()
{
    ShowWait();
    // Must come before the resets below, which destroy the sets the grids are showing.
    TotalGrid1->setRecordSource(nullptr);
    TotalGrid2->setRecordSource(nullptr);
    m_summary.reset();
    m_detail.reset();
    // An empty result means the query failed; both sets then stay null, which the other methods
    // check for.
    std::optional<P::Result> result = P(*app().ODBCConn).run(Clock::today());
    if (result) {
        m_summary = std::move(result->summary);
        m_detail = std::move(result->detail);
        TotalGrid1->setRecordSource(m_summary.get());
        TotalGrid2->setRecordSource(m_detail.get());
        // Connected anew on every refresh because the summary is a new object each time; the
        // earlier connection ended with the earlier object.
        connect(m_summary.get(), &ResultSet::currentChanged, this, &purchasesuggestion::linkSupplier);
        if (!m_summary->isEmpty())
            m_summary->setCurrent(0);
        // Called directly as well, so that the filter is set even when setCurrent(0) changed
        // nothing and sent no signal, or when the summary is empty.
        linkSupplier(m_summary->current());
    }
    ClearWait();
    if (!result)
        DataErr();
}

void purchasesuggestion::linkSupplier(int row)
{
    // Nothing to narrow before the first successful query or after a failed one.
    if (!m_detail)
        return;
    // No current row falls back to the key 0. The row number is a position in the summary's order
    // and is turned into a row id before the value is read.
    const qint64 custId = row >= 0 ? m_summary->numberAt(m_summary->rowIdAt(row), P::SupplierId) : 0;
    RowView* lines = TotalGrid2->view();
    lines->setFilter(lines->numberIs(P::CustId, custId));
    // The new filter leaves a different set of lines, so the first of them becomes current.
    lines->setCurrent(0);
    TotalGrid2->viewport()->update();
}

// Returns the opened entry screen with the lines filled in, or nullptr when no supplier is current
// or the screen did not open.
transin* purchasesuggestion::GenerateClick()
{
    if (!m_summary || m_summary->current() < 0) {
        Msg::info(QStringLiteral("没有需要采购的货品！"));
        return nullptr;
    }
    // Fixed before the other screen opens, so all lines are chosen for the one supplier that was
    // current at the click.
    const qint64 custId = m_summary->numberAt(m_summary->rowIdAt(m_summary->current()), P::SupplierId);
    auto* entry = xpform::open<transin>();
    if (!entry)
        return nullptr;
    // Each line goes in as the clerk would enter it, so that the screen's own checks hold; nothing is saved.
    for (int row = 0; row < m_detail->rowCount(); ++row) {
        // Goes through the result set itself, not the grid's view, so a filter or sort in the grid
        // does not affect which lines are entered.
        if (m_detail->numberAt(row, P::CustId) != custId)
            continue;
        // Goods the entry screen does not accept are left out, and the remaining lines still go
        // in.
        if (!entry->showGoods(int(m_detail->numberAt(row, P::GoodsId))))
            continue;
        entry->GoodsCount->setValue(m_detail->currencyAt(row, P::Quantity));
        entry->GoodsPrice->setValue(m_detail->currencyAt(row, P::Price));
        // Set after quantity and price, so that a recalculation set off by either could not
        // replace the suggested amount.
        entry->Count->setValue(m_detail->currencyAt(row, P::Amount));
        entry->AddClick();
    }
    // Only a positive id names a supplier to choose. With custId 12 supplier 12 is set; with 0 the
    // lines are entered and the screen's choice is left as it is.
    if (custId > 0)
        entry->setChoiceValue(int(custId));
    return entry;
}
