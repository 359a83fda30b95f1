/*
 * Fills the shared category cursor, builds trees from it and compares their shape as text. init()
 * opens a new test folder for each test, and addFixture() writes ten categories chosen to need
 * several passes, to sort differently in GBK and Unicode, or to have no reachable parent. The
 * tests then check the two kinds of build, a full one and an update in place, along with the
 * selection they leave and the Click signal sent for mouse and keyboard. A tree reads the cursor
 * when it is created, so the categories must be written first.
 */
#include "ui/classlib/tree.h"
#include "core/data/AppState.h"
#include "support/TestFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// The category tree over the shared category cursor: the passes of a build, updates, the selection and the
// node keys.
class tst_Tree : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyTreeShowsTheRootAlone();
    void buildPlacesCategoriesInPasses();
    void updateRenamesAndAppends();
    void buildKind_data();
    void buildKind();
    void clickReportsAndHighlights();
    void keyboardChoosesNodes();
    void keys_data();
    void keys();

private:
    void addType(int id, const QString& name, int parentId);
    void addFixture();
    static QString outline(const QTreeWidgetItem* node);
    static QTreeWidgetItem* node(const tree& t, const QString& text);

    std::unique_ptr<TestFolder> m_folder;
};

void tst_Tree::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_Tree::cleanup()
{
    m_folder.reset();
}

// Only appends to the shared cursor; the caller has to call write() once its rows are complete.
void tst_Tree::addType(int id, const QString& name, int parentId)
{
    ca& types = *app().GoodsType;
    types.append();
    types.setInteger(QStringLiteral("GoodsTypeId"), id);
    types.setText(QStringLiteral("GoodsTypeName"), name);
    types.setInteger(QStringLiteral("GoodsTypeParentId"), parentId);
}

// GBK order of the first characters: no name < A < 笔 < 孤 < 耗 < 环 < 铅 < 文 < 纸, while in Unicode 耗
// comes after 文 and 纸.
void tst_Tree::addFixture()
{
    addType(1, QStringLiteral("文具"), 0);
    addType(2, QStringLiteral("耗材"), 0);
    // The blank at the end of the name is deliberate: the node shows 纸张 without it.
    addType(3, QStringLiteral("纸张 "), 0);
    addType(4, QStringLiteral("笔"), 1);      // its parent comes later in name order: second pass
    addType(5, QStringLiteral("铅笔"), 4);    // second pass, after its parent in the same pass
    addType(6, QStringLiteral("A圆珠笔"), 4); // third pass: after its sibling 铅笔 whatever the names
    addType(7, QStringLiteral("孤儿"), 99);   // no such parent
    // Each of the two names the other as its parent, so neither ever finds a placed parent. The
    // passes must end all the same, with both left out, like 孤儿 above.
    addType(8, QStringLiteral("环甲"), 9);    // a cycle
    addType(9, QStringLiteral("环乙"), 8);
    addType(10, QString(), 0); // no name
    QVERIFY(app().GoodsType->write());
}

