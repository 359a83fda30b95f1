/*
 * Describes a stock-in document to the shared entry window: numbers prefixed RK, GoodsInPrice as
 * the proposed price, partners of the _CustIn direction, and _TransIn as the kind posted.
 */
#include "ui/screens/transin/transin.h"

#include "core/data/AppState.h"

transin::transin(QWidget* parent)
    : transbase({QStringLiteral("入库登记"), QStringLiteral("等待入库的货品列表"), QStringLiteral("RK"),
                 QStringLiteral("GoodsInPrice"), QStringLiteral("供货单位"), AppState::_CustIn,
                 QStringLiteral("report/Trans2.txt"), QStringLiteral("供货单位")},
                parent)
{
    setObjectName(QStringLiteral("transin"));
}

void transin::openScreen(const QStringList&)
{
    xpform::open<transin>();
}

int transin::documentKind() const
{
    return AppState::_TransIn;
}
