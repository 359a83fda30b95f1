/*
 * Tests the screen for goods categories from opening to export, over demonstration data that
 * init() starts afresh. The screen and the tests work on one shared cursor, reached through
 * types(): changes collect there in the edit state, Over writes them and Cancel drops them.
 * Comparing the cursor with what stored() reads from the database therefore tells a waiting change
 * from a saved one. Most tests call openScreen() first and click Edit before changing anything.
 * Keyboard helpers send to whatever has the focus, so the window must be active and the right cell
 * chosen beforehand.
 */
#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/goodstype/goodstype.h"

#include "ui/classlib/ExportReader.h"
#include "support/RefusedWrite.h"
#include "ui/screens/GoodsFixture.h"
#include "ui/screens/ListScreenSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolTip>

using namespace ListScreenSupport;

// 货品类别 driven through its widgets over the demonstration data.
class tst_goodstype : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAsTheModule();
    void addsByKeyboard();
    void changesAndDiscards();
    void limitRefusesLetters();
    void duplicateNames_data();
    void duplicateNames();
    void deletion_data();
    void deletion();
    void parentIds();
    void exportsTheGrid();

private:
    goodstype* openScreen();
    int idOf(const char* name) const;
    void selectRow(int id);

    std::unique_ptr<Program> m_program;
    // A QPointer, so that a window deleted during a test leaves null here and the delete in
    // cleanup() does nothing.
    QPointer<goodstype> m_screen;
};

namespace {

// The cursor behind the grid. It includes unsaved rows and names, and calls without a row number
// work on its current row.
ca& types()
{
    return *app().GoodsType;
}

// Typed text arrives at the focused widget as one key event, as an input method hands over Chinese text.
void type(const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, text, Qt::NoModifier);
}

// Goes to the focused widget, which while a cell is being edited need not be the grid itself.
// Shortcuts of the screen are sent to m_screen instead.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

// Reads the database and not the cursor. The order by id makes two results comparable as lists.
QStringList storedNames()
{
    return stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType ORDER BY GoodsTypeId"));
}

// The three texts that deletion() tells apart: two refusals, which come with an error icon, and a
// question whose default is No.
const QString Refusal = QStringLiteral("此类别下已存在货品，请先删除货品后才能删除此分类！");
const QString SubRefusal = QStringLiteral("此类别下还有子类别，请先删除子类别后才能删除此分类！");
const QString Ask = QStringLiteral("确认要删除此记录吗？");

} // namespace

void tst_goodstype::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
    // Set after the program has started and before a screen opens. The grid's 200.00 and the
    // "2位小数" in the limit's hint depend on it.
    app().AmountDec = 2;
}

// The screen goes before the program, because it shows data that belongs to the program.
void tst_goodstype::cleanup()
{
    delete m_screen;
    m_program.reset();
}

// Returns null both when the screen does not open and when its window does not become active.
// Without an active window there is no focus widget for type() and key().
goodstype* tst_goodstype::openScreen()
{
    m_screen = xpform::open<goodstype>();
    if (m_screen && !QTest::qWaitForWindowActive(m_screen))
        return nullptr;
    return m_screen;
}

// Looks in the cursor, so a category renamed but not yet saved is found by its new name alone.
// Take the id before renaming. The result is -1 when no row matches.
int tst_goodstype::idOf(const char* name) const
{
    const int row = types().find(QStringLiteral("GoodsTypeName"), QString::fromUtf8(name));
    return row < 0 ? -1 : types().integer(QStringLiteral("GoodsTypeId"), row);
}

// Moves the current row, which setText() without a row and the Delete button then act on. A
// QVERIFY in a helper ends the helper only: the test is marked as failed but goes on.
void tst_goodstype::selectRow(int id)
{
    QVERIFY(types().locate(QStringLiteral("GoodsTypeId"), id));
    m_screen->Xpgrid1->setFocus();
}

