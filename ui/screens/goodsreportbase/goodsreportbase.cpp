/*
 * Lays out a goods report window, with the category tree beside a filterable grid with totals, and
 * manages the rows which that grid shows. Init() prepares the grid and then has the subclass's
 * build() fill it through detach() and attach(). The grid works on a raw pointer to rows that
 * m_rows owns, so binding, unbinding and releasing must keep their order.
 */
#include "ui/screens/goodsreportbase/goodsreportbase.h"

#include "core/datalib/ResultSet.h"
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/toExcel.h"
#include "ui/report/print80.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"

goodsreportbase::goodsreportbase(const QString& caption, QWidget* parent)
    : reportform(parent), Tree1(new tree(this)), Label1(new xplabel(QStringLiteral("快速查找："), this)),
      cFilter(new xptextbox(this)), TotalGrid1(new xpgrid(this)), Excel1(new excel(Titleshape1)),
      Printer1(new printer(Titleshape1)), Exit1(new exit_(Titleshape1))
{
    setWindowTitle(caption);
    const QList<std::pair<QWidget*, const char*>> names = {
        {Tree1, "Tree1"},   {Label1, "Label1"},     {cFilter, "cFilter"}, {TotalGrid1, "TotalGrid1"},
        {Excel1, "Excel1"}, {Printer1, "Printer1"}, {Exit1, "Exit1"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    Tree1->setFixedWidth(170);
    Label1->setBuddy(cFilter);
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    toolLayout->addStretch(1);
    toolLayout->addWidget(Excel1);
    toolLayout->addWidget(Printer1);
    toolLayout->addWidget(Exit1);

    auto* listColumn = QuickFilterBox::column(Label1, cFilter, TotalGrid1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Tree1);
    lists->addLayout(listColumn, 1);
    bodyLayout->addLayout(lists, 1);

    TotalGrid1->setautototal(true);
    new QuickFilterBox(cFilter, TotalGrid1,
                       {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                        QStringLiteral("GoodsKey"), QStringLiteral("GoodsCode")});
    connect(Tree1, &tree::Click, this, &goodsreportbase::TreeClick);
    connect(Excel1, &QPushButton::clicked, this, &goodsreportbase::Excel1Click);
    // title() is pure virtual in this class, so it is asked for at the click, when the subclass is
    // complete, and not during construction.
    connect(Printer1, &QPushButton::clicked, this, [this] { print80::open(TotalGrid1, title()); });
    resize(1100, 660);
}

goodsreportbase::~goodsreportbase() = default;

bool goodsreportbase::Init()
{
    // The grid is prepared first because build() binds rows to it. build() is called here since a
    // virtual call from the constructor would not reach the subclass.
    TotalGrid1->Init();
    build();
    return reportform::Init();
}

void goodsreportbase::detach()
{
    // Unbind first: resetting m_rows destroys the set that the grid still points to.
    TotalGrid1->setRecordSource(nullptr);
    m_rows.reset();
}

void goodsreportbase::attach(std::unique_ptr<ResultSet> rows)
{
    // Any set still held is destroyed by this assignment, so the grid must already be detached.
    m_rows = std::move(rows);
    TotalGrid1->setAccessibleName(title());
    if (!m_rows)
        return;
    TotalGrid1->setRecordSource(m_rows.get());
    if (!m_rows->isEmpty())
        m_rows->setCurrent(0);
}

void goodsreportbase::TreeClick(const QString& key)
{
    // After a failed query there are no rows to filter, and the click does nothing.
    if (!m_rows)
        return;
    tree::filterByCategory(*TotalGrid1->view(), key);
    TotalGrid1->viewport()->update();
}

void goodsreportbase::Excel1Click()
{
    toExcel(TotalGrid1, title());
}
