/*
 * Drives the goods list as a clerk would, with real key and mouse events, and checks the grid, the
 * messages and the database. Before each test init fixes the clock, fills a folder with four goods
 * in three categories and shows a desktop over it; the expected lists in the tests depend on that
 * data and its order. Tests that open the editor arm whenEditorOpens first, because the click or
 * key that opens it may not return until the editor closes. A second instance on the same data
 * plays the other user who changes something meanwhile.
 */
#include "GoodsFixture.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/amount.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "core/proc/PythonReader.h"
#include "core/proc/Clock.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/goods/goods.h"
#include "ui/screens/goodsedit/goodsedit.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace GoodsFixture;

namespace {

// The names the list shows, in its order.
QString shown(const goods& w)
{
    // An empty list gives an empty string, which the filter rows without a match expect.
    QStringList names;
    for (int row = 0; row < w.Xpgrid1->view()->count(); ++row)
        names << w.Xpgrid1->view()->text(QStringLiteral("GoodsName"), row);
    return names.join(QLatin1Char('|'));
}

QString currentName(const goods& w)
{
    // A negative current row means there is none; the empty name then agrees with an empty
    // shown().
    return w.Xpgrid1->view()->current() < 0 ? QString() : w.Xpgrid1->view()->text(QStringLiteral("GoodsName"));
}

void clickNode(goods& w, const QString& text)
{
    QTreeWidget* t = w.Tree1->treelist;
    // Searches recursively, because the categories are not all on the top level: 笔类 is created
    // below 文具.
    const QList<QTreeWidgetItem*> found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // A failure here leaves only this helper. The test is marked as failed, but its caller runs
    // on.
    QVERIFY(!found.isEmpty());
    // visualItemRect is in viewport coordinates, hence the click on the viewport. The node has to
    // be on view, as an item under a collapsed parent has no rectangle.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(found.first()).center());
}

QPoint cellCentre(const goods& w, const QString& name)
{
    // The name must be in the list at the moment; find gives a negative row otherwise, and the
    // point would lie in no cell.
    const int row = w.Xpgrid1->view()->find(QStringLiteral("GoodsName"), name);
    return w.Xpgrid1->visualRect(w.Xpgrid1->model()->index(row, 0)).center();
}

void selectRow(goods& w, const QString& name)
{
    QTest::mouseClick(w.Xpgrid1->viewport(), Qt::LeftButton, {}, cellCentre(w, name));
    // Makes sure the click really moved the current row, since the callers go on to edit or delete
    // whatever is current.
    QCOMPARE(currentName(w), name);
}

// Acts on the goods editor once it is up as the modal window; the list waits in its exec meanwhile.
void whenEditorOpens(std::function<void(goodsedit*)> act, int tries = 200)
{
    // Call it before the action that opens the editor. It looks every 10 ms, up to 201 times, so
    // for about two seconds, and then gives up without a word; callers therefore check a value
    // that act sets. act must also close the editor, or the list never gets out of exec. What act
    // captures by reference has to live until it has run.
    QTimer::singleShot(10, [act = std::move(act), tries] {
        if (auto* e = qobject_cast<goodsedit*>(QApplication::activeModalWidget()))
            act(e);
        else if (tries > 0)
            whenEditorOpens(act, tries - 1);
    });
}

} // namespace

// The goods list: its rows and controls, the quick filter and the tree, refreshing, the editor from the
// list, deleting, and the export.
class tst_goods : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheDesktopWithEveryGoods();
    void quickFilter_data();
    void quickFilter();
    void treeAndQuickFilterReplaceEachOther();
    void refreshRereadsAndShowsAll();
    void addFromTheList();
    void changeFromTheList();
    void keyboardWalk();
    void deletion_data();
    void deletion();
    void deletionRefusedWhenALineIsPostedMeanwhile();
    void deletionOfGoodsGoneMeanwhileFails();
    void exportsWhatTheGridShows();
    void screenshots();