// Opens the screen by its name in the table of screens and finds the window again by its caption,
// so both must belong to the same screen.
void tst_goodstype::opensAsTheModule()
{
    QVERIFY(ScreenTable::has(QStringLiteral("goodstype")));
    QVERIFY(ScreenTable::open(QStringLiteral("goodstype")));
    QWidget* opened = xpform::openWindow(QStringLiteral("货品类别"));
    m_screen = qobject_cast<goodstype*>(opened);
    QVERIFY(m_screen);
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    QCOMPARE(m_screen->Xplabel1->text(), QStringLiteral("货品类别"));
    QCOMPARE(m_screen->Xplabel2->text(), QStringLiteral("货品的分类设置。设置参考单位、参考上限、参考下限后，"
                                                        "在货品资料中添加货品时，能够提高录入速度。"));
    QStringList captions, fields;
    for (int c = 0; c < m_screen->Xpgrid1->columnCount(); ++c) {
        captions << m_screen->Xpgrid1->columnCaption(c);
        fields << m_screen->Xpgrid1->columnField(c);
    }
    QCOMPARE(captions, (QStringList{"类别名称", "参考单位", "参考上限", "参考下限", "备注"}));
    QCOMPARE(fields, (QStringList{"GoodsTypeName", "GoodsTypeUnits", "GoodsTypeUpStorage",
                                  "GoodsTypeDownStorage", "GoodsTypeMemo"}));
    QCOMPARE(m_screen->check->objectName(), QStringLiteral("check"));
    QCOMPARE(m_screen->check->text(), QStringLiteral("禁止类别名重复"));
    QVERIFY(m_screen->check->isChecked());
    // The screen opens for browsing: a row can be deleted or exported, but adding needs the edit
    // state.
    QVERIFY(!m_screen->isEditing());
    QVERIFY(!m_screen->Add->isEnabled());
    QVERIFY(m_screen->Edit->isEnabled() && m_screen->Delete->isEnabled() && m_screen->Excel->isEnabled());
    QCOMPARE(types().current(), 0);
    QCOMPARE(m_screen->Xpgrid1->cellText(0, 0), QStringLiteral("纸张本册"));
    QCOMPARE(m_screen->Xpgrid1->cellText(0, 2), QStringLiteral("200.00")); // quantity format, AmountDec 2
    QVERIFY(screenshot(*m_screen, QStringLiteral("goodstype")));

    // The caption is the module whose permission an operator needs.
    delete m_screen;
    app().UserId = 7;
    ScriptedPresenter messages;
    QVERIFY(!xpform::open<goodstype>());
    QCOMPARE(messages.texts(), QStringList{"对不起，你没有此权限！"});
}

// Enters a complete category without the mouse, except for the click on Edit, and checks how it is
// stored.
void tst_goodstype::addsByKeyboard()
{
    QVERIFY(openScreen());
    const int before = types().count();
    // Ids are drawn from a stored counter, so the next one is its value plus one. This is read
    // before anything is added.
    const int expectedId = ReadValue(QStringLiteral("GoodsType"), QStringLiteral("0")).toInt() + 1;
    m_screen->Xpgrid1->setFocus();
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier); // disabled in the browse state
    QCOMPARE(types().count(), before);
    m_screen->Edit->click();
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(types().count(), before + 1);
    QCOMPARE(m_screen->Xpgrid1->currentIndex().column(), 0);
    // The new row is the last one: with row numbers from 0, its index equals the old row count.
    // The cell is the first, so typing can begin with the name.
    QCOMPARE(m_screen->Xpgrid1->currentIndex().row(), before);
    // Eleven characters: the name holds ten.
    type(QStringLiteral("电脑配件与外设耗材类"));
    // Sent separately, after the ten characters that fit. It must be refused without harm to them,
    // as the stored name shows.
    type(QStringLiteral("别"));
    // Tab moves through the columns in grid order: name, unit, upper limit, lower limit, memo.
    key(Qt::Key_Tab);
    type(QStringLiteral("盒"));
    key(Qt::Key_Tab);
    type(QStringLiteral("50.5"));
    key(Qt::Key_Tab);
    type(QStringLiteral("5"));
    key(Qt::Key_Tab);
    type(QStringLiteral("按季度采购"));
    // Listens from here on, since a valid category must be saved without any message.
    ScriptedPresenter messages;
    QTest::keyClick(m_screen, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!m_screen->isEditing());
    QVERIFY(messages.shown.isEmpty());

    const QString where = QStringLiteral(" FROM GoodsType WHERE GoodsTypeId = %1").arg(expectedId);
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName") + where), QStringList{"电脑配件与外设耗材类"});
    // Limits are stored in ticks, 10000 to the unit: 50.5 becomes 505000 and 5 becomes 50000. The
    // parent id 0 places the category at the top level.
    QCOMPARE(
        stored(QStringLiteral("SELECT GoodsTypeUnits || '|' || GoodsTypeUpStorage || '|' || "
                              "GoodsTypeDownStorage || '|' || GoodsTypeMemo || '|' || GoodsTypeParentId") +
               where),
        QStringList{"盒|505000|50000|按季度采购|0"});
    // The shared cursor holds what the goods editor proposes for a new goods of the category.
    QVERIFY(types().locate(QStringLiteral("GoodsTypeId"), expectedId));
    QCOMPARE(types().text(QStringLiteral("GoodsTypeUnits")), QStringLiteral("盒"));
    QCOMPARE(types().currency(QStringLiteral("GoodsTypeUpStorage")), Currency::fromTicks(505000));
    QCOMPARE(types().currency(QStringLiteral("GoodsTypeDownStorage")), Currency::fromInt(5));
    QVERIFY(!types().hasChanges());
}

