/*
 * Drives the category window for one direction and checks its grid, the CustType table and the
 * shared cursor app().CustType against each other. open() shows the window for a direction,
 * select() moves the cursor to a category, and the buttons then act on it. The grid shows one
 * direction while the cursor holds both, so shown(), types() and storedOf() can rightly differ.
 * Additions and deletions made in the edit state stay pending until Over saves them or Cancel
 * drops them. The tests check the database as well as the screen for that reason.
 */
#include "CustFixture.h"
#include "support/RefusedWrite.h"

#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/screens/custtype/custtype.h"

#include <QPointer>

using namespace CustFixture;

namespace {

// The shared cursor with the categories of both directions. Valid only while Program is running,
// so it is fetched anew on each call.
ca& types()
{
    return *app().CustType;
}

// What the grid displays, pending rows included. Model rows at or beyond the cursor's record count
// are passed over, as no record can stand behind them.
QStringList shown(custtype* w)
{
    QStringList names;
    for (int row = 0; row < w->Xpgrid1->model()->rowCount(); ++row)
        if (row < types().count())
            names << w->Xpgrid1->cellText(row, 0);
    return names;
}

// Reads the table itself, so pending rows are absent until they are saved. The order by id puts a
// newly stored category last.
QStringList storedOf(int direction)
{
    return stored(QStringLiteral("SELECT CustTypeName FROM CustType WHERE CustType = %1 ORDER BY CustTypeId")
                      .arg(direction));
}

// Sends the whole text as one event to whatever has the focus. The tests call it right after Add,
// which leaves the focus in the new row.
void typeText(const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, text, Qt::NoModifier);
}

const QString Refusal = QStringLiteral("此类别非空，请先删除此分类下的相关数据！");
// Only the beginning of the message, as the database's own error text follows; deletion()
// therefore compares with startsWith().
const QString DataError = QStringLiteral("读取数据发生错误！错误信息为：");
const QString Ask = QStringLiteral("确认要删除此记录吗？");

} // namespace

// 类别设置 for one direction: only that direction's categories, new ones of that direction, deletion refused
// while partners name the category, and the shared cursor whole again once the window has closed.
class tst_custtype : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsItsDirectionOnly_data();
    void showsItsDirectionOnly();
    void addsOfItsDirection();
    void deletion_data();
    void deletion();
    void failedSaveStaysInEditState();

private:
    custtype* open(int direction);
    void select(int id);

    std::unique_ptr<Program> m_program;
    // Turns null if the window is destroyed on closing. Deleting it in cleanup() then does
    // nothing, and otherwise removes the window before Program.
    QPointer<custtype> m_screen;
};

void tst_custtype::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
}

void tst_custtype::cleanup()
{
    delete m_screen;
    m_program.reset();
}

custtype* tst_custtype::open(int direction)
{
    // Stored before started() runs, so cleanup() can remove the window even if starting it fails.
    m_screen = new custtype(direction);
    return started(m_screen.data());
}

void tst_custtype::select(int id)
{
    // The grid follows the shared cursor, so locating the record is what picks the row for Delete.
    QVERIFY(types().locate(QStringLiteral("CustTypeId"), id));
    m_screen->Xpgrid1->setFocus();
}

void tst_custtype::showsItsDirectionOnly_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("recipients") << -1 << QStringList{"行政部门", "业务部门", "供应商"};
    QTest::newRow("suppliers") << -2 << QStringList{"文具供应商", "耗材供应商", "供应商"};
}

void tst_custtype::showsItsDirectionOnly()
{
    QFETCH(int, direction);
    QFETCH(QStringList, names);
    // One name in both directions.
    QVERIFY(addCategory(QStringLiteral("供应商"), -1) > 0);
    QVERIFY(addCategory(QStringLiteral("供应商"), -2) > 0);
    // Counts both directions. The same number must come back while the window is open and after it
    // has closed, or the filter has leaked into the cursor.
    const int all = types().count();

    QVERIFY(open(direction));
    QCOMPARE(m_screen->windowTitle(), QStringLiteral("类别设置"));
    QCOMPARE(m_screen->Xplabel1->text(), QStringLiteral("类别"));
    QCOMPARE(m_screen->Xplabel2->text(), QStringLiteral("设置类别有利于方便管理"));
    QCOMPARE(m_screen->size(), QSize(350, 300));
    QCOMPARE(m_screen->Xpgrid1->columnCount(), 1);
    QCOMPARE(m_screen->Xpgrid1->columnCaption(0), QStringLiteral("类别名称"));
    QCOMPARE(shown(m_screen), names);
    // Adding needs the edit state first, which is why the other tests click Edit before Add.
    QVERIFY(!m_screen->isEditing() && !m_screen->Add->isEnabled());

    // The direction's filter and a sort by the header are the grid's own: the scans of other screens see every
    // category in its natural order, while the window is open and after.
    m_screen->Xpgrid1->headerclick(0);
    m_screen->Xpgrid1->headerclick(0);
    QCOMPARE(types().count(), all);
    QCOMPARE(types().text(QStringLiteral("CustTypeName"), 0), QStringLiteral("行政部门"));
    m_screen->close();
    QCOMPARE(types().count(), all);
    QCOMPARE(types().text(QStringLiteral("CustTypeName"), 0), QStringLiteral("行政部门"));
}

