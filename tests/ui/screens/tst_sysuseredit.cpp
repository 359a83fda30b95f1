/*
 * Checks the editor for a single operator, both for adding one and for changing one. init() starts
 * a Program with two known operators and matching counters, and openEditor() opens the editor by
 * name, or empty for a new operator. Most saving rules run through the table of save_data(), where
 * each row gives the input, the expected messages and the state stored afterwards. Separate tests
 * cover data changed by another instance, names that are too long, a write that fails halfway, and
 * a name taken while a question is open. Throughout, a refused save must leave tables, counters
 * and shared cursors as they were.
 */
#include "PasswordFixture.h"
#include "OperatorFixture.h"

#include "core/data/SettingsStore.h"
#include "core/proc/PasswordHash.h"
#include "support/RefusedWrite.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/login/PasswordBox.h"

#include <QTest>

using namespace OperatorFixture;
using ListScreenSupport::AskingPresenter;
using ListScreenSupport::Program;
using ListScreenSupport::started;

namespace {

// The messages are compared as whole texts, apart from DataError, which is matched by its
// beginning.
const QString NoName = QStringLiteral("请输入操作员名！");
const QString Differ = QStringLiteral("两次密码不同，请重新设置密码！");
const QString NoModule = QStringLiteral("此操作员没有任何权限，继续吗？");
const QString Reserved = QStringLiteral("admin 是系统管理员的登录名，不能作为操作员名！");
const QString TooLong = QStringLiteral("操作员名最多16个字节（8个汉字），请改短！");
const QString Taken = QStringLiteral("已经有同名的操作员，请换一个名称！");
const QString DataError = QStringLiteral("读取数据发生错误！");

} // namespace

// Passwords are never printed: a failed check names the case and the step, not what was typed or stored.
class tst_sysuseredit : public QObject
{
    Q_OBJECT
private slots:
    // Comes before the first init(), since addOperators() already makes a hash for every row.
    void initTestCase() { PasswordFixture::useCheapHashes(); }
    void init();
    void cleanup();
    void save_data();
    void save();
    void opensWithTheStoredOperator();
    void tooLongName();
    void writeFailsAsAWhole();
    void nameTakenWhileAsking();
    void window();

private:
    // 张三 (id 1, may open 出库登记) and 李四 (id 2, no modules), both with the password "old".
    void addOperators();
    // The editor for the operator of that name, or in add mode for an empty name.
    sysuseredit* openEditor(const QString& name);

    // The editor is declared after the program, so it is also destroyed first if cleanup() has not
    // released them.
    std::unique_ptr<Program> m_program;
    std::unique_ptr<sysuseredit> m_editor;
};

// Every data row starts again from the same two operators, which is why fixed ids and counts can
// be expected below.
void tst_sysuseredit::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
    addOperators();
}

// The editor goes first because it works on the shared cursors of the running program.
void tst_sysuseredit::cleanup()
{
    m_editor.reset();
    m_program.reset();
}

void tst_sysuseredit::addOperators()
{
    const QString old = hashPassword(QStringLiteral("old"));
    QVERIFY(PasswordFixture::addOperator(1, QStringLiteral("张三"), old));
    QVERIFY(PasswordFixture::addOperator(2, QStringLiteral("李四"), old));
    QVERIFY(PasswordFixture::exec(
        QStringLiteral("INSERT INTO Permit (PermitId, UserId, ModelId) VALUES (1, 1, 1)")));
    // These settings hold the last ids given out. They have to match the rows inserted above by
    // hand: with SysUser at 2, the next new operator gets id 3, which save() expects.
    QVERIFY(WriteValue(QStringLiteral("SysUser"), QStringLiteral("2")));
    QVERIFY(WriteValue(QStringLiteral("Permit"), QStringLiteral("1")));
    // The operators were inserted past the cursor, which must read them before an editor opens.
    QVERIFY(app().SysUser->fill());
}

// Id 0 puts the editor in add mode. The fixture keeps ownership, so the returned pointer is good
// until the next call or cleanup().
sysuseredit* tst_sysuseredit::openEditor(const QString& name)
{
    m_editor.reset(started(new sysuseredit(name.isEmpty() ? 0 : operatorId(name))));
    return m_editor.get();
}

