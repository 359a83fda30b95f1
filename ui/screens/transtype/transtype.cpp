/*
 * Sets up the master data window for change types: a name and a direction column over the shared
 * TransType cursor, the same one the entry screen for other stock changes reads its list from.
 */
#include "ui/screens/transtype/transtype.h"

#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "ui/screens/transtype/ChoiceDelegate.h"

transtype::transtype(QWidget* parent)
    : MasterDataForm({QStringLiteral("TransType"), QStringLiteral("TransTypeId"), QStringLiteral("Trans"),
                      QStringLiteral("此变动类型已经使用，请先删除相关业务记录再执行此操作！")},
                     parent)
{
    setObjectName(QStringLiteral("transtype"));
    setWindowTitle(QStringLiteral("库存变动类型"));
    Xplabel1->setText(QStringLiteral("库存变动类型"));
    Xplabel2->setText(QStringLiteral(
        "这里用来设置除正常出入库之外的库存变动类型。比如：丢失、赠送、盘盈、盘亏等库存变动情况。"));

    Xpgrid1->addColumn(QStringLiteral("类别名称"), QStringLiteral("TransType.TransTypeName"), 300);
    const int direction =
        Xpgrid1->addColumn(QStringLiteral("出入库"), QStringLiteral("TransType.TransTypeType"), 100);
    // The direction is limited to these two texts. A view does not take ownership of its delegate,
    // so the grid is made its parent and deletes it.
    Xpgrid1->setItemDelegateForColumn(
        direction, new ChoiceDelegate({QStringLiteral("出库"), QStringLiteral("入库")}, Xpgrid1));
    Xpgrid1->setRecordSource(app().TransType.get());
    resize(560, 420);
}
