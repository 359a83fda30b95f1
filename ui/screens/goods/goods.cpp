/*
 * Builds the goods list window, in which a category tree and a filter box narrow one grid view
 * over the shared cursor app().Goods. Init reads that cursor through RefClick; adding and editing
 * run the goods editor and afterwards only lift the filter, because the grid draws on the same
 * cursor, while a completed import reads everything again. Handlers that act on one goods find it
 * by id through currentGoodsId, where 0 means none. Deletion asks the same guard twice, before the
 * question and at the removal.
 */
#include "ui/screens/goods/goods.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/deletable.h"
#include "ui/classlib/import_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/GuardedDeletion.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "ui/screens/goodsedit/goodsedit.h"
#include "ui/report/LabelPrintDialog.h"
#include "ui/screens/importdialog/importdialog.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <algorithm>

namespace {

// A goods may go while no document line names it.
const GuardedDeletion GoodsDeletion(QStringLiteral("List"), QStringLiteral("GoodsId"));

// Both texts go with each deletable call, so a refusal reads the same whether it comes before the
// question or at the removal.
const QString InUse = QStringLiteral("此货品已经发生业务往来，不能删除！");
const QString Failure = QStringLiteral("删除失败！");

} // namespace

goods::goods(QWidget* parent)
    : editform(parent), Tree1(new tree(Xpshape1)),
      Label1(new xplabel(QStringLiteral("快速查找："), Xpshape1)), cFilter(new xptextbox(Xpshape1))
{
    setObjectName(QStringLiteral("goods"));
    setWindowTitle(QStringLiteral("货品资料"));
    Xplabel1->setText(QStringLiteral("货品资料"));
    Xplabel2->setText(
        QStringLiteral("所有货品需要在这里登记，才能够进行业务处理。注意：发生业务处理的货品不允许被删除。"));

    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setFixedWidth(150);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(cFilter);
    cFilter->setObjectName(QStringLiteral("cFilter"));
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”、“备注”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    // The grid itself is never put into an edit state, so there is nothing for Over and Cancel to
    // end.
    Over->hide();
    Cancel->hide();
    Ref->show();
    // Ref is taken out before the position is worked out, so that indexOf(Delete) is counted in
    // the layout as it stands without it.
    buttonLayout->removeWidget(Ref);
    buttonLayout->insertWidget(buttonLayout->indexOf(Delete) + 1, Ref);

    // The grid leaves the base form's list layout to share a row with the tree. The stretch of 1
    // gives it all the width beyond the tree's fixed 150.
    listLayout->removeWidget(Xpgrid1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addWidget(cFilter, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Tree1);
    lists->addWidget(Xpgrid1, 1);
    listLayout->addLayout(filterRow);
    listLayout->addLayout(lists, 1);

    Xpgrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 160);
    Xpgrid1->addColumn(QStringLiteral("单位"), QStringLiteral("Goods.GoodsUnits"), 50);
    Xpgrid1->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 75, QString(),
                       QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 70);
    Xpgrid1->addColumn(QStringLiteral("条码"), QStringLiteral("Goods.GoodsCode"), Xpgrid1->codeWidth());
    Xpgrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("Goods.GoodsPinYin"), Xpgrid1->codeWidth());
    Xpgrid1->addColumn(QStringLiteral("参考入库价"), QStringLiteral("Goods.GoodsInPrice"), 80, QString(),
                       QStringLiteral("price"));
    Xpgrid1->addColumn(QStringLiteral("参考出库价"), QStringLiteral("Goods.GoodsOutPrice"), 80, QString(),
                       QStringLiteral("price"));
    Xpgrid1->addColumn(QStringLiteral("库存上限"), QStringLiteral("Goods.GoodsUpStorage"), 70, QString(),
                       QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("库存下限"), QStringLiteral("Goods.GoodsDownStorage"), 70, QString(),
                       QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("成本价"), QStringLiteral("Goods.GoodsCost"), 70, QString(),
                       QStringLiteral("price"));
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("Goods.GoodsMemo"), 160);
    // The shared goods cursor, which every commit keeps in step, through the grid's own view.
    Xpgrid1->setRecordSource(app().Goods.get(), RowView::CurrentRow::Leaves);
    // These are the five fields the tool tip above promises; a change here needs the same change
    // in that text.
    new QuickFilterBox(cFilter, Xpgrid1,
                       {QStringLiteral("GoodsName"), QStringLiteral("GoodsPinYin"),
                        QStringLiteral("GoodsKey"), QStringLiteral("GoodsMemo"),
                        QStringLiteral("GoodsCode")});

    connect(Ref, &QPushButton::clicked, this, [this] { RefClick(); });
    connect(Excel, &QPushButton::clicked, this, [this] { ExcelClick(); });
    Import = new import_(Xpshape1);
    buttonLayout->insertWidget(buttonLayout->indexOf(Excel) + 1, Import);
    // When the dialog returns false, the list keeps its filter and position; only a true result
    // costs a full read.
    connect(Import, &QPushButton::clicked, this, [this] {
        if (importdialog::run(SheetImport::Target::Goods, this))
            RefClick();
    });
    Labels = new printer(Xpshape1);
    Labels->setObjectName(QStringLiteral("Labels"));
    Labels->setCaption(QStringLiteral("打印标签"), QLatin1Char('L'));
    buttonLayout->insertWidget(buttonLayout->indexOf(Import) + 1, Labels);
    connect(Labels, &QPushButton::clicked, this, [this] { LabelClick(); });
    connect(Tree1, &tree::Click, this, [this](const QString& key) { TreeClick(key); });
    // EditClick works on the current goods and not on the activated index, so a row at or past the
    // view's count has to be stopped here, or the editor could open on another goods.
    connect(Xpgrid1, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.row() < Xpgrid1->view()->count())
            EditClick();
    });
    resize(700, 520);
}

