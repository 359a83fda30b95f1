/*
 * Checks the password window for the administrator, whose password is kept in the setting "admin",
 * and for operators, whose password is in their SysUser row. logInAs() stores the starting
 * passwords and sets the current user directly, without a login window. openDriven() then opens
 * the modal window and runs a test's actions inside its event loop, copying what they saw into
 * local variables that are checked after the window has gone. Two tables of rows cover saving and
 * cancelling, and further tests cover a missing permission and the look of the window. Stored
 * values are compared before and after, and a second operator serves as a witness that nobody else
 * is touched.
 */
#include "ListScreenSupport.h"
#include "PasswordFixture.h"
#include "core/data/AppState.h"
#include "core/proc/PasswordHash.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/login/PasswordBox.h"
#include "ui/screens/sysuserchangepwd/sysuserchangepwd.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace PasswordFixture;

namespace {

const QString Module = QStringLiteral("sysuserchangepwd");
// logInAs() grants this module to operator 1 alone, which is what lets him open the window.
const int ModuleId = 21; // 密码修改 in Model.txt
const QString AdminSet =
    QStringLiteral("系统管理员 admin 的密码修改成功！以后每次进入软件需要输入密码。\n\n注意：如果要"
                   "使用admin登录，请在“操作员”中输入“admin”，“密码”中输入你刚才设定的密码。");
const QString AdminCleared = QStringLiteral(
    "系统管理员 admin "
    "的密码被取消，软件以后将不出现登录窗口！\n\n警告：没有登录限制，任何人都可以打开本软件！");
// Also used as a marker: change() makes extra checks on the boxes and the focus when a row expects
// this text.
const QString Differ = QStringLiteral("两次密码不同，请重新输入！");
const QString DataError = QStringLiteral("读取数据发生错误！");

} // namespace

// Passwords are never printed: a failed check says which case and which step, not what was typed or stored.
class tst_sysuserchangepwd : public QObject
{
    Q_OBJECT
private slots:
    // Must come before the first init(), which makes the hash of "old" that the whole run reuses.
    void initTestCase() { PasswordFixture::useCheapHashes(); }
    void init();
    void change_data();
    void change();
    void cancelled_data();
    void cancelled();
    void withoutPermission();
    void window();

private:
    // Logs in as the administrator (id 0) or as operator 1 "张三" who may open the window; operator 2 is a
    // bystander. Both operators and the administrator start with the password "old".
    void logInAs(int userId);
    // Opens the window from the table of screens and hands it to `drive`; whatever drive leaves open is
    // closed.
    static bool openDriven(const std::function<void(QWidget*)>& drive);

    // The folder is replaced for each row, while m_old lives as long as the test object, because
    // Qt Test runs its functions on one object.
    std::unique_ptr<TestFolder> m_folder;
    QString m_old;
};

// There is no cleanup() here: assigning a new folder releases the previous one. The hash of "old"
// is made once and kept, so that tests can compare stored text for equality; hashing again would
// cost time and, with a new salt, give a different text.
void tst_sysuserchangepwd::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    if (m_old.isEmpty())
        m_old = hashPassword(QStringLiteral("old"));
}

// Needs a freshly opened folder, because it inserts operators 1 and 2 and permit 1 with fixed ids.
void tst_sysuserchangepwd::logInAs(int userId)
{
    QVERIFY(WriteValue(QStringLiteral("admin"), m_old));
    QVERIFY(addOperator(1, QStringLiteral("张三"), m_old));
    QVERIFY(addOperator(2, QStringLiteral("李四"), m_old));
    // Operator 2 deliberately gets no such row; withoutPermission() depends on that.
    QVERIFY(
        exec(QStringLiteral("INSERT INTO Permit (PermitId, UserId, ModelId) VALUES (1, 1, ?)"), {ModuleId}));
    // The rows were written past the shared cursor, so it has to be read again before the window
    // works with it.
    QVERIFY(app().SysUser->fill());
    app().UserId = userId;
    app().UserName = userId == 0 ? QStringLiteral("admin(系统管理员)") : QStringLiteral("张三");
}