void tst_custtype::addsOfItsDirection()
{
    QVERIFY(open(-2));
    // The first new row takes the counter plus 1, read here before Add moves it on.
    const int expectedId = ReadValue(QStringLiteral("CustType"), QStringLiteral("0")).toInt() + 1;
    m_screen->Edit->click();
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    // Two stored categories and the pending one. The cursor stands on the new row, which has its
    // number and direction before a name is typed.
    QTRY_COMPARE(shown(m_screen).size(), 3);
    QCOMPARE(types().integer(QStringLiteral("CustTypeId")), expectedId);
    QCOMPARE(types().integer(QStringLiteral("CustType")), -2);
    typeText(QStringLiteral("设备供应商"));
    // Added and discarded: its number is not given out again.
    m_screen->Add->click();
    m_screen->Cancel->click();
    QCOMPARE(shown(m_screen).size(), 2);
    m_screen->Edit->click();
    m_screen->Add->click();
    typeText(QStringLiteral("设备供应商"));
    ScriptedPresenter messages;
    QTest::keyClick(m_screen, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!m_screen->isEditing());
    QVERIFY(messages.shown.isEmpty());
    // The new category must be in this direction only, with the other one untouched.
    QCOMPARE(storedOf(-2), (QStringList{"文具供应商", "耗材供应商", "设备供应商"}));
    QCOMPARE(storedOf(-1), (QStringList{"行政部门", "业务部门"}));
    // Two numbers went to the discarded rows, so the stored one gets the third. With a counter of
    // 4 they would be 5 and 6, and the stored category 7.
    QCOMPARE(stored(QStringLiteral("SELECT CustTypeId FROM CustType WHERE CustTypeName = '设备供应商'")),
             QStringList{QString::number(expectedId + 2)});
    m_screen->close();

    // The other direction never shows it.
    QVERIFY(open(-1));
    QCOMPARE(shown(m_screen), (QStringList{"行政部门", "业务部门"}));
}

void tst_custtype::deletion_data()
{
    // The column meanwhile names what happens around the deletion, messages lists the expected
    // texts in order, and deleted tells whether the category is gone from the table at the end.
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("browse: empty, deleted at once") << "空类别" << false << "" << QStringList{Ask} << true;
    QTest::newRow("edit: empty, deleted with 完成") << "空类别" << true << "" << QStringList{Ask} << true;
    QTest::newRow("browse: answered No") << "空类别" << false << "no" << QStringList{Ask} << false;
    QTest::newRow("browse: partners in it") << "行政部门" << false << "" << QStringList{Refusal} << false;
    QTest::newRow("edit: partners in it") << "行政部门" << true << "" << QStringList{Refusal} << false;
    QTest::newRow("browse: its partner's documents remain")
        << "空类别" << false << "partner gone" << QStringList{Ask} << true;
    // The partners are looked for again after the answer: the question is asked because the
    // category was empty, and the refusal follows because it no longer is.
    QTest::newRow("browse: partner added while asking")
        << "空类别" << false << "partner while asking" << QStringList{Ask, Refusal} << false;
    QTest::newRow("edit: partner added before 完成")
        << "空类别" << true << "partner before saving" << QStringList{Ask, Refusal} << false;
    // When the partners cannot be read the question is not even asked, and the category stays.
    QTest::newRow("browse: the check fails")
        << "空类别" << false << "no partner table" << QStringList{DataError} << false;
}