// The dialog gets row ids rather than grid positions: one list with every row shown, one with the
// selected rows, which is empty when nothing is selected.
void goods::LabelClick()
{
    // The goods as the grid shows them: its filter and order.
    const RowView& shown = *Xpgrid1->view();
    QVector<int> listed;
    listed.reserve(shown.count());
    for (int row = 0; row < shown.count(); ++row)
        listed << shown.rowIdAt(row);
    QList<int> rows;
    for (const QModelIndex& index : Xpgrid1->selectionModel()->selectedRows())
        if (index.row() < shown.count())
            rows << index.row();
    // The selection model promises no order, so the rows are sorted into list order: rows picked
    // as 7, 2, 4 give the ids of rows 2, 4, 7.
    std::sort(rows.begin(), rows.end());
    QVector<int> selected;
    for (int row : rows)
        selected << shown.rowIdAt(row);
    LabelPrintDialog::open(*Xpgrid1->view(), listed, selected, this);
}

void goods::openScreen(const QStringList&)
{
    xpform::open<goods>();
}

bool goods::Init()
{
    // A second window of the caption only brings the open one forward: it need not read anything.
    if (!openWindow(windowTitle(), this))
        RefClick();
    // The base initialisation runs in both cases and alone decides the result; a failed read is
    // reported by RefClick and does not turn it into false.
    return editform::Init();
}

// The view reports a negative current row when it has none. That becomes 0, which works as a
// marker only as long as no stored goods has the id 0.
int goods::currentGoodsId() const
{
    const RowView& shown = *Xpgrid1->view();
    return shown.current() < 0 ? 0 : shown.integer(QStringLiteral("GoodsId"));
}

// A goods just saved may lie outside the category or search text that was in force, so the filter
// has to go for it to be seen.
void goods::showAll()
{
    Xpgrid1->view()->clearFilter();
    Tree1->refreshtree();
}

void goods::RefClick()
{
    ShowWait(QStringLiteral("系统正在汇总数据，请稍候..."));
    // Every goods is shown again, whatever filter was in force.
    Xpgrid1->view()->clearFilter();
    // A missing cursor counts as a failed read. The result is kept until the tree is updated and
    // the wait notice is gone, so that the error message does not appear while the notice is still
    // up.
    const bool read = app().Goods && app().Goods->fill();
    Tree1->refreshtree();
    ClearWait();
    if (!read)
        DataErr();
}

void goods::AddClick()
{
    {
        // The second argument is a category id here, but a goods id in edit mode. The result of
        // exec is not used: with continuous adding, several goods may have been saved before the
        // window closes. The inner block destroys the editor before the list is updated.
        goodsedit editor(goodsedit::AddMode, tree::idOf(Tree1->selectitemkey()), this);
        editor.exec();
    }
    showAll();
}

void goods::EditClick()
{
    // The id is taken before the editor runs, because lifting the filter can change which row is
    // current. A goods at row 3 of a filtered list may be at row 40 of the full one, so it is
    // found again by id.
    const int id = currentGoodsId();
    if (id == 0)
        return;
    {
        goodsedit editor(goodsedit::EditMode, id, this);
        editor.exec();
    }
    showAll();
    Xpgrid1->view()->locate(QStringLiteral("GoodsId"), id);
}

void goods::DeleteClick()
{
    const int id = currentGoodsId();
    if (id == 0)
        return;
    // Asking first spares the operator a confirmation that could only end in a refusal.
    if (!deletable(GoodsDeletion.use(id), InUse, Failure))
        return;
    if (Msg::box(QStringLiteral("确定要删除此数据吗？"), QStringLiteral("提示"), Msg::Icon::Information,
                 Msg::Yes | Msg::No, Msg::No) != Msg::Yes)
        return;
    // The removal's own result is examined too, since a document line may have named the goods
    // while the question was open.
    if (!deletable(GoodsDeletion.removeRow(app().Goods.get(), id), InUse, Failure))
        return;
    Xpgrid1->setFocus();
}

void goods::ExcelClick()
{
    toExcel(Xpgrid1, QStringLiteral("货品资料"));
}

void goods::TreeClick(const QString& key)
{
    // Only the grid's view and the node's key are handed over; choosing a node does not read the
    // cursor again.
    tree::filterByCategory(*Xpgrid1->view(), key);
}