// ScreenTable::open() does not return while the modal window is up, so the actions are queued
// first and run inside that window's event loop. The result says that the command was accepted,
// not that a window appeared: for an operator without permission it is still true although `drive`
// never runs. A caller that needs to know must record it inside `drive`.
bool tst_sysuserchangepwd::openDriven(const std::function<void(QWidget*)>& drive)
{
    // Bound to this call: a window that never opens leaves no drive behind for the next one.
    QObject call;
    QTimer::singleShot(0, &call, [drive] {
        QWidget* window = QApplication::activeModalWidget();
        // Something else, or nothing, may be the active modal window when the timer fires; then
        // the actions are skipped.
        if (!qobject_cast<sysuserchangepwd*>(window))
            return;
        // Closing what is left matters, since otherwise ScreenTable::open() would never return and
        // the test would hang.
        drive(window);
        if (window->isVisible())
            window->close();
    });
    return ScreenTable::open(Module);
}

void tst_sysuserchangepwd::change_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("pwd1");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("send"); // click, enter (in the second box), alt
    QTest::addColumn<QString>(
        "fault"); // refused: updates fail; changed, deleted: the row, by another instance
    // Whether the window closes through the user's action, as opposed to being closed afterwards
    // by openDriven().
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("message"); // the beginning of the one message shown, or empty for none
    // Title and icon are compared only when a message is expected; rows without one fill in "" and
    // 0.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    // The row for a deleted operator uses a further value, "gone": the stored value is compared as
    // for "unchanged", and the shared cursor must no longer find the operator.
    QTest::addColumn<QString>("stored"); // unchanged, empty, or hash: the hash form of pwd1 as taken

    const int info = int(Msg::Icon::Information), error = int(Msg::Icon::Error);
    QTest::newRow("admin: new password") << 0 << "Neu9"
                                         << "Neu9"
                                         << "click"
                                         << "" << true << AdminSet << "提示" << info << "hash";
    // Blanks at the ends do not count: " Neu9" and "Neu9  " both become "Neu9", so they match, and
    // the hash must verify "Neu9".
    QTest::newRow("admin: blanks around") << 0 << " Neu9"
                                          << "Neu9  "
                                          << "alt"
                                          << "" << true << AdminSet << "提示" << info << "hash";
    QTest::newRow("admin: Chinese password") << 0 << "办公用品"
                                             << "办公用品"
                                             << "enter"
                                             << "" << true << AdminSet << "提示" << info << "hash";
    // For the administrator an empty password is stored as an empty setting, which turns the login
    // off. For an operator the same input is stored as a hash of the empty text, as a later row
    // checks.
    QTest::newRow("admin: empty password removes the login")
        << 0 << ""
        << ""
        << "click"
        << "" << true << AdminCleared << "提示" << info << "empty";
    QTest::newRow("admin: blanks only are empty") << 0 << "  "
                                                  << " "
                                                  << "click"
                                                  << "" << true << AdminCleared << "提示" << info << "empty";
    // After a failed write the window stays open with the old password still stored, so the user
    // can try again.
    QTest::newRow("admin: write refused")
        << 0 << "Neu9"
        << "Neu9"
        << "click"
        << "refused" << false << DataError << "发生错误" << error << "unchanged";
    QTest::newRow("the two differ") << 0 << "abc"
                                    << "abd"
                                    << "click"
                                    << "" << false << Differ << "错误" << error << "unchanged";
    // The comparison respects letter case; "abc" and "ABC" are two different passwords.
    QTest::newRow("the two differ in letter case") << 1 << "abc"
                                                   << "ABC"
                                                   << "enter"
                                                   << "" << false << Differ << "错误" << error << "unchanged";
    QTest::newRow("second box empty") << 1 << "abc"
                                      << ""
                                      << "click"
                                      << "" << false << Differ << "错误" << error << "unchanged";
    QTest::newRow("operator: new password") << 1 << "new1"
                                            << "new1"
                                            << "click"
                                            << "" << true << ""
                                            << "" << 0 << "hash";
    QTest::newRow("operator: Enter in the second box") << 1 << "密码"
                                                       << "密码"
                                                       << "enter"
                                                       << "" << true << ""
                                                       << "" << 0 << "hash";
    QTest::newRow("operator: empty password is a hash too") << 1 << ""
                                                            << ""
                                                            << "alt"
                                                            << "" << true << ""
                                                            << "" << 0 << "hash";
    // The row was altered after the shared cursor had read it. The change must still succeed and
    // replace the other instance's value with the hash of "new1".
    QTest::newRow("operator: changed meanwhile, re-read and replaced") << 1 << "new1"
                                                                       << "new1"
                                                                       << "click"
                                                                       << "changed" << true << ""
                                                                       << "" << 0 << "hash";
    QTest::newRow("operator: write refused")
        << 1 << "new1"
        << "new1"
        << "click"
        << "refused" << false << DataError << "发生错误" << error << "unchanged";
    // There is no row left to update, which must be reported as a data error and not pass as a
    // successful change.
    QTest::newRow("operator: deleted meanwhile")
        << 1 << "new1"
        << "new1"
        << "click"
        << "deleted" << false << DataError << "发生错误" << error << "gone";
}

