/*
 * Logs in through the real login window and checks the outcome, the messages, the focus and the
 * stored passwords. The window is modal, so runDriven() queues a function that types and clicks
 * once it is open, then calls runLogin(), which returns when the window is gone. What the function
 * sees is kept in the caller's variables and checked afterwards. The main case is driven by a
 * table: each row gives the stored accounts, what is typed and what must follow. Two further cases
 * measure the time of a refused login and look at the window itself.
 */
#include "ListScreenSupport.h"
#include "PasswordFixture.h"
#include "core/data/AppState.h"
#include "core/proc/PasswordHash.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/login/login.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QScopeGuard>

using namespace PasswordFixture;

// Passwords are never printed: a failed check says which case and which step, not what was typed or stored.
class tst_login : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other cases; the many rows of logIn() would be slow at the full cost of
    // a password hash.
    void initTestCase() { PasswordFixture::useCheapHashes(); }
    void logIn_data();
    void logIn();
    void unknownNameTakesAsLong();
    void window();

private:
    // "hash:pw" the hash form of pw, "older:pw" its Base64 form, "text:t" the text t as it stands.
    QString stored(const QString& form);
    // Runs the login window, handing it to `drive` once it is open; whatever drive leaves open is cancelled.
    static bool runDriven(const std::function<void(QDialog*)>& drive);

    // Hashes already made, by password, so a password used in many rows is hashed once. An entry
    // keeps the cost in force when it was made, even if the number of iterations is changed later.
    QHash<QString, QString> m_hashes;
};

// Turns the short notation of the data rows into the text to be stored as the password.
QString tst_login::stored(const QString& form)
{
    // Split at the first colon only, so a password may contain colons itself. Nothing after the
    // colon, as in `text:`, stands for the empty password.
    const qsizetype colon = form.indexOf(u':');
    const QString kind = form.left(colon), password = form.mid(colon + 1);
    if (kind == u"hash") {
        if (!m_hashes.contains(password))
            m_hashes.insert(password, hashPassword(password));
        return m_hashes.value(password);
    }
    // A kind other than hash or older falls through to the text as it stands, so a misspelt kind
    // would be stored unhashed without a complaint.
    return kind == u"older" ? olderForm(password) : password;
}

bool tst_login::runDriven(const std::function<void(QDialog*)>& drive)
{
    // Ties the timer to this call: if runLogin() returns without the timer having fired, the timer
    // dies with `call`. Otherwise `drive`, which refers to variables of the calling case, could
    // run after they are gone.
    QObject call;
    // Queued before runLogin() because that call blocks; the timer fires in the event loop of the
    // open window.
    QTimer::singleShot(0, &call, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        drive(dialog);
        // A drive that gives up early leaves the window open, and without this runLogin() would
        // never return.
        if (dialog->isVisible())
            dialog->reject();
    });
    return runLogin();
}

