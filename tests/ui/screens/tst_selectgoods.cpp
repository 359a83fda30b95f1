/*
 * Drives the goods pick dialog with simulated mouse and key events and checks its rows, its
 * current row and the id it returns. init() gives each case and each data row a fresh Office, and
 * open() shows a dialog on that data. Category tree and quick filter both decide what the grid
 * shows, and the one used last replaces the other. names() and currentName() read the state of the
 * grid, while clickNode() chooses a category. The picking cases end on result(), which is 0 unless
 * a goods was chosen.
 */
#include "DocumentFixture.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/tree.h"
#include "ui/screens/selectgoods/selectgoods.h"

#include <QTreeWidget>

using namespace DocumentFixture;

namespace {

QStringList names(const selectgoods& d)
{
    QStringList all;
    const RowView& shown = *d.Xpgrid1->view();
    for (int row = 0; row < shown.count(); ++row)
        all << shown.text(QStringLiteral("GoodsName"), row);
    return all;
}

// Name in the current row, or an empty string when there is none. The check comes first because
// text() without a row number reads the current row.
QString currentName(const selectgoods& d)
{
    const RowView& shown = *d.Xpgrid1->view();
    return shown.current() < 0 ? QString() : shown.text(QStringLiteral("GoodsName"));
}

void clickNode(selectgoods& d, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        d.Tree1->treelist->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // Protects the first() calls below from an empty list. It returns from this helper only: the
    // failure is recorded, but the calling test runs on.
    QVERIFY(!found.isEmpty());
    // Must come before the click: the item's rectangle is in viewport coordinates, and a click
    // reaches it only while it is scrolled into view.
    d.Tree1->treelist->scrollToItem(found.first());
    QTest::mouseClick(d.Tree1->treelist->viewport(), Qt::LeftButton, {},
                      d.Tree1->treelist->visualItemRect(found.first()).center());
}

} // namespace

// The goods pick dialog: every goods of the shared cursor, one category at a time from the tree, the quick
// filter, and what it hands back.
class tst_selectgoods : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treeShowsOneCategory();
    void quickFilter_data();
    void quickFilter();
    void picks_data();
    void picks();
    void followsTheSharedCursor();
    void screenshot();

private:
    // The caller owns the dialog and must check for null, which means a failed start or a window
    // that never became active.
    std::unique_ptr<selectgoods> open();

    std::unique_ptr<Office> m_office;
};

void tst_selectgoods::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
}

void tst_selectgoods::cleanup()
{
    m_office.reset();
}

std::unique_ptr<selectgoods> tst_selectgoods::open()
{
    auto d = std::make_unique<selectgoods>();
    if (!d->start())
        return nullptr;
    d->show();
    if (!QTest::qWaitForWindowActive(d.get()))
        return nullptr;
    return d;
}

void tst_selectgoods::treeShowsOneCategory()
{
    auto d = open();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("选择"));
    // Typing can begin at once, without a click into the filter box. This check depends on open()
    // having waited for the active window.
    QCOMPARE(QApplication::focusWidget(), d->cFilter);
    const QStringList all{QStringLiteral("订书机"), QStringLiteral("回形针"), QStringLiteral("中性笔"),
                          QStringLiteral("复印纸")};
    QCOMPARE(names(*d), all);
    QCOMPARE(d->Xpgrid1->columnCaption(4), QStringLiteral("库存量"));
    // Trimmed so that blanks around the number in the cell do not matter.
    QCOMPARE(d->Xpgrid1->cellText(0, 4).trimmed(), QStringLiteral("10"));
    // 文具 shows its own goods, not those of its sub-category 笔类.
    clickNode(*d, QStringLiteral("文具"));
    QCOMPARE(names(*d), (QStringList{QStringLiteral("订书机"), QStringLiteral("回形针")}));
    // Choosing a category also makes its first row current, so a pick right afterwards has a goods
    // to return.
    QCOMPARE(currentName(*d), QStringLiteral("订书机"));
    clickNode(*d, QStringLiteral("笔类"));
    QCOMPARE(names(*d), QStringList{QStringLiteral("中性笔")});
    // The quick filter replaces the category, and the category the filter.
    keyClicks(d->cFilter, QStringLiteral("纸"));
    // Within 笔类 the text 纸 would find nothing, as 中性笔 is the only goods there.
    QCOMPARE(names(*d), QStringList{QStringLiteral("复印纸")});
    clickNode(*d, QStringLiteral("文具"));
    // Neither name contains 纸, so both rows appear only if the filter no longer applies.
    QCOMPARE(names(*d), (QStringList{QStringLiteral("订书机"), QStringLiteral("回形针")}));
    clickNode(*d, QStringLiteral("全部类别"));
    QCOMPARE(names(*d), all);
}

void tst_selectgoods::quickFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("shown");
    const QString stapler = QStringLiteral("订书机");
    QTest::newRow("name") << "书" << false << QStringList{stapler};
    // 订书机 contains 书 but begins with 订, so the same text that finds it in the row above finds
    // nothing here.
    QTest::newRow("name, exact mode: only from the start") << "书" << true << QStringList();
    QTest::newRow("pinyin initials, letter case ignored")
        << "hxz" << false << QStringList{QStringLiteral("回形针")};
    QTest::newRow("item number") << "a1" << false << QStringList{stapler, QStringLiteral("回形针")};
    QTest::newRow("bar code") << "6902" << false << QStringList{QStringLiteral("中性笔")};
    QTest::newRow("remark, though the tip does not name it")
        << "500张" << false << QStringList{QStringLiteral("复印纸")};
    // The blanks at both ends are dropped before the search, leaving 12号.
    QTest::newRow("blanks around") << "  12号 " << false << QStringList{stapler};
    // As an SQL wildcard this sign would match every goods. The empty list shows that it is taken
    // as plain text.
    QTest::newRow("literal text") << "%" << false << QStringList();
}