// One procedure for all rows: store the start state, apply the fault, fill and send the window,
// then check the window, the message, the stored password, the bystanders and the shared cursor in
// turn.
void tst_sysuserchangepwd::change()
{
    QFETCH(int, userId);
    QFETCH(QString, pwd1);
    QFETCH(QString, pwd2);
    QFETCH(QString, send);
    QFETCH(QString, fault);
    QFETCH(bool, closed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, stored);

    logInAs(userId);
    // The fault has to hit the table that this user's password is written to: Setting for the
    // administrator, SysUser for an operator. It comes after logInAs() has filled the cursor, so
    // "changed" and "deleted" leave the cursor out of date.
    if (fault == u"refused")
        QVERIFY(refuseUpdates(userId == 0 ? QStringLiteral("Setting") : QStringLiteral("SysUser")));
    else if (fault == u"changed")
        QVERIFY(exec(QStringLiteral("UPDATE SysUser SET UserPwd = ? WHERE UserId = 1"),
                     {olderForm("elsewhere")}));
    else if (fault == u"deleted")
        QVERIFY(exec(QStringLiteral("DELETE FROM SysUser WHERE UserId = 1")));
    // Read after the fault, so "unchanged" means unchanged by the window and does not count what
    // the fault itself did.
    const QString before = userId == 0 ? storedSetting(QStringLiteral("admin")) : storedPassword(1);

    ScriptedPresenter presenter;
    // Filled inside the window's event loop and checked afterwards, when the widgets can no longer
    // be relied on.
    bool stillOpen = false, wiped = false;
    QString focused;
    QVERIFY(openDriven([&](QWidget* window) {
        auto* box1 = window->findChild<QLineEdit*>(QStringLiteral("pwd1"));
        auto* box2 = window->findChild<QLineEdit*>(QStringLiteral("pwd2"));
        auto* over = window->findChild<QPushButton*>(QStringLiteral("Over1"));
        if (!box1 || !box2 || !over)
            return;
        // Typing and above all the Alt shortcut need an active window; without it the keys might
        // go nowhere and the row would test nothing.
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return;
        type(box1, pwd1);
        type(box2, pwd2);
        if (send == u"click")
            QTest::mouseClick(over, Qt::LeftButton);
        else if (send == u"enter")
            QTest::keyClick(box2, Qt::Key_Return);
        else {
            // An access key shows its button pressed for a moment before the click.
            QTest::keyClick(box2, Qt::Key_O, Qt::AltModifier);
            // The shortcut's effect shows either as a closed window or as a message, so either one
            // ends the wait; after two seconds the step is given up.
            if (!QTest::qWaitFor([&] { return !window->isVisible() || !presenter.shown.isEmpty(); }, 2000))
                return;
        }
        // Taken before openDriven() closes leftovers, so it shows what the window did by itself.
        stillOpen = window->isVisible();
        wiped = box1->text().isEmpty() && box2->text().isEmpty();
        if (window->focusWidget())
            focused = window->focusWidget()->objectName();
    }));

    QCOMPARE(!stillOpen, closed);
    if (message.isEmpty()) {
        QCOMPARE(presenter.texts(), QStringList());
    } else {
        // Exactly one message is allowed. Only its beginning is compared, which leaves room for
        // error details after the fixed text.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY2(presenter.lastText().startsWith(message), qPrintable(presenter.lastText()));
        QCOMPARE(presenter.shown.last().title, title);
        QCOMPARE(int(presenter.shown.last().icon), icon);
    }
    // After a mismatch both boxes must be empty and the focus back in the first, so that the user
    // types the pair again from the start.
    if (message == Differ) {
        QVERIFY2(wiped, "the boxes keep the passwords after a refusal");
        QCOMPARE(focused, QStringLiteral("pwd1"));
    }

    const QString now = userId == 0 ? storedSetting(QStringLiteral("admin")) : storedPassword(1);
    // What the window should have used: " Neu9" gives "Neu9", and "  " gives the empty text.
    const QString taken = withoutBlanks(pwd1);
    if (stored == u"unchanged" || stored == u"gone")
        QVERIFY2(now == before, "the stored password changed");
    else if (stored == u"empty")
        QVERIFY2(now.isEmpty() && ReadValue(QStringLiteral("admin"), QString()).isEmpty(),
                 "a password is left");
    else
        QVERIFY2(now.startsWith(QLatin1String("$pbkdf2-sha256$")) && verifyPassword(now, taken) &&
                     !verifyPassword(now, QStringLiteral("old")),
                 "the new password is not stored in the hash form");
    // m_old is the very text that logInAs() stored, so plain equality shows that the bystander's
    // row was not even rewritten.
    QVERIFY2(storedPassword(2) == m_old, "another operator's password changed");
    if (userId != 0)
        QVERIFY2(storedSetting(QStringLiteral("admin")) == m_old, "the administrator's password changed");

    // Success or failure, no pending edit may stay in the cursor, which other screens share, and
    // its copy of operator 1 must match the database. For the administrator's rows this means it
    // still holds the old hash.
    QVERIFY(!app().SysUser->hasChanges());
    const int row = app().SysUser->find(QStringLiteral("UserId"), 1);
    if (stored == u"gone")
        QCOMPARE(row, -1);
    else
        QVERIFY2(app().SysUser->text(QStringLiteral("UserPwd"), row) == storedPassword(1),
                 "the shared cursor differs from the database");
}

