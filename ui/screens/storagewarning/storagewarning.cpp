/*
 * Shows one of two stock lists in the report grid, goods below their lower limit or goods above
 * their upper limit. The value of ExportType decides everything: it is cast to the list that
 * StockWarningQuery runs, it picks the caption of the limit column and its text is the title. Each
 * change of the option runs ExportTypeClick, which detaches the old rows, queries, relabels the
 * column and attaches the new rows.
 */
#include "ui/screens/storagewarning/storagewarning.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/ShowWait.h"
#include "core/reports/StockWarningQuery.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/screens/ScreenTable.h"

#include <QAbstractButton>

namespace {

// Counted from 0 in the order of the addColumn calls: 编号 0, 品名规格 1, 单位 2, 当前库存 3, 下限 4. A column
// added or moved before the limit must change this number too.
constexpr int LimitColumn = 4;

} // namespace

storagewarning::storagewarning(QWidget* parent)
    : goodsreportbase(QStringLiteral("超限预警库存报表"), parent), ExportType(new reportgroup(Titleshape1)),
      Suggestion(new xpcommand(Titleshape1))
{
    setObjectName(QStringLiteral("storagewarning"));
    ExportType->setObjectName(QStringLiteral("ExportType"));
    ExportType->setCaptions(QStringLiteral("告急库存预警报表"), QStringLiteral("超限库存预警报表"));
    toolLayout->insertWidget(0, ExportType);
    Suggestion->setObjectName(QStringLiteral("Suggestion"));
    Suggestion->setCaption(QStringLiteral("采购建议"), QLatin1Char('C'));
    Suggestion->setToolTip(QStringLiteral("为低于下限的货品建议采购数量，并生成入库单"));
    toolLayout->insertWidget(1, Suggestion);
    connect(Suggestion, &QPushButton::clicked, this, [] { ScreenTable::open(QStringLiteral("purchasesuggestion")); });

    const QString amount = QStringLiteral("amount");
    TotalGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    TotalGrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 170);
    TotalGrid1->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 45);
    TotalGrid1->addColumn(QStringLiteral("当前库存"), QStringLiteral("GoodsStorage"), 80, QStringLiteral("T"),
                          amount);
    TotalGrid1->addColumn(QStringLiteral("下限"), QStringLiteral("GoodsLimit"), 80, {}, amount);
    TotalGrid1->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("类别"), QStringLiteral("GoodsTypeName"), 100);
    TotalGrid1->addColumn(QStringLiteral("成本价"), QStringLiteral("GoodsCost"), 80, {},
                          QStringLiteral("price"));
    TotalGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsMemo"), 140);
    connect(ExportType, &reportgroup::valueChanged, this, &storagewarning::ExportTypeClick);
}

void storagewarning::openScreen(const QStringList&)
{
    xpform::open<storagewarning>();
}

QString storagewarning::title() const
{
    return ExportType->option(ExportType->value())->text();
}

void storagewarning::ExportTypeClick()
{
    ShowWait();
    detach();
    // The option values must stay equal to the numbers of the List enumerators, because the value
    // is cast without a check.
    const auto list = StockWarningQuery::List(ExportType->value());
    std::unique_ptr<ResultSet> rows = StockWarningQuery(*app().ODBCConn).run(list);
    TotalGrid1->setColumnCaption(LimitColumn, list == StockWarningQuery::List::Short
                                                  ? QStringLiteral("下限")
                                                  : QStringLiteral("上限"));
    attach(std::move(rows));
    ClearWait();
    // The local rows hides the member function of that name and is null after the move, so the
    // attached rows are reached through this.
    if (!this->rows())
        DataErr();
}