// Letters typed into a limit do not turn into 0: the cell refuses them and says why.
void tst_goodstype::limitRefusesLetters()
{
    QVERIFY(openScreen());
    m_screen->Edit->click();
    m_screen->Xpgrid1->setFocus();
    QVERIFY(types().count() > 0);
    const Currency before = types().currency(QStringLiteral("GoodsTypeUpStorage"), 0);
    // Column 2 is the upper limit.
    m_screen->Xpgrid1->setCurrentIndex(m_screen->Xpgrid1->model()->index(0, 2));
    type(QStringLiteral("abc"));
    QCOMPARE(QToolTip::text(), QStringLiteral("只能输入数字，最多12位整数、2位小数！"));
    // Typed into the same cell after the refusal. The result must be 12, so the refused letters
    // have neither left anything behind nor closed the cell to input.
    type(QStringLiteral("12"));
    key(Qt::Key_Tab);
    QCOMPARE(types().currency(QStringLiteral("GoodsTypeUpStorage"), 0), Currency::fromInt(12));
    // Had the limit been 12 from the start, the comparison above would have passed without any
    // input being accepted.
    QVERIFY(before != Currency::fromInt(12));
}

// First a new row is cancelled, then a change and a new row are saved together. The second part
// shows that nothing of the first was kept except the used number.
void tst_goodstype::changesAndDiscards()
{
    QVERIFY(openScreen());
    const int firstId = ReadValue(QStringLiteral("GoodsType"), QStringLiteral("0")).toInt() + 1;
    m_screen->Edit->click();
    m_screen->Add->click();
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("作废"));
    m_screen->Cancel->click();
    QVERIFY(!m_screen->isEditing());

    m_screen->Edit->click();
    selectRow(idOf("书写工具"));
    types().setText(QStringLiteral("GoodsTypeUnits"), QStringLiteral("盒"));
    // Add makes the new row current, so the next setText() names the new category and no longer
    // touches 书写工具.
    m_screen->Add->click();
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("新类别"));
    m_screen->Over->click();
    QVERIFY(!m_screen->isEditing());
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeUnits FROM GoodsType WHERE GoodsTypeName = '书写工具'")),
             QStringList{"盒"});
    // The number drawn for the discarded row is not given out again.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeId FROM GoodsType WHERE GoodsTypeName = '新类别'")),
             QStringList{QString::number(firstId + 1)});
    QVERIFY(!storedNames().contains(QStringLiteral("作废")));
}