// The ways out are spread over both kinds of user: button, shortcut, Esc and the window's close
// box.
void tst_sysuserchangepwd::cancelled_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("how");
    QTest::newRow("admin, 取消") << 0 << "cancel";
    QTest::newRow("operator, Alt+C") << 1 << "alt";
    QTest::newRow("operator, Esc") << 1 << "escape";
    QTest::newRow("admin, close box") << 0 << "closebox";
}

// Leaving must empty the boxes, show no message and store nothing.
void tst_sysuserchangepwd::cancelled()
{
    QFETCH(int, userId);
    QFETCH(QString, how);
    logInAs(userId);
    ScriptedPresenter presenter;
    bool closed = false, wiped = false;
    QVERIFY(openDriven([&](QWidget* window) {
        auto* box1 = window->findChild<QLineEdit*>(QStringLiteral("pwd1"));
        auto* box2 = window->findChild<QLineEdit*>(QStringLiteral("pwd2"));
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return;
        // Both boxes get the same valid password, so if nothing is stored, it is because of
        // cancelling and not because the two differ.
        type(box1, QStringLiteral("new1"));
        type(box2, QStringLiteral("new1"));
        if (how == u"cancel")
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Cancel1")), Qt::LeftButton);
        else if (how == u"alt") {
            QTest::keyClick(box2, Qt::Key_C, Qt::AltModifier);
            // Giving up here leaves `closed` false, which fails the check after the window is
            // gone.
            if (!QTest::qWaitFor([&] { return !window->isVisible(); }, 2000))
                return;
        } else if (how == u"escape")
            QTest::keyClick(box2, Qt::Key_Escape);
        else
            window->close();
        // Read before openDriven() closes the window itself; a key that had no effect would
        // otherwise go unnoticed.
        closed = !window->isVisible();
        wiped = box1->text().isEmpty() && box2->text().isEmpty();
    }));
    QVERIFY(closed);
    QVERIFY2(wiped, "the boxes keep the passwords after closing");
    QCOMPARE(presenter.texts(), QStringList());
    QVERIFY(storedSetting(QStringLiteral("admin")) == m_old && storedPassword(1) == m_old);
}