// Each row changes one thing against a plain successful save, so a failing row points to one rule.
// Rows about a refusal other than NoModule either tick modules or keep the stored ones, which
// keeps that question out of their messages.
void tst_sysuseredit::save_data()
{
    QTest::addColumn<QString>("editing"); // the operator changed; empty: a new one
    QTest::addColumn<QString>("name");    // typed over the name; "=" keeps it
    QTest::addColumn<bool>("changePwd");
    QTest::addColumn<QString>("pwd1");
    QTest::addColumn<QString>("pwd2");
    // A click flips a module, so for an existing operator naming a module he already has takes it
    // away.
    QTest::addColumn<QStringList>("toggled"); // modules clicked in the grid
    QTest::addColumn<int>("answer");          // to the question about no module
    QTest::addColumn<QStringList>("messages");
    // For a refused change this is the name that the operator still has, and the two columns after
    // it likewise describe what stays stored.
    QTest::addColumn<QString>("storedName");     // the saved operator; empty: nothing saved
    QTest::addColumn<QString>("storedPassword"); // what verifies the saved operator's password
    QTest::addColumn<QStringList>("permitted");

    // `out` is what 张三 starts with, and `two` what most new operators are given.
    const QStringList none;
    const QStringList two{QStringLiteral("出库登记"), QStringLiteral("货品资料")};
    const QStringList out{QStringLiteral("出库登记")};
    const int yes = Msg::Yes, no = Msg::No;

    QTest::newRow("new, two modules") << ""
                                      << "王五" << false << "p1"
                                      << "p1" << two << yes << none << "王五"
                                      << "p1" << two;
    // Blanks around both are dropped: "  王五 " is stored as 王五, and " p1 " matches "p1".
    QTest::newRow("new, blanks around name and password") << ""
                                                          << "  王五 " << false << " p1 "
                                                          << "p1" << two << yes << none << "王五"
                                                          << "p1" << two;
    // An empty password is allowed and stored as a hash that the empty text verifies.
    QTest::newRow("new, empty password") << ""
                                         << "王五" << false << ""
                                         << "" << two << yes << none << "王五"
                                         << "" << two;
    QTest::newRow("new, no module, answered Yes") << ""
                                                  << "王五" << false << "p1"
                                                  << "p1" << none << yes << QStringList{NoModule} << "王五"
                                                  << "p1" << none;
    QTest::newRow("new, no module, answered No") << ""
                                                 << "王五" << false << "p1"
                                                 << "p1" << none << no << QStringList{NoModule} << ""
                                                 << "" << none;
    // Only the letter case differs, and that must be enough for a refusal.
    QTest::newRow("new, passwords differ") << ""
                                           << "王五" << false << "p1"
                                           << "P1" << two << yes << QStringList{Differ} << ""
                                           << "" << none;
    QTest::newRow("new, second password empty") << ""
                                                << "王五" << false << "p1"
                                                << "" << two << yes << QStringList{Differ} << ""
                                                << "" << none;
    QTest::newRow("new, no name") << ""
                                  << "  " << false << "p1"
                                  << "p1" << two << yes << QStringList{NoName} << ""
                                  << "" << none;
    QTest::newRow("new, admin") << ""
                                << "admin" << false << "p1"
                                << "p1" << two << yes << QStringList{Reserved} << ""
                                << "" << none;
    // The reserved name is recognised in any letter case and, as the next row shows, with blanks
    // around it.
    QTest::newRow("new, ADMIN") << ""
                                << "ADMIN" << false << "p1"
                                << "p1" << two << yes << QStringList{Reserved} << ""
                                << "" << none;
    QTest::newRow("new, aDmin with blanks") << ""
                                            << " aDmin " << false << "p1"
                                            << "p1" << two << yes << QStringList{Reserved} << ""
                                            << "" << none;
    // Only the whole name is reserved; one that merely begins with admin is allowed.
    QTest::newRow("new, administrator is only like it") << ""
                                                        << "admin2" << false << "p1"
                                                        << "p1" << two << yes << none << "admin2"
                                                        << "p1" << two;
    QTest::newRow("new, the name of another operator") << ""
                                                       << "李四" << false << "p1"
                                                       << "p1" << two << yes << QStringList{Taken} << ""
                                                       << "" << none;

    // 张三 starts with 出库登记. The two clicks clear it and set 入库登记, so just the latter remains, while
    // the untouched password boxes leave "old" valid.
    QTest::newRow("change without 修改密码: password kept")
        << "张三"
        << "张三丰" << false << ""
        << "" << QStringList{"出库登记", "入库登记"} << yes << none << "张三丰"
        << "old" << QStringList{"入库登记"};
    QTest::newRow("change with 修改密码") << "张三"
                                          << "=" << true << "n1"
                                          << "n1" << none << yes << none << "张三"
                                          << "n1" << out;
    // Here empty boxes do count: with 修改密码 ticked the password becomes the empty one, whereas
    // without the tick it is kept.
    QTest::newRow("change with 修改密码, both empty") << "张三"
                                                      << "=" << true << ""
                                                      << "" << none << yes << none << "张三"
                                                      << "" << out;
    QTest::newRow("change with 修改密码, passwords differ")
        << "张三"
        << "=" << true << "n1"
        << "n2" << none << yes << QStringList{Differ} << "张三"
        << "old" << out;
    // Clicking his only module leaves none, so the question appears for a change too, and Yes
    // saves it.
    QTest::newRow("change, all modules taken away") << "张三"
                                                    << "=" << false << ""
                                                    << "" << out << yes << QStringList{NoModule} << "张三"
                                                    << "old" << none;
    QTest::newRow("change to the name of another operator")
        << "张三"
        << "李四" << false << ""
        << "" << none << yes << QStringList{Taken} << "张三"
        << "old" << out;
}