void tst_custtype::deletion()
{
    QFETCH(QString, category);
    QFETCH(bool, editing);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    int id = addCategory(QStringLiteral("空类别"), -1);
    QVERIFY(id > 0);
    if (meanwhile == QLatin1String("partner gone")) {
        // A partner of the category got a document and was then moved to another category.
        const int partner = addPartner(QStringLiteral("临时组"), id);
        // The document still names the partner, but the partner no longer names the category. Only
        // the latter may stand in the way of a deletion.
        QVERIFY(postFor(partner, -1));
        QVERIFY(goodsOffTheirLines().isEmpty());
        QVERIFY(app().ODBCConn->execute(QStringLiteral("UPDATE Cust SET CustTypeId = %1 WHERE CustId = %2")
                                            .arg(categoryId(QStringLiteral("业务部门"), -1))
                                            .arg(partner)) > 0);
    }
    // Has to come before the SQL below is built, since that puts the partner into the category
    // with this id.
    if (category != u"空类别")
        id = categoryId(category, -1);
    QVERIFY(open(-1));
    const QString addPartnerSql =
        QStringLiteral("INSERT INTO Cust (CustId, CustName, CustTypeId) VALUES (9001, '新成员', %1)").arg(id);
    if (editing)
        m_screen->Edit->click();
    select(id);
    // Renaming the table makes the search for partners fail. It is done after the window has
    // opened, and undone before the results are checked.
    if (meanwhile == QLatin1String("no partner table"))
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Cust RENAME TO Gone")) > 0);

    // whileAsking runs while the question is on the screen, so the partner arrives between the
    // first check and the deletion.
    AskingPresenter presenter;
    if (meanwhile == QLatin1String("partner while asking"))
        presenter.whileAsking = [&] { QVERIFY(otherInstanceExecutes(addPartnerSql)); };
    presenter.answer(meanwhile == QLatin1String("no") ? Msg::No : Msg::Yes);
    m_screen->Delete->click();
    // Here the question has been answered and the deletion is pending, so only the save can notice
    // the new partner.
    if (meanwhile == QLatin1String("partner before saving"))
        QVERIFY(otherInstanceExecutes(addPartnerSql));
    // Without a question nothing is pending and there is nothing to save, so the window is left in
    // the edit state.
    if (editing && presenter.texts().contains(Ask))
        m_screen->Over->click();
    if (meanwhile == QLatin1String("no partner table"))
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Gone RENAME TO Cust")) > 0);

    // Compared first, so that the loop below cannot index past the recorded messages.
    QCOMPARE(presenter.texts().size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QVERIFY2(presenter.texts()[i].startsWith(messages[i]), qPrintable(presenter.texts()[i]));
        QCOMPARE(presenter.shown[i].icon, messages[i] == Ask ? Msg::Icon::Question : Msg::Icon::Error);
        QCOMPARE(presenter.shown[i].title, messages[i] == Ask         ? QStringLiteral("提示")
                                           : messages[i] == DataError ? QStringLiteral("发生错误")
                                                                      : QStringLiteral("错误"));
    }
    QCOMPARE(storedOf(-1).contains(category), !deleted);
    // True for the one row where the partner comes before 完成. The category is then still in the
    // table but missing from the cursor, as its deletion is still pending, and the window stays in
    // the edit state.
    const bool refusedAtSave = editing && messages.contains(Ask) && !deleted;
    QCOMPARE(types().find(QStringLiteral("CustTypeId"), id) >= 0, !deleted && !refusedAtSave);
    // The other way to remain editing is a deletion refused at once, without a question.
    QCOMPARE(m_screen->isEditing(), refusedAtSave || (editing && !messages.contains(Ask)));
}

void tst_custtype::failedSaveStaysInEditState()
{
    QVERIFY(open(-1));
    QVERIFY(ListScreenSupport::screenshot(*m_screen, QStringLiteral("custtype")));
    m_screen->Edit->click();
    m_screen->Add->click();
    typeText(QStringLiteral("后勤"));
    // Makes the database refuse the insert with the text "no", which must appear as the second
    // line of the message.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON CustType"),
                              QStringLiteral("no")));
    ScriptedPresenter messages;
    m_screen->Over->click();
    QCOMPARE(messages.texts(), QStringList{"保存失败!\nno"});
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Error);
    QCOMPARE(messages.shown[0].title, QStringLiteral("错误"));
    QVERIFY(m_screen->isEditing());
    // The row is kept as pending: the grid shows three names while the table still has two.
    QVERIFY(types().hasChanges());
    QCOMPARE(shown(m_screen), (QStringList{"行政部门", "业务部门", "后勤"}));
    // Closing discards the pending row.
    m_screen->close();
    QVERIFY(!types().hasChanges());
    QCOMPARE(storedOf(-1), (QStringList{"行政部门", "业务部门"}));
}

// Supplies main(); the .moc is included because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_custtype)
#include "tst_custtype.moc"