// Operator 2 has no Permit row for this module. The command is accepted all the same, so the proof
// is that the actions never ran and that the refusal was the only message.
void tst_sysuserchangepwd::withoutPermission()
{
    logInAs(2);
    ScriptedPresenter presenter;
    bool opened = false;
    QVERIFY(openDriven([&](QWidget*) { opened = true; }));
    QVERIFY(!opened);
    QCOMPARE(presenter.texts(), QStringList{QStringLiteral("对不起，你没有此权限！")});
}

// Gathers everything while the window is up and checks it after it has closed; the window exists
// only during openDriven().
void tst_sysuserchangepwd::window()
{
    logInAs(1);
    // Done before opening, so the pictures are in the folder when the window is built.
    ListScreenSupport::copyPictures(app().folder);
    ScriptedPresenter presenter;
    QString caption, mask, initialFocus;
    QStringList order, accessible, buttons;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    bool saved = false;
    bool labelsWhole = false;
    QVERIFY(openDriven([&](QWidget* window) {
        caption = window->windowTitle();
        flags = window->windowFlags();
        modality = window->windowModality();
        if (QWidget* w = window->focusWidget())
            initialFocus = w->objectName();
        auto* box1 = window->findChild<QLineEdit*>(QStringLiteral("pwd1"));
        auto* box2 = window->findChild<QLineEdit*>(QStringLiteral("pwd2"));
        // The focus chain is a ring that also holds widgets the Tab key skips. The filter leaves
        // those out, and the limit of four ends the walk before it goes round again.
        for (QWidget* w = box1; w && order.size() < 4; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
        accessible << box1->accessibleName() << box2->accessibleName();
        for (const char* b : {"Over1", "Cancel1"})
            buttons << window->findChild<QPushButton*>(QLatin1String(b))->text();
        // A label narrower than its size hint would cut its text off; one such label makes the
        // result false.
        labelsWhole = true;
        for (QLabel* label : window->findChildren<QLabel*>())
            labelsWhole = labelsWhole && label->width() >= label->sizeHint().width();
        // Different lengths show each box on its own: four and three characters must appear as
        // "****|***".
        type(box1, QStringLiteral("new1"));
        type(box2, QStringLiteral("new"));
        mask = box1->displayText() + QLatin1Char('|') + box2->displayText();
        saved = ListScreenSupport::screenshot(*window, QStringLiteral("sysuserchangepwd"));
    }));
    QCOMPARE(caption, QStringLiteral("密码修改"));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(saved);
    QCOMPARE(initialFocus, QStringLiteral("pwd1"));
    QCOMPARE(order, (QStringList{"pwd1", "pwd2", "Over1", "Cancel1"}));
    QCOMPARE(accessible, (QStringList{"请输入您的新密码", "再次确认"}));
    QCOMPARE(buttons, (QStringList{"确认(&O)", "取消(&C)"}));
    QVERIFY(labelsWhole);
    QCOMPARE(mask, QStringLiteral("****|***"));
    // Typing and then closing without 确认 must leave the stored hash as it was.
    QVERIFY(storedPassword(1) == m_old);
}

QTEST_MAIN(tst_sysuserchangepwd)
#include "tst_sysuserchangepwd.moc"
