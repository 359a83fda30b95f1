/*
 * Shows the goods categories as a tree and reports the node that the user picks by its key. Both
 * refreshtree() forms lead to build(), which either starts again from a new root or updates the
 * nodes in place; m_nodes maps keys to nodes, so that a category finds its parent. Mouse and
 * keyboard choices meet in nodeChosen(), which emits Click. The widget owns the nodes and m_nodes
 * only points to them, so the two must be cleared together.
 */
#include "ui/classlib/tree.h"

#include "core/datalib/RowView.h"
#include "core/datalib/TableSource.h"
#include "core/data/AppState.h"
#include "core/proc/Gbk.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Each node keeps its key under this role in column 0, where selectitemkey() and nodeChosen() read
// it.
constexpr int KeyRole = Qt::UserRole;

// Reports a node chosen from the keyboard, so that the tree works without a mouse: moving to another node,
// or confirming the current one with Enter or Space.
class KeyboardTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Has to be set before the first key arrives, since it is called without a test for being
    // empty.
    std::function<void(QTreeWidgetItem*)> chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Read before the base class handles the key, which may move the current item. Up on the
        // topmost node changes nothing and reports nothing, while Enter reports the same node
        // again.
        QTreeWidgetItem* before = currentItem();
        QTreeWidget::keyPressEvent(event);
        QTreeWidgetItem* now = currentItem();
        const int key = event->key();
        const bool confirmed = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if (now && (now != before || confirmed))
            chosen(now);
    }
};

// A blank name becomes one space, so a node's text is never empty.
QString nodeText(const QString& name)
{
    const QString text = name.trimmed();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

} // namespace

tree::tree(QWidget* parent) : QWidget(parent), treelist(new KeyboardTree(this))
{
    treelist->setObjectName(QStringLiteral("treelist"));
    treelist->setAccessibleName(QStringLiteral("类别"));
    treelist->setHeaderHidden(true);
    treelist->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treelist);
    // Focus given to the tree goes on to the list; xpform::arrangeTabOrder() looks for this proxy
    // to place the tree in the Tab chain.
    setFocusProxy(treelist);

    m_rootPicture = QIcon(app().resource(QStringLiteral("images/treeroot.png")));
    m_typePicture.addFile(app().resource(QStringLiteral("images/treenode.png")), QSize(), QIcon::Normal);
    m_typePicture.addFile(app().resource(QStringLiteral("images/treenodeselected.png")), QSize(),
                          QIcon::Selected);

    // The cast holds because the constructor creates treelist as a KeyboardTree and the pointer is
    // const.
    static_cast<KeyboardTree*>(treelist)->chosen = [this](QTreeWidgetItem* node) { nodeChosen(node); };
    connect(treelist, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeChosen(node); });

    // The first build must be a full one: it creates the root, without which categories with
    // parent 0 would find no node to hang under.
    refreshtree(QStringLiteral("redraw"));
}

QString tree::selectitemkey() const
{
    const QTreeWidgetItem* node = treelist->currentItem();
    // Without a current node the answer is the root's key.
    return node ? node->data(0, KeyRole).toString() : QStringLiteral("_0");
}

void tree::refreshtree(const QString& cType)
{
    build(cType.compare(QLatin1String("refresh"), Qt::CaseInsensitive) != 0);
}

void tree::refreshtree()
{
    build(false);
}

QString tree::keyOf(int goodsTypeId)
{
    return QLatin1Char('_') + QString::number(goodsTypeId);
}

int tree::idOf(const QString& key)
{
    // Drops the underscore: "_12" gives 12. Text that is no number gives 0, the same as the root.
    return key.mid(1).toInt();
}

void tree::filterByCategory(RowView& list, const QString& key)
{
    const int typeId = idOf(key);
    if (typeId == 0) {
        list.clearFilter();
    } else {
        const int field = list.fieldIndex(u"GoodsTypeId");
        // The filter holds this one category id; the ids of its child categories are not added.
        list.setFilter(list.numberIs(field, typeId));
    }
    if (!list.isEmpty())
        list.setCurrent(0);
}

// Reads the stored categories, then gives each one a node under its parent. An update changes the
// text of existing nodes but neither moves nor removes them; that takes a full build.
void tree::build(bool full)
{
    struct Entry
    {
        QString name;
        int parentId;
        int id;
        bool added = false;
    };
    QVector<Entry> work;
    // Stored categories only: the categories window's unsaved rows are its own.
    if (const ca* types = app().GoodsType.get()) {
        const int name = types->fieldIndex(u"GoodsTypeName"),
                  parent = types->fieldIndex(u"GoodsTypeParentId"), id = types->fieldIndex(u"GoodsTypeId");
        const QVector<int> rows = types->storedRowIds();
        work.reserve(rows.size());
        for (int row : rows)
            work.push_back({types->originalAt(row, name).toString(), types->originalAt(row, parent).toInt(),
                            types->originalAt(row, id).toInt()});
    }
    // Entries whose names compare equal keep the order in which the cursor gave them.
    std::stable_sort(work.begin(), work.end(),
                     [](const Entry& a, const Entry& b) { return Gbk::compare(a.name, b.name) < 0; });

    treelist->setUpdatesEnabled(false);
    if (full) {
        treelist->clear();
        // clear() has just deleted the nodes, so the pointers kept here must go before anything
        // looks them up.
        m_nodes.clear();
        treelist->setIconSize(QSize(16, 16));
        auto* root = new QTreeWidgetItem(treelist, {QStringLiteral("全部类别")});
        root->setData(0, KeyRole, keyOf(0));
        root->setIcon(0, m_rootPicture);
        m_nodes.insert(keyOf(0), root);
        root->setExpanded(true);
        // After a full build selectitemkey() gives "_0". No Click is emitted, since only mouse
        // clicks and keys lead to nodeChosen().
        treelist->setCurrentItem(root);
    }
    // A category waits for later passes until its parent has a node; a pass that adds nothing leaves the
    // rest (missing parents, cycles) without a node.
    bool waiting = true;
    bool added = true;
    // Take id 5 with parent 7, sorted before id 7 with parent 0. The first pass finds no "_7", so
    // 5 waits while 7 goes under the root; the second pass adds 5 under 7, and nothing is left
    // waiting.
    while (waiting && added) {
        waiting = added = false;
        for (Entry& entry : work) {
            if (entry.added)
                continue;
            const QString key = keyOf(entry.id);
            if (QTreeWidgetItem* node = m_nodes.value(key)) {
                node->setText(0, nodeText(entry.name));
                // The loop's own flag stays as it is: a node that was there already could be found
                // by its children from the start, so it gives no reason for another pass.
                entry.added = true;
                continue;
            }
            QTreeWidgetItem* parent = m_nodes.value(keyOf(entry.parentId));
            if (!parent) {
                waiting = true;
                continue;
            }
            auto* node = new QTreeWidgetItem(parent, {nodeText(entry.name)});
            node->setData(0, KeyRole, key);
            node->setIcon(0, m_typePicture);
            m_nodes.insert(key, node);
            entry.added = added = true;
        }
    }
    treelist->setUpdatesEnabled(true);
}

void tree::nodeChosen(QTreeWidgetItem* node)
{
    // The chosen node stays drawn highlighted, also after a Ctrl+click that would have cleared the selection.
    treelist->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    // Sent after the node became current, so a slot that calls selectitemkey() reads the same key.
    emit Click(node->data(0, KeyRole).toString());
}