void tst_goodstype::duplicateNames_data()
{
    QTest::addColumn<QStringList>("renames"); // "old=new" pairs, applied in the edit state
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("sortedDescending");
    QTest::addColumn<QString>("message"); // empty: saved
    // Which of the two equal rows the screen must select. It is given by the old name, because
    // after the renames both have the same one.
    QTest::addColumn<QString>("current"); // the category made current, by its old name

    QTest::newRow("second of two current")
        << QStringList{"日杂用品=办公设备"} << true << false << "名称“办公设备”重复！"
        << "日杂用品";
    // Same renaming as above, but the grid is sorted the other way round, so the other of the two
    // rows counts as the second.
    QTest::newRow("second in the grid's sorted order")
        << QStringList{"日杂用品=办公设备"} << true << true << "名称“办公设备”重复！"
        << "办公设备";
    QTest::newRow("unticked: both saved") << QStringList{"日杂用品=办公设备"} << false << false << ""
                                          << "";
    QTest::newRow("letter case differs") << QStringList{"日杂用品=Pen", "办公设备=pen"} << true << false << ""
                                         << "";
    // Equal apart from two blanks at the end. The message gives the name without them.
    QTest::newRow("trailing blanks do not count")
        << QStringList{"日杂用品=办公设备  "} << true << false << "名称“办公设备”重复！"
        << "日杂用品";
    QTest::newRow("leading blanks do") << QStringList{"日杂用品= 办公设备"} << true << false << ""
                                       << "";
    // GBK: 笔 B1CA before 复 B8B4, whatever the rows' order.
    QTest::newRow("first repeated name in byte order")
        << QStringList{"纸张本册=复印纸", "日杂用品=笔类"} << true << false << "名称“笔类”重复！"
        << "日杂用品";
    QTest::newRow("empty names repeat too")
        << QStringList{"日杂用品=", "打印耗材="} << true << false << "名称“”重复！"
        << "日杂用品";
}

void tst_goodstype::duplicateNames()
{
    QFETCH(QStringList, renames);
    QFETCH(bool, ticked);
    QFETCH(bool, sortedDescending);
    QFETCH(QString, message);
    QFETCH(QString, current);

    QVERIFY(openScreen());
    // Must come before the renames, since idOf() searches the cursor by its present names.
    const int currentId = current.isEmpty() ? -1 : idOf(current.toUtf8().constData());
    if (sortedDescending) {
        // Two clicks on the same header, the second of which turns the order round.
        m_screen->Xpgrid1->headerclick(0);
        m_screen->Xpgrid1->headerclick(0);
    }
    m_screen->check->setChecked(ticked);
    m_screen->Edit->click();
    for (const QString& pair : renames) {
        // Empty parts are kept by split(), so "日杂用品=" yields an empty second part and clears the
        // name.
        const QStringList parts = pair.split(QLatin1Char('='));
        selectRow(idOf(parts[0].toUtf8().constData()));
        types().setText(QStringLiteral("GoodsTypeName"), parts[1]);
    }
    // The renames are still in the cursor alone, so this is the state that a refused save must
    // leave in place.
    const QStringList before = storedNames();
    ScriptedPresenter messages;
    m_screen->Over->click();
    if (message.isEmpty()) {
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!m_screen->isEditing());
        QVERIFY(!types().hasChanges());
        return;
    }
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Information);
    QVERIFY(m_screen->isEditing());
    QCOMPARE(types().integer(QStringLiteral("GoodsTypeId")), currentId);
    // Compared through the view, because in a sorted grid the row number on screen differs from
    // the one in the cursor.
    QCOMPARE(m_screen->Xpgrid1->currentIndex().row(), m_screen->Xpgrid1->view()->current());
    QCOMPARE(m_screen->Xpgrid1->currentIndex().column(), 0);
    QCOMPARE(QApplication::focusWidget(), m_screen->Xpgrid1);
    QCOMPARE(storedNames(), before);
}