// The rows cover who is meant by a name, which passwords fit, the older stored forms and the ways
// to leave the window. Success gives id 0 for the administrator and the operator's own id
// otherwise; a window left without a login keeps -1 and 未登录.
void tst_login::logIn_data()
{
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QStringList>("operators"); // "name|stored form", ids 1, 2, ... in this order
    // When true the database refuses to update the accounts and the settings, so an older form
    // cannot be rewritten; the login must succeed all the same.
    QTest::addColumn<bool>("refuseUpdates");
    // Typed as it stands, blanks included. Blanks around it are ignored. The administrator is
    // found in any case of letters, even if an operator is called Admin; operators need their
    // exact case.
    QTest::addColumn<QString>("name");
    // All are typed into the same window, one after another. An empty list sends nothing, and the
    // row is then only about the ending.
    QTest::addColumn<QStringList>("attempts"); // passwords, each sent with `send`
    QTest::addColumn<QString>("send");         // click, enter, alt
    // Without effect in rows that end in a login, since the window has closed by itself; they say
    // cancel to fill the column.
    QTest::addColumn<QString>("ending");       // how a window still open is left: cancel, escape, closebox
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("userId");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus"); // after the last message
    // Stays empty where the rewriting is refused or the password is wrong: the stored text must
    // then be the same as before.
    QTest::addColumn<QString>(
        "upgraded"); // "admin", an operator id, or empty: whose older form became a hash

    const QString admin = QStringLiteral("hash:Adm1n");
    const QString adminName = QStringLiteral("admin(系统管理员)");
    const QString nobody = QStringLiteral("未登录");
    const QStringList none;
    // One message for an unknown name and for a wrong password alike. A row expecting two refusals
    // uses wrong + wrong.
    const QStringList wrong{QStringLiteral("密码错误！")};
    const QStringList noName{QStringLiteral("请输入操作员！")};
    // Hands out the address because a lambda with a deduced return type would return a copy, and
    // QTestData cannot be copied.
    auto row = [](const char* name) { return &QTest::newRow(name); };

    *row("admin") << admin << none << false << "admin" << QStringList{"Adm1n"} << "click"
                  << "cancel" << true << 0 << adminName << none << ""
                  << "";
    *row("ADMIN in capitals") << admin << none << false << "ADMIN" << QStringList{"Adm1n"} << "enter"
                              << "cancel" << true << 0 << adminName << none << ""
                              << "";
    *row("Admin, blanks around name and password")
        << admin << none << false << "  Admin " << QStringList{" Adm1n  "} << "alt"
        << "cancel" << true << 0 << adminName << none << ""
        << "";
    *row("admin: no limit on attempts")
        << admin << none << false << "admin" << QStringList{"x", "adm1n", "Adm1n"} << "click"
        << "cancel" << true << 0 << adminName << (wrong + wrong) << "UserPwd"
        << "";
    *row("admin: wrong password, then cancelled")
        << admin << none << false << "admin" << QStringList{"wrong"} << "click"
        << "cancel" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("an operator named Admin is never chosen")
        << admin << QStringList{"Admin|hash:op"} << false << "Admin" << QStringList{"op"} << "click"
        << "escape" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("operator by exact name") << admin << QStringList{"张三|hash:zs1", "李四|hash:ls1"} << false
                                   << "李四" << QStringList{"ls1"} << "click"
                                   << "cancel" << true << 2 << "李四" << none << ""
                                   << "";
    *row("operator name with blanks around")
        << admin << QStringList{"张三|hash:zs1"} << false << " 张三  " << QStringList{"zs1"} << "enter"
        << "cancel" << true << 1 << "张三" << none << ""
        << "";
    *row("stored name with trailing blanks")
        << admin << QStringList{"王五   |hash:ww"} << false << "王五" << QStringList{"ww"} << "click"
        << "cancel" << true << 1 << "王五" << none << ""
        << "";
    *row("operator names are case-sensitive")
        << admin << QStringList{"Tom|hash:t1"} << false << "tom" << QStringList{"t1"} << "click"
        << "cancel" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("the beginning of a name is not the name")
        << admin << QStringList{"张三丰|hash:x1"} << false << "张三" << QStringList{"x1"} << "click"
        << "closebox" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("unknown name: the same message")
        << admin << none << false << "nobody" << QStringList{"Adm1n"} << "click"
        << "cancel" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("two of one name: the first's password") << admin << QStringList{"赵六|hash:one", "赵六|hash:two"}
                                                  << false << "赵六" << QStringList{"one"} << "click"
                                                  << "cancel" << true << 1 << "赵六" << none << ""
                                                  << "";
    *row("two of one name: the second's password") << admin << QStringList{"赵六|hash:one", "赵六|hash:two"}
                                                   << false << "赵六" << QStringList{"two"} << "click"
                                                   << "cancel" << true << 2 << "赵六" << none << ""
                                                   << "";
    *row("two of one name: neither password") << admin << QStringList{"赵六|hash:one", "赵六|hash:two"}
                                              << false << "赵六" << QStringList{"three"} << "click"
                                              << "cancel" << false << -1 << nobody << wrong << "UserPwd"
                                              << "";
    *row("empty operator password, older form")
        << admin << QStringList{"钱七|text:"} << false << "钱七" << QStringList{""} << "enter"
        << "cancel" << true << 1 << "钱七" << none << ""
        << "1";
    *row("empty operator password, hash form")
        << admin << QStringList{"钱七|hash:"} << false << "钱七" << QStringList{"  "} << "click"
        << "cancel" << true << 1 << "钱七" << none << ""
        << "";
    *row("empty box against a password")
        << admin << QStringList{"钱七|hash:q7"} << false << "钱七" << QStringList{""} << "click"
        << "cancel" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("older form of an operator rewritten as a hash")
        << admin << QStringList{"张三|hash:zs1", "孙八|older:办公8"} << false << "孙八"
        << QStringList{"办公8"} << "click"
        << "cancel" << true << 2 << "孙八" << none << ""
        << "2";
    *row("older form of admin rewritten as a hash")
        << "older:OldAdmin" << none << false << "admin" << QStringList{"OldAdmin"} << "click"
        << "cancel" << true << 0 << adminName << none << ""
        << "admin";
    *row("older form, wrong password: nothing rewritten")
        << admin << QStringList{"孙八|older:pw8"} << false << "孙八" << QStringList{"PW8"} << "click"
        << "cancel" << false << -1 << nobody << wrong << "UserPwd"
        << "";
    *row("operator rewrite refused: still logged in")
        << admin << QStringList{"孙八|older:pw8"} << true << "孙八" << QStringList{"pw8"} << "click"
        << "cancel" << true << 1 << "孙八" << none << ""
        << "";
    *row("admin rewrite refused: still logged in")
        << "older:OldAdmin" << none << true << "admin" << QStringList{"OldAdmin"} << "click"
        << "cancel" << true << 0 << adminName << none << ""
        << "";
    *row("empty name") << admin << none << false << "" << QStringList{"Adm1n"} << "click"
                       << "cancel" << false << -1 << nobody << noName << "UserName"
                       << "";
    *row("name of blanks only") << admin << none << false << "   " << QStringList{"Adm1n"} << "enter"
                                << "cancel" << false << -1 << nobody << noName << "UserName"
                                << "";
    *row("cancelled") << admin << none << false << "admin" << none << "click"
                      << "cancel" << false << -1 << nobody << none << ""
                      << "";
    *row("left with Esc") << admin << none << false << "admin" << none << "click"
                          << "escape" << false << -1 << nobody << none << ""
                          << "";
    *row("left by the close box") << admin << none << false << "admin" << none << "click"
                                  << "closebox" << false << -1 << nobody << none << ""
                                  << "";
}