// Fills the editor as the row says, saves with Alt+O, and then compares the messages, the window
// and the stored state. Local names such as `permitted` and `storedPassword` hide the fixtures'
// functions, which is why those are called with their namespace.
void tst_sysuseredit::save()
{
    QFETCH(QString, editing);
    QFETCH(QString, name);
    QFETCH(bool, changePwd);
    QFETCH(QString, pwd1);
    QFETCH(QString, pwd2);
    QFETCH(QStringList, toggled);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, storedName);
    QFETCH(QString, storedPassword);
    QFETCH(QStringList, permitted);

    // Taken before the editor opens, so a refused add can be shown not to have used up an id.
    const QString counterBefore = ReadValue(QStringLiteral("SysUser"), QString());
    sysuseredit* editor = openEditor(editing);
    QVERIFY(editor);
    // A new operator always needs a password, so the boxes start enabled and there is nothing to
    // tick. For an existing one they stay disabled until 修改密码 is ticked.
    QCOMPARE(editor->ChangePwd->isVisible(), !editing.isEmpty());
    QCOMPARE(editor->UserPwd1->isEnabled(), editing.isEmpty());
    if (name != u"=") {
        // Selecting first makes the typing replace the old name and not add to it.
        editor->UserName->selectAll();
        PasswordFixture::type(editor->UserName, name);
    }
    if (changePwd) {
        editor->ChangePwd->setFocus();
        // Space ticks the box by keyboard, and the password boxes must become usable at once.
        QTest::keyClick(editor->ChangePwd, Qt::Key_Space);
        QVERIFY(editor->UserPwd1->isEnabled() && editor->UserPwd2->isEnabled());
    }
    // Rows that change no password leave the boxes disabled, so nothing is typed there.
    if (editor->UserPwd1->isEnabled()) {
        PasswordFixture::type(editor->UserPwd1, pwd1);
        PasswordFixture::type(editor->UserPwd2, pwd2);
    }
    for (const QString& module : toggled)
        QVERIFY(tick(editor, module));

    ScriptedPresenter presenter;
    // The answer is set before the save, because the question is answered as soon as it is shown.
    // Rows that expect no question are unaffected.
    presenter.answer(answer);
    QTest::keyClick(editor, Qt::Key_O, Qt::AltModifier);
    // Waits for the delayed click of the shortcut. With no message expected this holds
    // immediately, and the wait for the window to close below does the work.
    QTRY_COMPARE(presenter.texts(), messages);
    // Saved means no message at all, or only the question about no module answered with Yes.
    // {NoModule} with No counts as refused, so the editor must stay open.
    const bool saved = messages.isEmpty() || (messages == QStringList{NoModule} && answer == Msg::Yes);
    QTRY_COMPARE(editor->isVisible(), !saved);
    if (messages.contains(Differ))
        QVERIFY2(editor->UserPwd1->text().isEmpty() && editor->UserPwd2->text().isEmpty(),
                 "the boxes keep the passwords after a refusal");

    // An empty storedName gives id 0, and the checks on a stored operator are skipped.
    const int id = storedName.isEmpty() ? 0 : operatorId(storedName);
    QCOMPARE(id != 0, !storedName.isEmpty());
    if (id != 0) {
        const QString stored = PasswordFixture::storedPassword(id);
        QVERIFY2(stored.startsWith(u'$') && verifyPassword(stored, storedPassword),
                 "the operator's password is not the one expected, in the hash form");
        QCOMPARE(OperatorFixture::permitted(id), permitted);
        if (editing.isEmpty()) {
            QCOMPARE(id, 3); // drawn from the counter
            // The new operator must also be in the shared cursor, not just in the database.
            QVERIFY(app().SysUser->find(QStringLiteral("UserId"), id) >= 0);
        }
    }
    // A refused add leaves the two operators of the fixture and an untouched counter.
    if (editing.isEmpty() && storedName.isEmpty()) {
        QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM SysUser")), QStringList{"2"});
        QCOMPARE(ReadValue(QStringLiteral("SysUser"), QString()), counterBefore);
    }
    QVERIFY(!app().SysUser->hasChanges());
    QVERIFY(!app().Permit->hasChanges());
    // 李四 began without modules; a permission turning up here would have been written to the wrong
    // operator.
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM Permit WHERE UserId = 2")),
             QStringList{"0"});
}