// In browse state a deletion takes effect at once; in edit state it waits for 完成. The rows cover
// both, with goods or sub-categories in the way from the start or goods arriving in between.
void tst_goodstype::deletion_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("meanwhile"); // what goes wrong, see below
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    // Just the beginning of the message, as the database's own error text follows. deletion()
    // compares with startsWith() for that reason.
    const QString dataError = QStringLiteral("读取数据发生错误！错误信息为：");
    QTest::newRow("browse: free, deleted at once") << "劳保用品" << false << "" << QStringList{Ask} << true;
    QTest::newRow("edit: free, deleted with 完成") << "劳保用品" << true << "" << QStringList{Ask} << true;
    QTest::newRow("browse: goods in it") << "复印纸" << false << "" << QStringList{Refusal} << false;
    QTest::newRow("edit: goods in it") << "办公设备" << true << "" << QStringList{Refusal} << false;
    // Its sub-categories and their goods would fall out of every category tree.
    QTest::newRow("browse: sub-categories") << "纸张本册" << false << "" << QStringList{SubRefusal} << false;
    QTest::newRow("edit: sub-categories") << "书写工具" << true << "" << QStringList{SubRefusal} << false;
    QTest::newRow("browse: goods added while asking")
        << "劳保用品" << false << "goods while asking" << QStringList{Ask, Refusal} << false;
    QTest::newRow("edit: goods added before 完成")
        << "劳保用品" << true << "goods before saving" << QStringList{Ask, Refusal} << false;
    // The table of goods is missing, so it cannot be known whether the category is in use. The
    // screen must stop there and not even ask.
    QTest::newRow("browse: the check fails")
        << "劳保用品" << false << "no goods table" << QStringList{dataError} << false;
    QTest::newRow("browse: the deletion fails")
        << "劳保用品" << false << "deletion refused" << QStringList{Ask, "删除失败！"} << false;
}

// The expected messages also steer the test: if Ask is among them, the first check let the
// deletion pass. What happens later depends on the value of meanwhile.
void tst_goodstype::deletion()
{
    QFETCH(QString, category);
    QFETCH(bool, editing);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    // A category of neither goods nor sub-categories, which the demonstration data do not have.
    QVERIFY(GoodsFixture::addCategory("劳保用品", "副", 50, 5));
    QVERIFY(openScreen());
    const int id = idOf(category.toUtf8().constData());
    const int count = types().count();
    // What another operator would do: put a goods into the very category being deleted.
    const QString addGoods =
        QStringLiteral("INSERT INTO Goods (GoodsId, GoodsName, GoodsTypeId) VALUES (9001, '新货品', %1)")
            .arg(id);
    if (editing)
        m_screen->Edit->click();
    selectRow(id);
    if (meanwhile == QLatin1String("no goods table"))
        QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE Goods")) > 0);
    if (meanwhile == QLatin1String("deletion refused"))
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("nodelete"),
                                  QStringLiteral("BEFORE DELETE ON GoodsType")));

    AskingPresenter presenter;
    // Runs while the question is open, that is after the first check and before the answer. The
    // refusal that follows shows that the check is made again after Yes.
    if (meanwhile == QLatin1String("goods while asking"))
        presenter.whileAsking = [&] { QVERIFY(otherInstanceExecutes(addGoods)); };
    // Queued for all rows. Where the deletion is refused at once, no question is asked and the
    // answer stays unused.
    presenter.answer(Msg::Yes);
    m_screen->Delete->click();
    if (meanwhile == QLatin1String("goods before saving"))
        QVERIFY(otherInstanceExecutes(addGoods));
    if (editing) {
        // In edit state the row leaves the cursor as soon as the question is answered; a refusal
        // without a question leaves the count as it was.
        QCOMPARE(types().count(), messages.contains(Ask) ? count - 1 : count);
        m_screen->Over->click();
    }
    // The number of messages is compared first, because the loop below indexes both lists with the
    // same number.
    QCOMPARE(presenter.texts().size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QVERIFY2(presenter.texts()[i].startsWith(messages[i]), qPrintable(presenter.texts()[i]));
        if (messages[i] != Ask)
            QCOMPARE(presenter.shown[i].icon, Msg::Icon::Error);
        else // an Enter out of habit keeps the row
            QCOMPARE(presenter.shown[i].defaultButton, int(Msg::No));
    }
    // Refused at once: back to the grid, to choose another row.
    if (messages.first() == Refusal || messages.first() == SubRefusal)
        QCOMPARE(QApplication::focusWidget(), m_screen->Xpgrid1);
    // The trigger is taken away once it has done its work, before the results are compared.
    if (meanwhile == QLatin1String("deletion refused"))
        QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("nodelete")));
    QCOMPARE(storedNames().contains(category), !deleted);
    // A deletion that did not happen in the database shows its row again, unless it waits in the edit state.
    const bool refusedAtSave = editing && messages.contains(Ask) && !deleted;
    // The row is missing from the cursor in two cases: it was really deleted, or its deletion was
    // refused by 完成 and still waits. In that second case the database keeps the category while the
    // grid does not show it.
    QCOMPARE(types().find(QStringLiteral("GoodsTypeId"), id) >= 0, !deleted && !refusedAtSave);
    // Just a refused save keeps the edit state. Where the deletion was refused before any
    // question, 完成 has nothing against it and ends editing.
    QCOMPARE(m_screen->isEditing(), refusedAtSave);
}