void tst_login::logIn()
{
    QFETCH(QString, admin);
    QFETCH(QStringList, operators);
    QFETCH(bool, refuseUpdates);
    QFETCH(QString, name);
    QFETCH(QStringList, attempts);
    QFETCH(QString, send);
    QFETCH(QString, ending);
    QFETCH(bool, loggedIn);
    QFETCH(int, userId);
    QFETCH(QString, userName);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, upgraded);

    // A new folder for each row, so accounts and rewritten passwords do not carry over to the next
    // one.
    TestFolder folder;
    QVERIFY(folder.open());
    QVERIFY(WriteValue(QStringLiteral("admin"), stored(admin)));
    QStringList before;
    // Ids are given from 1 in the order of the list, so index i of `before` belongs to operator i
    // + 1 in the checks at the end.
    for (int i = 0; i < operators.size(); ++i) {
        const QStringList parts = operators.at(i).split(u'|');
        before << stored(parts.at(1));
        QVERIFY(addOperator(i + 1, parts.at(0), before.last()));
    }
    const QString adminBefore = storedSetting(QStringLiteral("admin"));
    // Loads the operators just written into the table in memory; filled any earlier, it would not
    // hold them.
    QVERIFY(app().SysUser->fill());
    // Comes after the accounts are stored, so that the setup is finished before updates begin to
    // be refused.
    if (refuseUpdates) {
        QVERIFY(PasswordFixture::refuseUpdates(QStringLiteral("SysUser")));
        QVERIFY(PasswordFixture::refuseUpdates(QStringLiteral("Setting")));
    }
    // Set to the values of nobody logged in, so a refused login must leave exactly these, whatever
    // the row before has left.
    app().UserId = -1;
    app().UserName = QStringLiteral("未登录");

    ScriptedPresenter presenter;
    // Filled in by the function below and checked after the window has closed. A return inside
    // that function ends only the function, so early exits show up as results that do not match.
    bool boxesWiped = true, ended = false;
    QString focused;
    const bool result = runDriven([&](QDialog* dialog) {
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserName"));
        auto* passwordBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserPwd"));
        auto* over = dialog->findChild<QPushButton*>(QStringLiteral("Over1"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Cancel1"));
        if (!nameBox || !passwordBox || !over || !cancel)
            return;
        dialog->activateWindow();
        // Key presses and the focus can be relied on only in an active window.
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        type(nameBox, name);
        for (const QString& password : attempts) {
            // A login that succeeds too early closes the window; the remaining attempts are then
            // not typed into it, and the missing messages fail the row.
            if (!dialog->isVisible())
                return;
            type(passwordBox, password);
            if (send == u"click")
                QTest::mouseClick(over, Qt::LeftButton);
            else if (send == u"enter")
                QTest::keyClick(passwordBox, Qt::Key_Return);
            else {
                // An access key shows its button pressed for a moment before the click.
                QTest::keyClick(passwordBox, Qt::Key_O, Qt::AltModifier);
                // The emptied password box is the sign that the delayed click has been handled.
                // Looking at it straight after the key would be too soon.
                if (!QTest::qWaitFor([&] { return passwordBox->text().isEmpty(); }, 2000))
                    return;
            }
            // Refused for want of a name, the password has not been used and waits for the name.
            if (messages != QStringList{QStringLiteral("请输入操作员！")})
                boxesWiped = boxesWiped && passwordBox->text().isEmpty();
            // Overwritten after each attempt, so what remains is the focus after the last refusal.
            // After a successful login the window is hidden and nothing is noted.
            if (dialog->isVisible() && dialog->focusWidget())
                focused = dialog->focusWidget()->objectName();
        }
        // After a login there is nothing left to cancel, and `ended` stays false.
        if (!dialog->isVisible())
            return;
        // A password typed but never sent must be wiped as well when the window is left, whichever
        // way that is done.
        type(passwordBox, QStringLiteral("unsent"));
        if (ending == u"cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (ending == u"escape")
            QTest::keyClick(nameBox, Qt::Key_Escape);
        else
            dialog->close();
        ended = !dialog->isVisible();
        boxesWiped = boxesWiped && passwordBox->text().isEmpty();
    });

    QCOMPARE(result, loggedIn);
    QCOMPARE(app().UserId, userId);
    QCOMPARE(app().UserName, userName);
    QCOMPARE(presenter.texts(), messages);
    for (const ScriptedPresenter::Shown& s : presenter.shown) {
        QCOMPARE(s.title, QStringLiteral("提示"));
        QCOMPARE(s.icon, Msg::Icon::Error);
    }
    // Rows without a refusal name no focus and skip this.
    if (!focus.isEmpty())
        QCOMPARE(focused, focus);
    QVERIFY2(boxesWiped, "the password box keeps a password after use");
    // `ended` becomes true only when the window was still open and the chosen ending closed it, so
    // it must be the opposite of a login.
    QCOMPARE(ended, !loggedIn);

    // In rows where a password is rewritten the last attempt is the one that was accepted, so the
    // new hash must verify against it.
    const QString lastTyped = attempts.isEmpty() ? QString() : attempts.last();
    // Compares the stored text before and after for one account. Only the account named in
    // `upgraded` may differ, and its new text is tested by form and by verifyPassword(), because a
    // salted hash cannot be predicted.
    auto checkStored = [&](const QString& who, const QString& now, const QString& then) {
        if (who != upgraded)
            return now == then;
        return now.startsWith(QLatin1String("$pbkdf2-sha256$")) && verifyPassword(now, lastTyped);
    };
    QVERIFY2(checkStored(QStringLiteral("admin"), storedSetting(QStringLiteral("admin")), adminBefore),
             "the administrator's stored text");
    // Holds for refused updates too: the table in memory must not keep a new hash that the
    // database has not taken.
    QVERIFY(!app().SysUser->hasChanges());
    for (int i = 0; i < operators.size(); ++i) {
        const QString now = storedPassword(i + 1);
        QVERIFY2(checkStored(QString::number(i + 1), now, before.at(i)), qPrintable(QString::number(i + 1)));
        // Table and database must agree on each password. The comparison is made inside QVERIFY
        // because QCOMPARE would print both texts on a failure.
        QVERIFY(app().SysUser->text(QStringLiteral("UserPwd"),
                                    app().SysUser->find(QStringLiteral("UserId"), i + 1)) == now);
    }
}

// The time a refused login takes does not tell whether the name exists.
void tst_login::unknownNameTakesAsLong()
{
    // At the cheap cost of the other cases the times would be lost in the noise of a click.
    setPasswordIterations(200'000);
    // A guard rather than a last line, since a failed QVERIFY returns at once and would leave the
    // cases after this one at the high cost.
    const auto cheapAgain = qScopeGuard([] { PasswordFixture::useCheapHashes(); });
    TestFolder folder;
    QVERIFY(folder.open());
    // The passwords admin and secret are used in no other case. One that was would come out of
    // m_hashes with its cheap hash and make the known name look fast.
    QVERIFY(WriteValue(QStringLiteral("admin"), stored(QStringLiteral("hash:admin"))));
    QVERIFY(addOperator(1, QStringLiteral("张三"), stored(QStringLiteral("hash:secret"))));
    QVERIFY(app().SysUser->fill());
    ScriptedPresenter presenter;
    // Both start at the largest value, so the first time measured replaces it.
    qint64 known = std::numeric_limits<qint64>::max(), unknown = known;
    runDriven([&](QDialog* dialog) {
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserName"));
        auto* passwordBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserPwd"));
        auto* over = dialog->findChild<QPushButton*>(QStringLiteral("Over1"));
        // The fastest of a few tries: a busy machine only makes a try slower.
        for (int round = 0; round < 3; ++round)
            for (auto [name, fastest] :
                 {std::pair{QStringLiteral("张三"), &known}, {QStringLiteral("李四"), &unknown}}) {
                // Both boxes are filled anew for each try, as a refused login empties the password
                // box.
                nameBox->setText(name);
                passwordBox->setText(QStringLiteral("wrong"));
                QElapsedTimer clock;
                clock.start();
                // The click handles the login before it returns, and the presenter answers the
                // message, so the clock covers the whole refusal and no waiting for a person.
                over->click();
                *fastest = std::min(*fastest, clock.elapsed());
            }
    });
    // Three rounds with two names make six refusals. Checked first, because a time never measured
    // would still be the largest value, and doubling that below would overflow.
    QCOMPARE(presenter.texts().size(), 6);
    // Leaves room for noise: with 100 ms for the known name, 50 ms for the unknown one passes and
    // 49 ms fails. A name turned down without hashing a password would take far less than half.
    QVERIFY2(unknown * 2 >= known,
             qPrintable(
                 QStringLiteral("%1 ms for a known name, %2 ms for an unknown one").arg(known).arg(unknown)));
}

// Reads the look and the keyboard order of the window while it is open and compares them after it
// has closed. Nothing is sent, so nobody is logged in at the end.
void tst_login::window()
{
    TestFolder folder;
    QVERIFY(folder.open());
    QVERIFY(WriteValue(QStringLiteral("admin"), stored(QStringLiteral("hash:Adm1n"))));
    // Done before the window opens, so the pictures are in the folder by the time it is drawn.
    ListScreenSupport::copyPictures(app().folder);
    app().UserId = -1;
    ScriptedPresenter presenter;

    QString caption, mask, initialFocus;
    QStringList order, accessible, buttons;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    bool saved = false;
    // Starts far from the centre, so the check below fails if the window never opened or no screen
    // was found.
    QPoint offCentre(1000, 1000);
    runDriven([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        flags = dialog->windowFlags();
        modality = dialog->windowModality();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            offCentre = dialog->frameGeometry().center() - screen->availableGeometry().center();
        // Read before anything is typed, as typing into the boxes may move the focus.
        if (QWidget* w = dialog->focusWidget())
            initialFocus = w->objectName();
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserName"));
        auto* passwordBox = dialog->findChild<QLineEdit*>(QStringLiteral("UserPwd"));
        // The focus chain is a ring, so the walk has to stop at a count: four names are enough to
        // compare the order. Widgets that Tab does not reach are passed over.
        for (QWidget* w = nameBox; w && order.size() < 4; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
        accessible << nameBox->accessibleName() << passwordBox->accessibleName();
        for (const char* b : {"Over1", "Cancel1"})
            buttons << dialog->findChild<QPushButton*>(QLatin1String(b))->text();
        type(nameBox, QStringLiteral("admin"));
        type(passwordBox, QStringLiteral("Adm1n"));
        // displayText() gives what the box shows, not what it holds: the five characters of the
        // password must appear as five asterisks.
        mask = passwordBox->displayText();
        saved = ListScreenSupport::screenshot(*dialog, QStringLiteral("login"));
    });

    QCOMPARE(caption, QStringLiteral("登录"));
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(saved);
    // Two pixels are allowed in each direction, since halving an odd width or height rounds the
    // centre.
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2, "not centred on the screen");
    QCOMPARE(initialFocus, QStringLiteral("UserName"));
    QCOMPARE(order, (QStringList{"UserName", "UserPwd", "Over1", "Cancel1"}));
    QCOMPARE(accessible, (QStringList{"操作员", "密　码"}));
    QCOMPARE(buttons, (QStringList{"登录(&O)", "放弃(&C)"}));
    QCOMPARE(mask, QStringLiteral("*****"));
    // The right name and password were typed but never sent; runDriven() cancelled the window, so
    // the id is still the one set above.
    QCOMPARE(app().UserId, -1);
}

QTEST_MAIN(tst_login)
#include "tst_login.moc"