private:
    // Returns null when the list does not open or does not become active in time, so callers test
    // the result first.
    goods* openList();

    // Declared before the desktop and released after it, because the desktop works on the open
    // folder.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ShownDesktop> m_desktop;
    // The keys the database gave to the rows made in init, for comparing with the tree and the
    // editor.
    int m_stationery = 0, m_paper = 0, m_pens = 0;
    int m_stapler = 0, m_a4 = 0, m_pen = 0, m_clips = 0;
};

void tst_goods::init()
{
    // Fixes the time for the whole process, so results do not depend on the day the tests run.
    Clock::setNow(QDateTime(QDate(2024, 3, 14), QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    m_stationery = addCategory("文具", "支", 100, 10);
    m_paper = addCategory("纸张", "包", 50, 5);
    // Takes the key of 文具 as its parent, so that category has to be added first.
    m_pens = addCategory("笔类", "支", 200, 20, m_stationery);
    // The only goods with an initial stock, 10 at a cost of 2. That stock already counts as
    // business, which is why deletion is refused for it.
    m_stapler = addGoods("订书机", m_stationery, "DS01", "6901", "常用", 10, "2");
    // The key has A4 in its middle, which tells the fuzzy search from the exact one.
    m_a4 = addGoods("A4纸", m_paper, "ZZ-A4", "6902");
    m_pen = addGoods("签字笔0.5mm", m_pens, "B05", "6903", "黑色");
    // The bar code holds "_" and the remark "%", both wildcards in an SQL LIKE pattern. The filter
    // rows for literal characters rely on them.
    m_clips = addGoods("回形针", m_stationery, "DS02", "69_04", "100%纯钢");
    QVERIFY(m_clips > 0);
    // Comes last, when the folder is open and the goods are in it.
    m_desktop = std::make_unique<ShownDesktop>();
}

void tst_goods::cleanup()
{
    // The tests leave their windows open, so they are deleted here, before the desktop and folder
    // they use. topLevelWidgets returns a list of its own, so deleting does not disturb the loop
    // over it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<goods*>(w) || qobject_cast<goodsedit*>(w))
            delete w;
    m_desktop.reset();
    m_folder.reset();
    // quickFilter changes this application-wide setting; without the reset the next test could
    // start in exact mode.
    app().Exact = QStringLiteral("模糊匹配");
    Clock::setNow({});
}

goods* tst_goods::openList()
{
    goods* w = xpform::open<goods>();
    // The access keys and typed text of the tests need the active window.
    if (w && !QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

void tst_goods::opensFromTheDesktopWithEveryGoods()
{
    ScriptedPresenter messages;
    QVERIFY(Desktop::dispatch(QStringLiteral("· 货品资料")));
    // Fetches the window by its title, which shows that the menu entry opened this screen.
    // QPointer turns null should the window be deleted.
    QPointer<goods> w = qobject_cast<goods*>(xpform::openWindow(QStringLiteral("货品资料")));
    QVERIFY(w);
    QCOMPARE(shown(*w), QStringLiteral("订书机|A4纸|签字笔0.5mm|回形针"));
    QCOMPARE(currentName(*w), QStringLiteral("订书机"));
    QCOMPARE(w->width(), 700);
    QCOMPARE(w->Xplabel1->text(), QStringLiteral("货品资料"));
    QCOMPARE(
        w->Xplabel2->text(),
        QStringLiteral("所有货品需要在这里登记，才能够进行业务处理。注意：发生业务处理的货品不允许被删除。"));
    // Loading announces itself once. The count is checked again after the second opening.
    QCOMPARE(messages.waits, QStringList{QStringLiteral("系统正在汇总数据，请稍候...")});

    QStringList captions;
    for (int c = 0; c < w->Xpgrid1->columnCount(); ++c)
        captions << w->Xpgrid1->columnCaption(c);
    QCOMPARE(captions.join(QLatin1Char(' ')),
             QStringLiteral("品名规格 单位 库存量 编号 条码 拼音首字 参考入库价 "
                            "参考出库价 库存上限 库存下限 成本价 备注"));
    // Columns count from 0 in the order of the captions above: 2 is 库存量 and 10 is 成本价. Row 0 is
    // 订书机, the goods with an initial stock of 10 at a cost of 2.
    QCOMPARE(w->Xpgrid1->cellText(0, 2).trimmed(), QStringLiteral("10"));
    QCOMPARE(w->Xpgrid1->cellText(0, 10).trimmed(), QStringLiteral("2.00"));
    QVERIFY(!w->Xpgrid1->cursorModel()->isEditable());

    QStringList buttons;
    // The buttons have different classes, and the braced list needs one common type, hence the
    // casts. Only buttons that can be used at the moment are collected.
    for (QPushButton* b : {static_cast<QPushButton*>(w->Add), static_cast<QPushButton*>(w->Edit),
                           static_cast<QPushButton*>(w->Delete), static_cast<QPushButton*>(w->Ref),
                           static_cast<QPushButton*>(w->Excel), static_cast<QPushButton*>(w->Exit)})
        if (b->isEnabled() && b->isVisible())
            buttons << b->text();
    QCOMPARE(buttons.join(QLatin1Char(' ')),
             QStringLiteral("添加(&A) 修改(&M) 删除(&D) 刷新(&R) 导出(&E) 退出(&X)"));
    // The screen has these two buttons as well, but the list keeps them hidden.
    QVERIFY(!w->Over->isVisible() && !w->Cancel->isVisible());
    QCOMPARE(w->cFilter->accessibleName(), QStringLiteral("快速查找"));
    QCOMPARE(w->cFilter->toolTip(),
             QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”、“备注”进行快速查询"));

    // A second opening only brings the open list forward.
    QVERIFY(ScreenTable::open(QStringLiteral("goods")));
    int lists = 0;
    // Counts the windows themselves, as a successful open would not tell a new list from the old
    // one.
    for (QWidget* top : QApplication::topLevelWidgets())
        lists += qobject_cast<goods*>(top) ? 1 : 0;
    QCOMPARE(lists, 1);
    // Still one wait message, so the second opening did not load the data again.
    QCOMPARE(messages.waits.size(), 1);
}

void tst_goods::quickFilter_data()
{
    // Typed text, match mode and the names expected in list order, joined by "|". An empty string
    // stands for no match.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pinyin, lower case") << "dsh" << false << "订书机";
    // Found in the keys DS01 and DS02.
    QTest::newRow("key") << "DS" << false << "订书机|回形针";
    // A4纸 matches by its name and its key ZZ-A4, 回形针 by its bar code 69_04.
    QTest::newRow("name, key and bar code") << "4" << false << "A4纸|回形针";
    QTest::newRow("name upper-cased") << "0.5MM" << false << "签字笔0.5mm";
    QTest::newRow("remark") << "黑色" << false << "签字笔0.5mm";
    QTest::newRow("blanks around") << "  6903 " << false << "签字笔0.5mm";
    // As a wildcard "%" would bring all four goods; only the remark 100%纯钢 holds the character
    // itself.
    QTest::newRow("percent is literal") << "%" << false << "回形针";
    QTest::newRow("underscore is literal") << "_" << false << "回形针";
    QTest::newRow("middle of a key, fuzzy") << "-A4" << false << "A4纸";
    // The same text as in the row before, but exact mode does not look into the middle of ZZ-A4.
    QTest::newRow("middle of a key, exact") << "-A4" << true << "";
    // Exact mode still accepts a beginning: 690 starts 6901, 6902 and 6903, but not 69_04.
    QTest::newRow("beginning, exact") << "690" << true << "订书机|A4纸|签字笔0.5mm";
    QTest::newRow("middle of a name, exact") << "笔" << true << "";
    QTest::newRow("middle of a name, fuzzy") << "笔" << false << "签字笔0.5mm";
}

void tst_goods::quickFilter()
{
    QFETCH(QString, typed);
    QFETCH(bool, exact);
    QFETCH(QString, expected);
    // Set in both cases and before the list opens, so that a row does not depend on an earlier
    // one.
    app().Exact = exact ? QStringLiteral("精确匹配") : QStringLiteral("模糊匹配");
    QPointer<goods> w = openList();
    QVERIFY(w);
    w->cFilter->setFocus();
    // No Enter follows: the list has to follow the typing alone.
    keyIn(w->cFilter, typed);
    QCOMPARE(shown(*w), expected);
    // The first match becomes the current row. With no match section() gives an empty string, and
    // so does currentName.
    QCOMPARE(currentName(*w), expected.section(QLatin1Char('|'), 0, 0));
    // Emptying the box by hand brings back the four goods.
    w->cFilter->selectAll();
    QTest::keyClick(w->cFilter, Qt::Key_Backspace);
    QCOMPARE(w->Xpgrid1->view()->count(), 4);
}

void tst_goods::treeAndQuickFilterReplaceEachOther()
{
    QPointer<goods> w = openList();
    QVERIFY(w);
    // A category shows its own goods, not those of its sub-categories.
    clickNode(*w, QStringLiteral("文具"));
    QCOMPARE(shown(*w), QStringLiteral("订书机|回形针"));
    clickNode(*w, QStringLiteral("全部类别"));
    QCOMPARE(w->Xpgrid1->view()->count(), 4);

    w->cFilter->setFocus();
    keyIn(w->cFilter, QStringLiteral("DS"));
    QCOMPARE(shown(*w), QStringLiteral("订书机|回形针"));
    // A4纸 does not match DS, so its appearance shows that the category has replaced the filter and
    // is not combined with it.
    clickNode(*w, QStringLiteral("纸张"));
    QCOMPARE(shown(*w), QStringLiteral("A4纸"));
    QCOMPARE(currentName(*w), QStringLiteral("A4纸"));
    // The text stays in the box although it no longer limits the list.
    QCOMPARE(w->cFilter->text(), QStringLiteral("DS"));
    // The box again: over every goods, not only the category's.
    w->cFilter->setFocus();
    // Puts the cursor behind DS, so the next keys make DS02 and do not replace the text.
    QTest::keyClick(w->cFilter, Qt::Key_End);
    keyIn(w->cFilter, QStringLiteral("02"));
    QCOMPARE(shown(*w), QStringLiteral("回形针"));
}

void tst_goods::refreshRereadsAndShowsAll()
{
    QPointer<goods> w = openList();
    QVERIFY(w);
    // Sets a category and then a filter, so that the refresh has both to override.
    clickNode(*w, QStringLiteral("纸张"));
    w->cFilter->setFocus();
    keyIn(w->cFilter, QStringLiteral("DS"));

    // Another instance takes A4 paper in and registers a goods.
    ScriptedPresenter messages;
    auto other = secondInstance();
    // A4纸 had no stock, so the grid must show 7 after the refresh.
    QVERIFY(postStockIn(*other, m_a4, 7, "20"));
    QVERIFY(addGoods("胶水", m_stationery, "", "", "", 0, "0", *other) > 0);

    QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
    // A button pressed by its access key clicks after a short delay, so the result is waited for.
    // The presenter was made after the list had opened, hence only the message of the refresh is
    // recorded.
    QTRY_COMPARE(messages.waits, QStringList{QStringLiteral("系统正在汇总数据，请稍候...")});
    QCOMPARE(shown(*w), QStringLiteral("订书机|A4纸|签字笔0.5mm|回形针|胶水"));
    // Box and tree keep their state although neither limits the list after a refresh.
    QCOMPARE(w->cFilter->text(), QStringLiteral("DS"));
    QCOMPARE(w->Tree1->selectitemkey(), tree::keyOf(m_paper));
    // Row 1 is A4纸 in the order checked above.
    QCOMPARE(w->Xpgrid1->view()->currency(QStringLiteral("GoodsStorage"), 1), Currency::fromInt(7));
    QVERIFY(stockEqualsLines());
}

void tst_goods::addFromTheList()
{
    ScriptedPresenter messages;
    QPointer<goods> w = openList();
    QVERIFY(w);
    clickNode(*w, QStringLiteral("纸张"));
    // -1 means the editor has not come up; 0 would be a real result, namely no category.
    int preset = -1;
    // Armed before the key press, as the editor then runs inside the list's own call.
    whenEditorOpens([&](goodsedit* e) {
        preset = e->categoryId();
        e->GoodsName->setFocus();
        keyIn(e->GoodsName, QStringLiteral("复印纸"));
        e->GoodsStorage->setFocus();
        keyIn(e->GoodsStorage, QStringLiteral("4"));
        QTest::mouseClick(e->Over, Qt::LeftButton);
    });
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    // The category selected in the tree is handed to the editor.
    QTRY_COMPARE(preset, m_paper);
    QCOMPARE(messages.lastText(), QStringLiteral("添加成功！"));
    // The tree was on 纸张, yet the list shows the goods of every category after the save.
    QCOMPARE(shown(*w), QStringLiteral("订书机|A4纸|签字笔0.5mm|回形针|复印纸"));
    QVERIFY(stockEqualsLines());

    // From the root: no category, and the save asks for one.
    clickNode(*w, QStringLiteral("全部类别"));
    whenEditorOpens([&](goodsedit* e) {
        preset = e->categoryId();
        keyIn(e->GoodsName, QStringLiteral("胶带"));
        // The save is refused for want of a category and the editor stays up, so Cancel has to
        // follow to end its exec.
        QTest::mouseClick(e->Over, Qt::LeftButton);
        QTest::mouseClick(e->Cancel, Qt::LeftButton);
    });
    // A mouse click acts at once and returns after the editor has closed, so plain QCOMPAREs are
    // enough here.
    QTest::mouseClick(w->Add, Qt::LeftButton);
    QCOMPARE(preset, 0);
    QCOMPARE(messages.lastText(), QStringLiteral("请选择货品类别！"));
    QCOMPARE(w->Xpgrid1->view()->count(), 5);
}

void tst_goods::changeFromTheList()
{
    ScriptedPresenter messages;
    QPointer<goods> w = openList();
    QVERIFY(w);
    int editing = 0;
    whenEditorOpens([&](goodsedit* e) {
        // -1 marks an editor opened in another mode, which the comparison with the key then
        // catches.
        editing = e->mode() == goodsedit::EditMode ? e->goodsId() : -1;
        e->GoodsName->setFocus();
        // Moves to the end so that the text is appended: 回形针 becomes 回形针（大）.
        QTest::keyClick(e->GoodsName, Qt::Key_End);
        keyIn(e->GoodsName, QStringLiteral("（大）"));
        QTest::mouseClick(e->Over, Qt::LeftButton);
    });
    // A double click: the first click, then the second one that the platform reports as a double click.
    const QPoint clips = cellCentre(*w, QStringLiteral("回形针"));
    QTest::mouseClick(w->Xpgrid1->viewport(), Qt::LeftButton, {}, clips);
    QTest::mouseDClick(w->Xpgrid1->viewport(), Qt::LeftButton, {}, clips);
    QCOMPARE(editing, m_clips);
    // The changed goods stays the current row under its new name.
    QCOMPARE(currentName(*w), QStringLiteral("回形针（大）"));

    // 修改 with its access key, on the current row.
    w->activateWindow();
    // The editor took the activation; without it back on the list the access key would not arrive.
    QVERIFY(QTest::qWaitForWindowActive(w));
    selectRow(*w, QStringLiteral("A4纸"));
    whenEditorOpens([&](goodsedit* e) {
        editing = e->goodsId();
        QTest::mouseClick(e->Cancel, Qt::LeftButton);
    });
    QTest::keyClick(w, Qt::Key_M, Qt::AltModifier);
    // Waits, because the access key clicks the button with a delay. The old value is m_clips, so a
    // match proves that the editor opened again.
    QTRY_COMPARE(editing, m_a4);
    QCOMPARE(currentName(*w), QStringLiteral("A4纸"));
}

// The list by keys alone: Tab goes round every control, Enter on a row opens its editor.
void tst_goods::keyboardWalk()
{
    QPointer<goods> w = openList();
    QVERIFY(w);
    QStringList reached;
    w->cFilter->setFocus();
    // Eleven controls take the focus, so the twelfth entry has to be the first one again. The name
    // is noted before each Tab.
    for (int i = 0; i < 12; ++i) {
        reached << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Round and round: the category tree took the focus before 快速查找 and 添加 could have it.
    QCOMPARE(reached, (QStringList{"cFilter", "Add", "treelist", "Xpgrid1", "Edit", "Delete", "Ref", "Excel",
                                   "Import", "Labels", "Exit", "cFilter"}));
    int editing = 0;
    whenEditorOpens([&](goodsedit* e) {
        editing = e->goodsId();
        QTest::mouseClick(e->Cancel, Qt::LeftButton);
    });
    selectRow(*w, QStringLiteral("A4纸"));
    // Sent to the grid itself, where Enter means changing the current row.
    QTest::keyClick(w->Xpgrid1, Qt::Key_Return);
    QTRY_COMPARE(editing, m_a4);
}

void tst_goods::deletion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    // Its initial stock is enough for a refusal, which comes without the question being asked
    // first.
    QTest::newRow("named by its initial stock")
        << "订书机" << int(Msg::Yes) << QStringList{"此货品已经发生业务往来，不能删除！"} << false;
    QTest::newRow("not confirmed") << "A4纸" << int(Msg::No) << QStringList{"确定要删除此数据吗？"} << false;
    QTest::newRow("confirmed") << "A4纸" << int(Msg::Yes) << QStringList{"确定要删除此数据吗？"} << true;
}

void tst_goods::deletion()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    QPointer<goods> w = openList();
    QVERIFY(w);
    selectRow(*w, name);
    // Taken before the deletion, as the row may be gone afterwards.
    const int id = w->Xpgrid1->view()->integer(QStringLiteral("GoodsId"));
    ScriptedPresenter presenter;
    // Has to be in place before the key press, since the question waits for it.
    presenter.answer(answer);
    QTest::keyClick(w, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(presenter.texts(), messages);
    // The first message tells the two cases apart: a question with Yes and No, or an error.
    if (messages.first() == QStringLiteral("确定要删除此数据吗？")) {
        QCOMPARE(presenter.shown.first().icon, Msg::Icon::Information);
        QCOMPARE(presenter.shown.first().buttons, int(Msg::Yes | Msg::No));
        QCOMPARE(presenter.shown.first().title, QStringLiteral("提示"));
    } else {
        QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
        QCOMPARE(presenter.shown.first().title, QStringLiteral("错误"));
    }
    // The goods must be gone from, or still be in, three places alike: the database, the shared
    // table in memory and the view of the list.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsId = ?"), {id}).toInt(),
             deleted ? 0 : 1);
    QCOMPARE(app().Goods->find(QStringLiteral("GoodsId"), id) < 0, deleted);
    QCOMPARE(w->Xpgrid1->view()->find(QStringLiteral("GoodsId"), id) < 0, deleted);
    QCOMPARE(w->Xpgrid1->view()->count(), deleted ? 3 : 4);
    QVERIFY(stockEqualsLines());
}

void tst_goods::deletionRefusedWhenALineIsPostedMeanwhile()
{
    QPointer<goods> w = openList();
    QVERIFY(w);
    selectRow(*w, QStringLiteral("A4纸"));
    auto other = secondInstance();
    ListScreenSupport::AskingPresenter presenter;
    // Runs while the question is open, so the stock comes in after the list found the goods free
    // and before it deletes them. The check has to be made again after the answer.
    presenter.whileAsking = [&] { QVERIFY(postStockIn(*other, m_a4, 3, "1")); };
    presenter.answer(Msg::Yes);
    QTest::mouseClick(w->Delete, Qt::LeftButton);
    QCOMPARE(presenter.texts(),
             (QStringList{QStringLiteral("确定要删除此数据吗？"), QStringLiteral("此货品已经发生业务往来，不能删除！")}));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsId = ?"), {m_a4}).toInt(), 1);
    QVERIFY(w->Xpgrid1->view()->find(QStringLiteral("GoodsId"), m_a4) >= 0);
    // The refused deletion leaves no pending change in the shared table, which a later save could
    // otherwise carry out.
    QVERIFY(!app().Goods->hasChanges());
    // Rereads the 3 pieces the other instance took in before the stock is compared.
    w->Ref->click();
    QVERIFY(stockEqualsLines());
}

void tst_goods::deletionOfGoodsGoneMeanwhileFails()
{
    QPointer<goods> w = openList();
    QVERIFY(w);
    selectRow(*w, QStringLiteral("A4纸"));
    auto other = secondInstance();
    QSqlQuery q(other->ODBCConn->db());
    // Removes the row through the other connection, so this list still shows goods that the
    // database no longer has.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM Goods WHERE GoodsId = %1").arg(m_a4)));
    ScriptedPresenter presenter;
    presenter.answer(Msg::Yes);
    QTest::mouseClick(w->Delete, Qt::LeftButton);
    QCOMPARE(presenter.texts(),
             (QStringList{QStringLiteral("确定要删除此数据吗？"),
                          QStringLiteral("删除失败！\n数据已被其他用户修改或删除，请刷新后再试。")}));
    // The failed deletion is taken back in memory, and the row stays in the list until a refresh.
    QVERIFY(!app().Goods->hasChanges());
    QCOMPARE(w->Xpgrid1->view()->count(), 4);
}

void tst_goods::exportsWhatTheGridShows()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xls"));
    QPointer<goods> w = openList();
    QVERIFY(w);
    w->cFilter->setFocus();
    keyIn(w->cFilter, QStringLiteral("DS"));
    w->Xpgrid1->headerclick(0);
    // The first click sorts ascending, the second turns it round. Filter and sort together show
    // that the export follows the grid and not the table.
    w->Xpgrid1->headerclick(0); // descending by name
    ScriptedPresenter presenter;
    // Prepares the path that the file question will get as its answer.
    presenter.answerFile(file);
    QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(presenter.fileRequests.size(), 1);
    QCOMPARE(presenter.fileRequests.first().proposedPath, QStringLiteral("货品资料.xls"));
    QVERIFY(QFile::exists(file));
    QVERIFY(presenter.lastText().startsWith(QStringLiteral("当前内容已保存为Excel格式文件")));

    // Placed after the checks that need no Python, so those still run where the module is absent.
    if (!PythonReader::hasModule(QStringLiteral("xlrd")))
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    QString error;
    // Reads columns 0, 2 and 3 of the first sheet and prints each cell as a string. Excel numbers
    // arrive as floating-point values, so a stock of 10 reads "10.0".
    const QJsonObject book = PythonReader::run(
        QStringLiteral("import json, sys, xlrd\n"
                       "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                       "print(json.dumps({'rows': [[str(s.cell_value(r, c)) for c in (0, 2, 3)] "
                       "for r in range(s.nrows)]}))"),
        {file}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // The captions and the two goods that match DS; the filtered ones are not exported.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray().toVariantList(), (QVariantList{"品名规格", "库存量", "编号"}));
    QCOMPARE(rows[1].toArray().toVariantList(), (QVariantList{"回形针", "0.0", "DS02"}));
    QCOMPARE(rows[2].toArray().toVariantList(), (QVariantList{"订书机", "10.0", "DS01"}));
}

void tst_goods::screenshots()
{
    // The demo folder takes the place of the one from init, whose desktop and folder are dropped
    // before it is opened.
    TestFolder demo(TestFolder::Content::Demo);
    m_desktop.reset();
    m_folder.reset();
    QVERIFY(demo.open());
    // Declared after demo, so it is destroyed first when the test ends.
    ShownDesktop desktop;
    QPointer<goods> w = openList();
    QVERIFY(w);
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("goods")));
    // The list must go before the local desktop and folder do. cleanup would come too late, as it
    // runs after both are destroyed.
    delete w;
}

QTEST_MAIN(tst_goods)
#include "tst_goods.moc"
