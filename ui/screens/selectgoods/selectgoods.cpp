/*
 * Builds the goods dialog on the shared goods cursor, with the category tree at its side. A click
 * in the tree sends the node's key to TreeClick, which filters the grid's view, while the quick
 * filter box searches five fields of the same grid. The base class is given GoodsId as the key
 * field.
 */
#include "ui/screens/selectgoods/selectgoods.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"

selectgoods::selectgoods(QWidget* parent)
    : pickbase(QStringLiteral("GoodsId"), parent), Tree1(new tree(this))
{
    setObjectName(QStringLiteral("selectgoods"));
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setFixedWidth(160);
    sideLayout->addWidget(Tree1);
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    Xpgrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 170);
    Xpgrid1->addColumn(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 45);
    Xpgrid1->addColumn(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 70);
    Xpgrid1->addColumn(QStringLiteral("条码"), QStringLiteral("GoodsCode"), Xpgrid1->codeWidth());
    Xpgrid1->addColumn(QStringLiteral("库存量"), QStringLiteral("GoodsStorage"), 70, QString(),
                       QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("GoodsPinYin"), Xpgrid1->codeWidth());
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsMemo"), 100);
    // No scope is set here, unlike in the partner dialog, so the view starts with no limit to a
    // category.
    Xpgrid1->setRecordSource(app().Goods.get(), RowView::CurrentRow::Leaves);
    // The remark is searched too, though the tooltip does not name it.
    new QuickFilterBox(cFilter, Xpgrid1,
                       {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                        QStringLiteral("GoodsKey"), QStringLiteral("GoodsMemo"),
                        QStringLiteral("GoodsCode")});
    connect(Tree1, &tree::Click, this, [this](const QString& key) { TreeClick(key); });
    resize(880, 480);
}

void selectgoods::TreeClick(const QString& key)
{
    // The filter is put on this grid's view, not on the shared cursor itself; the viewport is then
    // told to repaint.
    tree::filterByCategory(*Xpgrid1->view(), key);
    Xpgrid1->viewport()->update();
}
