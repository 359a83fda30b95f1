/*
 * Shows the stock twice, summed by category and listed by goods, from one run of
 * StorageCountQuery. The form owns both result sets and the grids only point at them, so
 * RefClick() detaches the grids before it replaces the rows. A category row that becomes current
 * filters the goods through linkCategory(), while the quick filter puts its own text filter in the
 * same place. m_linkedType remembers which category filter is in force, so that the same one is
 * not applied twice.
 */
#include "ui/screens/storagecount/storagecount.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/ShowWait.h"
#include "core/reports/StorageCountQuery.h"
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/toExcel.h"
#include "ui/report/print80.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"

namespace {

const QString SummaryTitle = QStringLiteral("分类库存汇总");
const QString DetailTitle = QStringLiteral("当前库存报表");

} // namespace

storagecount::storagecount(QWidget* parent)
    : reportform(parent), ExportType(new reportgroup(Titleshape1)), Ref(new ref(Titleshape1)),
      Excel1(new excel(Titleshape1)), Printer1(new printer(Titleshape1)), Exit1(new exit_(Titleshape1)),
      Label1(new xplabel(QStringLiteral("快速查找："), this)), cFilter(new xptextbox(this)),
      TotalGrid1(new xpgrid(this)), TotalGrid2(new xpgrid(this))
{
    setObjectName(QStringLiteral("storagecount"));
    setWindowTitle(DetailTitle);
    const QList<std::pair<QWidget*, const char*>> names = {
        {ExportType, "ExportType"}, {Ref, "Ref"},       {Excel1, "Excel1"},   {Printer1, "Printer1"},
        {Exit1, "Exit1"},           {Label1, "Label1"}, {cFilter, "cFilter"}, {TotalGrid1, "TotalGrid1"},
        {TotalGrid2, "TotalGrid2"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    Ref->setCaption(QStringLiteral("刷新库存"), QLatin1Char('R'));
    TotalGrid1->setAccessibleName(SummaryTitle);
    TotalGrid2->setAccessibleName(DetailTitle);

    Label1->setBuddy(cFilter);
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    toolLayout->addWidget(ExportType);
    toolLayout->addWidget(Ref);
    toolLayout->addStretch(1);
    toolLayout->addWidget(Excel1);
    toolLayout->addWidget(Printer1);
    toolLayout->addWidget(Exit1);

    auto* detailColumn = QuickFilterBox::column(Label1, cFilter, TotalGrid2);
    auto* grids = new QHBoxLayout;
    // The spare width is shared 3 to 8: of 1100 pixels the categories would get 300 and the goods
    // 800.
    grids->addWidget(TotalGrid1, 3);
    grids->addLayout(detailColumn, 8);
    bodyLayout->addLayout(grids, 1);

    const QString total = QStringLiteral("T");
    const QString amount = QStringLiteral("amount");
    const QString price = QStringLiteral("price");
    TotalGrid1->addColumn(QStringLiteral("类别"), QStringLiteral("GoodsTypeName"), 110);
    TotalGrid1->addColumn(QStringLiteral("库存量"), QStringLiteral("GoodsStorage"), 80, total, amount);
    TotalGrid1->addColumn(QStringLiteral("库存金额"), QStringLiteral("GoodsValue"), 90, total, price);
    TotalGrid2->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    TotalGrid2->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 160);
    TotalGrid2->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 45);
    TotalGrid2->addColumn(QStringLiteral("库存量"), QStringLiteral("GoodsStorage"), 75, total, amount);
    // The unit cost has no "T" tag, unlike the quantities and values: adding up the unit costs of
    // different goods gives no useful figure.
    TotalGrid2->addColumn(QStringLiteral("成本价"), QStringLiteral("GoodsCost"), 75, {}, price);
    TotalGrid2->addColumn(QStringLiteral("库存金额"), QStringLiteral("GoodsValue"), 85, total, price);
    TotalGrid2->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), TotalGrid2->codeWidth());
    TotalGrid2->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), TotalGrid2->codeWidth());
    TotalGrid2->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsMemo"), 120);
    TotalGrid1->setautototal(true);
    TotalGrid2->setautototal(true);

    // These four fields are the ones the tool tip above promises; the two lists have to change
    // together.
    new QuickFilterBox(cFilter, TotalGrid2,
                       {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                        QStringLiteral("GoodsKey"), QStringLiteral("GoodsCode")});
    // The text replaces the category's filter, so that choosing a category afterwards narrows again.
    connect(cFilter, &QLineEdit::textChanged, this, [this] { m_linkedType = -1; });
    connect(Ref, &QPushButton::clicked, this, &storagecount::RefClick);
    connect(Excel1, &QPushButton::clicked, this, &storagecount::Excel1Click);
    connect(Printer1, &QPushButton::clicked, this, [this] {
        // 1 stands for the category summary and any other value for the goods. Excel1Click() makes
        // the same choice, so both must agree.
        if (ExportType->value() == 1)
            print80::open(TotalGrid1, SummaryTitle);
        else
            print80::open(TotalGrid2, DetailTitle);
    });
    resize(1100, 640);
}