void tst_selectgoods::quickFilter()
{
    QFETCH(QString, typed);
    QFETCH(bool, exact);
    QFETCH(QStringList, shown);
    // Set in every row and before the dialog is created, so no row depends on the mode of the one
    // before.
    app().Exact = exact ? QStringLiteral("精确匹配") : QStringLiteral("模糊匹配");
    auto d = open();
    QVERIFY(d);
    keyClicks(d->cFilter, typed);
    QCOMPARE(names(*d), shown);
    // value(0) yields an empty string for an empty list, just as currentName() does without a
    // current row. One comparison thus covers both cases: first match current, or nothing current.
    QCOMPARE(currentName(*d), shown.value(0));
}

void tst_selectgoods::picks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("picked"); // empty: nothing, the result is 0
    QTest::addColumn<bool>("open");      // the dialog stays open
    QTest::newRow("double-click") << "double-click"
                                  << "中性笔" << false;
    QTest::newRow("Enter in the filter box") << "filter+Enter"
                                             << "复印纸" << false;
    QTest::newRow("arrow in the filter box, then 选择") << "Down+Alt+O"
                                                        << "回形针" << false;
    QTest::newRow("Enter in the grid") << "grid+Enter"
                                       << "订书机" << false;
    QTest::newRow("nothing matches: 选择 stays open") << "nomatch+select"
                                                      << "" << true;
    QTest::newRow("放弃") << "cancel"
                          << "" << false;
    QTest::newRow("Escape") << "escape"
                            << "" << false;
    QTest::newRow("close box") << "close"
                               << "" << false;
}

void tst_selectgoods::picks()
{
    QFETCH(QString, how);
    QFETCH(QString, picked);
    QFETCH(bool, open);
    // The fetched flag named open hides the member function, hence the explicit this.
    auto d = this->open();
    QVERIFY(d);
    if (how == QStringLiteral("double-click")) {
        // The first click, then the second one that the platform reports as a double click.
        const QRect cell = d->Xpgrid1->visualRect(d->Xpgrid1->model()->index(2, 0));
        QTest::mouseClick(d->Xpgrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d->Xpgrid1->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (how == QStringLiteral("filter+Enter")) {
        keyClicks(d->cFilter, QStringLiteral("c01"));
        QTest::keyClick(d->cFilter, Qt::Key_Return);
    } else if (how == QStringLiteral("Down+Alt+O")) {
        // The first row, 订书机, is current on opening, so one step down reaches 回形针. The focus stays
        // in the filter box, which passes the arrow key on to the list.
        QTest::keyClick(d->cFilter, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), d->cFilter);
        QTest::keyClick(d->cFilter, Qt::Key_O, Qt::AltModifier);
    } else if (how == QStringLiteral("grid+Enter")) {
        // No row is chosen first: Enter takes the row that is current on opening, 订书机.
        d->Xpgrid1->setFocus();
        QTest::keyClick(d->Xpgrid1, Qt::Key_Return);
    } else if (how == QStringLiteral("nomatch+select")) {
        keyClicks(d->cFilter, QStringLiteral("nothing"));
        QTest::mouseClick(d->Select, Qt::LeftButton);
    } else if (how == QStringLiteral("cancel")) {
        QTest::mouseClick(d->Cancel1, Qt::LeftButton);
    } else if (how == QStringLiteral("escape")) {
        QTest::keyClick(d->cFilter, Qt::Key_Escape);
    } else {
        // Reached by "close" and by any other text not listed above, so a new way of picking needs
        // its own branch as well as its data row.
        d->close();
    }
    // The data names the goods, because ids are known only at run time. The lookup in the shared
    // cursor needs that name to be unique there.
    const int expected = picked.isEmpty()
                             ? 0
                             : app().Goods->integer(QStringLiteral("GoodsId"),
                                                    app().Goods->find(QStringLiteral("GoodsName"), picked));
    // Polled, since an access key may close the dialog only after further events. Where it should
    // stay open, the first look already passes.
    QTRY_COMPARE(d->isVisible(), open);
    QCOMPARE(d->result(), expected);
}

void tst_selectgoods::followsTheSharedCursor()
{
    const int added = DocumentFixture::addGoods("剪刀", m_office->stationery, "A20", "", 0, "0", "5", "6");
    ca& goods = *app().Goods;
    // remove() takes a row number, so the id is turned into one first. Both changes are made
    // before the dialog opens.
    goods.remove(goods.find(QStringLiteral("GoodsId"), m_office->pen));
    QVERIFY(goods.write());
    auto d = open();
    QVERIFY(d);
    QCOMPARE(names(*d), (QStringList{QStringLiteral("订书机"), QStringLiteral("回形针"),
                                     QStringLiteral("复印纸"), QStringLiteral("剪刀")}));
    // Removing 中性笔 leaves three of the original goods in rows 0 to 2, so the added one is in row
    // 3. The id confirms that it is the same record and not just the same name.
    QCOMPARE(d->Xpgrid1->view()->integer(QStringLiteral("GoodsId"), 3), added);
}

void tst_selectgoods::screenshot()
{
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->startDemo());
    auto d = open();
    QVERIFY(d);
    clickNode(*d, QStringLiteral("笔类"));
    // Typed after the click on purpose: a category chosen later would replace the filter, and the
    // picture would no longer show its result.
    keyClicks(d->cFilter, QStringLiteral("中性"));
    QVERIFY(ListScreenSupport::screenshot(*d, QStringLiteral("selectgoods")));
}

QTEST_MAIN(tst_selectgoods)
#include "tst_selectgoods.moc"