void tst_sysuseredit::opensWithTheStoredOperator()
{
    // Another instance changed the remark after the list was read: the editor shows what is stored.
    QVERIFY(ListScreenSupport::otherInstanceExecutes(
        QStringLiteral("UPDATE SysUser SET UserMemo = '仓库' WHERE UserId = 1")));
    // The shared cursor was filled before the remark changed, so 仓库 can only come from reading the
    // row again.
    sysuseredit* editor = openEditor(QStringLiteral("张三"));
    QVERIFY(editor);
    QCOMPARE(editor->UserName->text(), QStringLiteral("张三"));
    QCOMPARE(editor->UserMemo->text(), QStringLiteral("仓库"));
    // The stored hash must not be put into the box, where saving could take it for a typed
    // password.
    QVERIFY(editor->UserPwd1->text().isEmpty());
    QCOMPARE(ticked(editor), QStringList{"出库登记"});
    // Every module of the Model table, in its order.
    QCOMPARE(editor->modules()->count(), app().Model.count());
    QCOMPARE(editor->modules()->text(QStringLiteral("ModelName"), 0), QStringLiteral("出库登记"));
    // Column 1 holds the tick; row 0 is 出库登记, the one module 张三 may open.
    QCOMPARE(
        editor->Xpgrid1->model()->data(editor->Xpgrid1->model()->index(0, 1), Qt::CheckStateRole).toInt(),
        int(Qt::Checked));
}

// A Chinese character counts as two bytes here: eight fill the 16, and the ninth would make 18.
// The second name, set without typing, has eight characters and one letter, 17 bytes, and so
// reaches the check made on saving.
void tst_sysuseredit::tooLongName()
{
    sysuseredit* editor = openEditor(QString());
    QVERIFY(editor);
    // Typing stops at the field's 16 bytes.
    PasswordFixture::type(editor->UserName, QStringLiteral("一二三四五六七八九"));
    QCOMPARE(editor->UserName->text(), QStringLiteral("一二三四五六七八"));

    // A name that reached the box otherwise is refused when saved, not cut.
    editor->UserName->setText(QStringLiteral("一二三四五六七八a"));
    // With a module ticked, the question about no module cannot add a second message.
    QVERIFY(tick(editor, QStringLiteral("出库登记")));
    ScriptedPresenter presenter;
    QTest::mouseClick(editor->Over1, Qt::LeftButton);
    QCOMPARE(presenter.texts(), QStringList{TooLong});
    QVERIFY(editor->isVisible());
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM SysUser")), QStringList{"2"});
}

// Makes one of several writes fail and checks that none of them remains, then saves again from the
// same window.
void tst_sysuseredit::writeFailsAsAWhole()
{
    // The trigger stops just module 6, 货品资料. 出库登记 has id 1 and passes, so the save breaks off
    // partway, with other rows possibly written already.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"),
                              QStringLiteral("BEFORE INSERT ON Permit WHEN NEW.ModelId = 6"), QStringLiteral("no")));
    sysuseredit* editor = openEditor(QString());
    QVERIFY(editor);
    PasswordFixture::type(editor->UserName, QStringLiteral("王五"));
    for (const QString& module : {QStringLiteral("出库登记"), QStringLiteral("货品资料")})
        QVERIFY(tick(editor, module));
    ScriptedPresenter presenter;
    QTest::mouseClick(editor->Over1, Qt::LeftButton);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.lastText().startsWith(DataError));
    QVERIFY(editor->isVisible());
    // The user's input must survive the failure so that it need not be entered again.
    QCOMPARE(editor->UserName->text(), QStringLiteral("王五"));
    QCOMPARE(ticked(editor), (QStringList{"出库登记", "货品资料"}));
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM SysUser")), QStringList{"2"});
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM Permit")), QStringList{"1"});
    // The counters belong to the same unit as the rows: both must be back at 2 and 1, as
    // addOperators() set them.
    QCOMPARE(ReadValue(QStringLiteral("SysUser"), QString()), QStringLiteral("2"));
    QCOMPARE(ReadValue(QStringLiteral("Permit"), QString()), QStringLiteral("1"));
    QVERIFY(!app().SysUser->hasChanges());
    // The new operator must not linger in the shared cursor either.
    QCOMPARE(app().SysUser->count(), 2);

    // Once the cause is gone, the same window saves.
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("refuse")));
    // The failed attempt must leave nothing behind that gets in the way of a second one.
    QTest::mouseClick(editor->Over1, Qt::LeftButton);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(OperatorFixture::permitted(operatorId(QStringLiteral("王五"))),
             (QStringList{"出库登记", "货品资料"}));
}