// The subtree as text: name(key)[children...].
QString tst_Tree::outline(const QTreeWidgetItem* node)
{
    // Calls itself for the children in display order, so the text shows order and nesting at once:
    // 文具(_1)[笔(_4)] is a node with one child. The key comes from the item's user data.
    QString text =
        node->text(0) + QLatin1Char('(') + node->data(0, Qt::UserRole).toString() + QLatin1Char(')');
    if (node->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << outline(node->child(i));
    return text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

QTreeWidgetItem* tst_Tree::node(const tree& t, const QString& text)
{
    // Searches all levels for the exact text and takes the first match; without a match the result
    // is null, which callers do not check.
    const QList<QTreeWidgetItem*> found = t.treelist->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void tst_Tree::emptyTreeShowsTheRootAlone()
{
    tree t;
    QCOMPARE(t.treelist->topLevelItemCount(), 1);
    const QTreeWidgetItem* root = t.treelist->topLevelItem(0);
    QCOMPARE(outline(root), QStringLiteral("全部类别(_0)"));
    QVERIFY(root->isExpanded());
    QVERIFY(root->isSelected());
    QCOMPARE(t.selectitemkey(), QStringLiteral("_0"));
}

void tst_Tree::buildPlacesCategoriesInPasses()
{
    addFixture();
    tree t;
    QCOMPARE(t.treelist->topLevelItemCount(), 1);
    // The first pass places the children of the root by name, with the nameless one first, shown
    // as a blank. The second places 笔 and then 铅笔 under it. A圆珠笔 sorts before 笔, so its parent is
    // not there yet when its turn comes, and it waits for the third pass.
    QCOMPARE(outline(t.treelist->topLevelItem(0)),
             QStringLiteral("全部类别(_0)[ (_10),耗材(_2),文具(_1)[笔(_4)[铅笔(_5),A圆珠笔(_6)]],纸张(_3)]"));
    QVERIFY(t.treelist->topLevelItem(0)->isExpanded());
    QCOMPARE(t.selectitemkey(), QStringLiteral("_0"));
}

void tst_Tree::updateRenamesAndAppends()
{
    addFixture();
    tree t;
    // Selects a node other than the root, so that keeping the selection can be told from returning
    // to the root.
    t.treelist->setCurrentItem(node(t, QStringLiteral("笔")));

    ca& types = *app().GoodsType;
    QVERIFY(types.locate(QStringLiteral("GoodsTypeId"), 3));
    types.setText(QStringLiteral("GoodsTypeName"), QStringLiteral("复印纸"));
    QVERIFY(types.locate(QStringLiteral("GoodsTypeId"), 2));
    types.remove();
    addType(11, QStringLiteral("A新类"), 0);
    addType(12, QStringLiteral("A钢笔"), 4);
    QVERIFY(types.write());

    // An update renames 纸张 where it stands and appends new nodes after their siblings without
    // sorting. The removed 耗材 stays visible until the next full build.
    t.refreshtree();
    QCOMPARE(outline(t.treelist->topLevelItem(0)),
             QStringLiteral("全部类别(_0)[ (_10),耗材(_2),文具(_1)[笔(_4)[铅笔(_5),A圆珠笔(_6),A钢笔(_12)]],"
                            "复印纸(_3),A新类(_11)]"));
    QCOMPARE(t.selectitemkey(), QStringLiteral("_4"));

    // A full build starts over from the cursor: 耗材 disappears, the names are sorted again and the
    // selection returns to the root. 铅笔 still precedes the two names starting with A, because they
    // are placed one pass later.
    t.refreshtree(QStringLiteral("redraw"));
    QCOMPARE(
        outline(t.treelist->topLevelItem(0)),
        QStringLiteral(
            "全部类别(_0)[ (_10),A新类(_11),复印纸(_3),文具(_1)[笔(_4)[铅笔(_5),A钢笔(_12),A圆珠笔(_6)]]]"));
    QCOMPARE(t.selectitemkey(), QStringLiteral("_0"));
}

void tst_Tree::buildKind_data()
{
    QTest::addColumn<QString>("cType");
    QTest::addColumn<bool>("full");
    // The word "refresh" asks for an update in any letter case. Other text means a full build,
    // including an empty one or the word with a blank after it.
    QTest::newRow("refresh") << "refresh" << false;
    QTest::newRow("upper case") << "REFRESH" << false;
    QTest::newRow("mixed case") << "Refresh" << false;
    QTest::newRow("redraw") << "redraw" << true;
    QTest::newRow("empty text") << "" << true;
    QTest::newRow("refresh with a blank") << "refresh " << true;
}

// A full build returns the selection to the root; an update keeps it.
void tst_Tree::buildKind()
{
    QFETCH(QString, cType);
    QFETCH(bool, full);
    addFixture();
    tree t;
    t.treelist->setCurrentItem(node(t, QStringLiteral("耗材")));
    t.refreshtree(cType);
    QCOMPARE(t.selectitemkey(), full ? QStringLiteral("_0") : QStringLiteral("_2"));
    // The same four children in both cases: an update must not add nodes that are already there.
    QCOMPARE(t.treelist->topLevelItem(0)->childCount(), 4);
}

void tst_Tree::clickReportsAndHighlights()
{
    addFixture();
    tree t;
    // The tree needs a size and must be on screen before the position of an item can be used for a
    // click.
    t.resize(200, 300);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QSignalSpy clicks(&t, &tree::Click);
    QTreeWidgetItem* paper = node(t, QStringLiteral("纸张"));
    const QPoint centre = t.treelist->visualItemRect(paper).center();

    QTest::mouseClick(t.treelist->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicks.count(), 1);
    // takeFirst also removes the signal, so the next count starts from zero again.
    QCOMPARE(clicks.takeFirst().at(0).toString(), QStringLiteral("_3"));
    QVERIFY(paper->isSelected());
    QCOMPARE(t.selectitemkey(), QStringLiteral("_3"));

    // Ctrl+click would clear a single selection; the clicked node stays highlighted.
    QTest::mouseClick(t.treelist->viewport(), Qt::LeftButton, Qt::ControlModifier, centre);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.takeFirst().at(0).toString(), QStringLiteral("_3"));
    QVERIFY(paper->isSelected());

    // The build that follows selects the root without reporting a click.
    t.refreshtree(QStringLiteral("redraw"));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(t.selectitemkey(), QStringLiteral("_0"));
}

void tst_Tree::keyboardChoosesNodes()
{
    addFixture();
    tree t;
    t.show();
    t.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&t));
    // Focus given to the tree must end up in its inner list, which receives the keys.
    t.setFocus();
    QVERIFY(t.treelist->hasFocus());
    QSignalSpy clicks(&t, &tree::Click);

    // The keys follow the display order, from the root to the nameless _10 and then to _2. Return
    // reports the current node again without moving.
    QTest::keyClick(t.treelist, Qt::Key_Down);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.takeFirst().at(0).toString(), QStringLiteral("_10"));
    QTest::keyClick(t.treelist, Qt::Key_Down);
    QCOMPARE(clicks.takeFirst().at(0).toString(), QStringLiteral("_2"));
    QTest::keyClick(t.treelist, Qt::Key_Return);
    QCOMPARE(clicks.takeFirst().at(0).toString(), QStringLiteral("_2"));
    // Two steps up from _2 pass _10 and reach the root, so only the last report is compared.
    QTest::keyClick(t.treelist, Qt::Key_Up);
    QTest::keyClick(t.treelist, Qt::Key_Up);
    QCOMPARE(clicks.takeLast().at(0).toString(), QStringLiteral("_0"));
    // Nothing above the root: no move, no report.
    clicks.clear();
    QTest::keyClick(t.treelist, Qt::Key_Up);
    QCOMPARE(clicks.count(), 0);
}

void tst_Tree::keys_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    QTest::newRow("root") << 0 << "_0";
    QTest::newRow("category") << 12 << "_12";
    QTest::newRow("large id") << 1000000 << "_1000000";
}

void tst_Tree::keys()
{
    QFETCH(int, id);
    QFETCH(QString, key);
    // The key is an underscore and the plain decimal number, without grouping even for 1000000;
    // the two functions must undo each other.
    QCOMPARE(tree::keyOf(id), key);
    QCOMPARE(tree::idOf(key), id);
}

QTEST_MAIN(tst_Tree)
#include "tst_tree.moc"