storagecount::~storagecount() = default;

void storagecount::openScreen(const QStringList&)
{
    xpform::open<storagecount>();
}

bool storagecount::Init()
{
    // The grids are set up before RefClick() gives them rows, and the base form finishes last with
    // the answer for the whole form.
    TotalGrid1->Init();
    TotalGrid2->Init();
    RefClick();
    return reportform::Init();
}

void storagecount::RefClick()
{
    ShowWait();
    // The grids let go of the rows first: the resets below destroy them, and a grid still attached
    // would point at freed memory. Destroying the old summary also ends its connection to
    // linkCategory().
    TotalGrid1->setRecordSource(nullptr);
    TotalGrid2->setRecordSource(nullptr);
    m_summary.reset();
    m_detail.reset();
    m_linkedType = -1;
    std::optional<StorageCountQuery::Result> result = StorageCountQuery(*app().ODBCConn).run();
    if (result) {
        m_summary = std::move(result->summary);
        m_detail = std::move(result->detail);
        // The result sets now belong to the form, so the plain pointers handed to the grids stay
        // valid until the next refresh. An empty list gets no current row.
        for (auto [grid, rows] :
             {std::pair{TotalGrid1, m_summary.get()}, std::pair{TotalGrid2, m_detail.get()}}) {
            grid->setRecordSource(rows);
            if (!rows->isEmpty())
                rows->setCurrent(0);
        }
        // Connected only after the first row was made current above. Earlier, that step would call
        // linkCategory() and the goods would open narrowed to the first category instead of
        // showing them all.
        connect(m_summary.get(), &ResultSet::currentChanged, this, &storagecount::linkCategory);
    }
    // The wait notice goes away before any error is reported. After a failure both grids stay
    // detached and both result sets empty.
    ClearWait();
    if (!result)
        DataErr();
}

void storagecount::linkCategory(int row)
{
    if (row < 0 || !m_detail)
        return;
    // The position in the list is turned into a row id first, since numberAt() is asked by row id
    // and not by position.
    const int typeId = int(m_summary->numberAt(m_summary->rowIdAt(row), StorageCountQuery::TypeId));
    // With category 3 already shown, another signal for 3 stops here and leaves the current goods
    // row alone. After typing in the quick filter the value is -1, so 3 is applied again.
    if (typeId == m_linkedType)
        return;
    m_linkedType = typeId;
    RowView* goods = TotalGrid2->view();
    // Filters the view the grid already shows, without a new query, then moves to the first of the
    // remaining goods and repaints.
    goods->setFilter(goods->numberIs(StorageCountQuery::GoodsTypeId, typeId));
    goods->setCurrent(0);
    TotalGrid2->viewport()->update();
}

void storagecount::Excel1Click()
{
    if (ExportType->value() == 1)
        toExcel(TotalGrid1, SummaryTitle);
    else
        toExcel(TotalGrid2, DetailTitle);
}