// The name is still free when the save begins and is taken during the question, so it has to be
// checked again after the Yes.
void tst_sysuseredit::nameTakenWhileAsking()
{
    sysuseredit* editor = openEditor(QString());
    QVERIFY(editor);
    PasswordFixture::type(editor->UserName, QStringLiteral("王五"));
    AskingPresenter presenter;
    // No module is ticked, so the question is sure to come, and the other instance inserts 王五 with
    // id 9 while it is up.
    presenter.whileAsking = [] {
        QVERIFY(ListScreenSupport::otherInstanceExecutes(QStringLiteral(
            "INSERT INTO SysUser (UserId, UserName, UserMemo, UserPwd) VALUES (9, '王五', '', '')")));
    };
    presenter.answer(Msg::Yes);
    QTest::mouseClick(editor->Over1, Qt::LeftButton);
    QCOMPARE(presenter.texts(), (QStringList{NoModule, Taken}));
    QVERIFY(editor->isVisible());
    // Id 9 alone shows that no second 王五 was added, and the counter at 2 that no id was used.
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT UserId FROM SysUser WHERE UserName = '王五'")),
             QStringList{"9"});
    QCOMPARE(ReadValue(QStringLiteral("SysUser"), QString()), QStringLiteral("2"));
}

// Checks the texts, the limits of the password box and the first focus, then walks through the
// controls with Tab and finally gives up an edit.
void tst_sysuseredit::window()
{
    sysuseredit* editor = openEditor(QStringLiteral("张三"));
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("操作员"));
    QCOMPARE(editor->Title->text(), QStringLiteral("操作员"));
    QCOMPARE(editor->Over1->text(), QStringLiteral("完成(&O)"));
    QCOMPARE(editor->Cancel1->text(), QStringLiteral("放弃(&C)"));
    QCOMPARE(editor->UserPwd1->accessibleName(), QStringLiteral("密　　码"));
    QCOMPARE(editor->UserPwd1->echoMode(), QLineEdit::Password);
    QCOMPARE(editor->UserPwd1->maxLength(), 50);
    QCOMPARE(editor->Xpgrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(editor->Xpgrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("功能模块"));
    QCOMPARE(editor->Xpgrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("权限"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->UserName));
    QVERIFY(ListScreenSupport::screenshot(*editor, QStringLiteral("sysuseredit")));
    // The keyboard reaches 修改密码 before the password boxes it enables.
    QStringList walk;
    // Eight steps cover each control once. At the third, i = 2, the focus is on 修改密码, and Space
    // enables the password boxes; without it Tab would pass over them, as it does with disabled
    // widgets.
    for (int i = 0; i < 8; ++i) {
        walk << QApplication::focusWidget()->objectName();
        if (i == 2)
            QTest::keyClick(editor->ChangePwd, Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walk, (QStringList{"UserName", "UserMemo", "ChangePwd", "UserPwd1", "UserPwd2", "Xpgrid1",
                                "Over1", "Cancel1"}));
    // The walk has moved the focus on and ticked 修改密码, so the next part begins again at the name.
    editor->UserName->setFocus();

    // 放弃 stores nothing.
    PasswordFixture::type(editor->UserName, QStringLiteral("改"));
    // Both a name and a module are altered, so the checks below would notice if either were
    // stored.
    QVERIFY(tick(editor, QStringLiteral("入库登记")));
    ScriptedPresenter presenter;
    QTest::keyClick(editor, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(presenter.texts(), QStringList());
    QCOMPARE(OperatorFixture::permitted(1), QStringList{"出库登记"});
    // The old name still leads to id 1, so the typed change was dropped.
    QCOMPARE(operatorId(QStringLiteral("张三")), 1);
}

QTEST_MAIN(tst_sysuseredit)
#include "tst_sysuseredit.moc"
