/*
 * Reports the stock movement of each goods over a range of days, using the grid and the tool bar
 * that goodsreportbase provides. The constructor adds the date pickers, the refresh button and the
 * columns; a changed period, the button and Enter in a picker all lead to RefClick(). That
 * detaches the old rows, runs StockMovementQuery for the chosen period and attaches the new ones.
 */
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/ShowWait.h"
#include "core/reports/StockMovementQuery.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xpgrid.h"

#include <QApplication>
#include <QKeyEvent>

storagecountdynamic::storagecountdynamic(QWidget* parent)
    : goodsreportbase(QStringLiteral("万能库存报表"), parent), Reportdate1(new reportdate(Titleshape1)),
      Ref(new ref(Titleshape1))
{
    setObjectName(QStringLiteral("storagecountdynamic"));
    Reportdate1->setObjectName(QStringLiteral("Reportdate1"));
    Ref->setObjectName(QStringLiteral("Ref"));
    // Positions 0 and 1 put the period and the refresh button ahead of what the base form has
    // already placed in the tool bar.
    toolLayout->insertWidget(0, Reportdate1);
    toolLayout->insertWidget(1, Ref);
    const QString total = QStringLiteral("T");
    const QString amount = QStringLiteral("amount");
    TotalGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    TotalGrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 160);
    TotalGrid1->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 45);
    // Each of these texts is both the caption and the field name, so changing the wording here
    // also changes which field is looked up.
    for (const char* field : {"上期结存", "本期入库", "本期出库", "本期发生", "期末结存"})
        TotalGrid1->addColumn(QString::fromUtf8(field), QString::fromUtf8(field), 75, total, amount);
    TotalGrid1->addColumn(QStringLiteral("当前库存"), QStringLiteral("GoodsStorage"), 75, total, amount);
    TotalGrid1->addColumn(QStringLiteral("成本价"), QStringLiteral("GoodsCost"), 75, {},
                          QStringLiteral("price"));
    TotalGrid1->addColumn(QStringLiteral("类别"), QStringLiteral("GoodsTypeName"), 90);
    TotalGrid1->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), TotalGrid1->codeWidth());
    TotalGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsMemo"), 120);
    connect(Ref, &QPushButton::clicked, this, &storagecountdynamic::RefClick);
    connect(Reportdate1, &reportdate::periodChanged, this, &storagecountdynamic::RefClick);
}

void storagecountdynamic::openScreen(const QStringList&)
{
    xpform::open<storagecountdynamic>();
}

QString storagecountdynamic::title() const
{
    return QStringLiteral("万能库存报表");
}

void storagecountdynamic::keyPressEvent(QKeyEvent* event)
{
    // Enter after typing a day runs the report for the days shown, as 刷新 does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // True when the focus is in an editor inside the period control. With no focus widget
    // isAncestorOf() answers false, and Enter goes on to the base form as other keys do.
    if (enter && Reportdate1->isAncestorOf(QApplication::focusWidget())) {
        RefClick();
        return;
    }
    goodsreportbase::keyPressEvent(event);
}

void storagecountdynamic::RefClick()
{
    // The old rows are detached before the query runs, so the grid does not show the figures of an
    // earlier period beside the new dates.
    detach();
    ShowWait(QStringLiteral("正在刷新数据..."));
    std::unique_ptr<ResultSet> rows = StockMovementQuery(*app().ODBCConn).run(Reportdate1->period());
    // attach() is also called when the query gave no rows object. The local pointer is moved from
    // here, which is why the test below asks the form's own rows() through this->; the plain name
    // would mean the local.
    attach(std::move(rows));
    ClearWait();
    if (!this->rows())
        DataErr();
}
