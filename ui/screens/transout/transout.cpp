/*
 * Describes a stock-out document to the shared entry window: numbers prefixed CK, GoodsOutPrice as
 * the proposed price, partners of the _CustOut direction, and _TransOut as the kind posted.
 */
#include "ui/screens/transout/transout.h"

#include "core/data/AppState.h"

transout::transout(QWidget* parent)
    : transbase({QStringLiteral("出库登记"), QStringLiteral("等待出库的货品列表"), QStringLiteral("CK"),
                 QStringLiteral("GoodsOutPrice"), QStringLiteral("领用人"), AppState::_CustOut,
                 QStringLiteral("report/Trans1.txt"), QStringLiteral("领用人")},
                parent)
{
    setObjectName(QStringLiteral("transout"));
}

void transout::openScreen(const QStringList&)
{
    xpform::open<transout>();
}

int transout::documentKind() const
{
    return AppState::_TransOut;
}