// Combines a rename, a new row and a refused deletion in one edit session: the first two must be
// saved although the third was not allowed.
void tst_goodstype::parentIds()
{
    QVERIFY(openScreen());
    const int paper = idOf("纸张本册");
    const int copier = idOf("复印纸");
    QCOMPARE(
        stored(QStringLiteral("SELECT GoodsTypeParentId FROM GoodsType WHERE GoodsTypeId = %1").arg(copier)),
        QStringList{QString::number(paper)});
    // A change through the screen keeps the parent; a parent is not deleted while it has sub-categories.
    m_screen->Edit->click();
    selectRow(copier);
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("打印复印纸"));
    m_screen->Add->click();
    // Add has made the new row current, so its id can be read without a search by name; it has no
    // name yet.
    const int added = types().integer(QStringLiteral("GoodsTypeId"));
    selectRow(paper);
    ScriptedPresenter messages;
    // Yes is ready in case the question should come. The expected list shows that it does not,
    // since the sub-category is found first.
    messages.answer(Msg::Yes);
    m_screen->Delete->click();
    m_screen->Over->click();
    QCOMPARE(messages.texts(), QStringList{SubRefusal});
    // COALESCE is needed because the new row's name may be NULL, and in SQL joining NULL with ||
    // gives NULL for the whole text. The renamed 打印复印纸 must still point to 纸张本册.
    QCOMPARE(stored(QStringLiteral(
                        "SELECT COALESCE(GoodsTypeName, '') || '|' || GoodsTypeParentId FROM GoodsType WHERE "
                        "GoodsTypeId IN (%1, %2, %3) ORDER BY GoodsTypeId")
                        .arg(paper)
                        .arg(copier)
                        .arg(added)),
             (QStringList{QStringLiteral("纸张本册|0"), QStringLiteral("打印复印纸|%1").arg(paper),
                          QStringLiteral("|0")}));
}

void tst_goodstype::exportsTheGrid()
{
    // Reading the file back needs an external reader. Where it is missing, the test is skipped
    // rather than reported as failed.
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    QVERIFY(openScreen());
    const QString path = m_program->folder->file(QStringLiteral("类别.xls"));
    ScriptedPresenter messages;
    // The answer to the file dialog, given before the click on Excel that opens it.
    messages.answerFile(path);
    m_screen->Excel->click();
    QCOMPARE(messages.fileRequests.size(), 1);
    QCOMPARE(messages.fileRequests[0].proposedPath, QStringLiteral("货品类别.xls"));
    QVERIFY(messages.lastText().endsWith(QDir::toNativeSeparators(path)));

    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    // One row more than there are categories, for the captions.
    QCOMPARE(sheets[0].rowCount, types().count() + 1);
    QCOMPARE(sheets[0].rows[0],
             (QStringList{"t:类别名称", "t:参考单位", "t:参考上限", "t:参考下限", "t:备注"}));
    // Row 0 holds the captions, so index 2 is the second category. The prefix tells the cell type:
    // limits must arrive as numbers (n:) that can be calculated with, not as text (t:), and an
    // empty memo has no prefix.
    QCOMPARE(sheets[0].rows[2], (QStringList{"t:复印纸", "t:包", "n:200.0", "n:20.0", ""}));
}

QTEST_MAIN(tst_goodstype)
#include "tst_goodstype.moc"
