/*
 * Drives the operator list as a user would and checks the outcome in three places: the database,
 * the shared app().SysUser cursor and the grid. Each test gets a fresh Program from init(), and
 * openList() then makes the administrator current and hands out the list window. One test carries
 * an operator from the editor through login to the modules that open or are refused. The deletion
 * test runs a single procedure over a table of disturbances, and the last test checks the window's
 * texts and how it closes.
 */
#include "PasswordFixture.h"
#include "CustFixture.h"
#include "OperatorFixture.h"

#include "core/data/SettingsStore.h"
#include "core/proc/PasswordHash.h"
#include "support/RefusedWrite.h"
#include "ui/classlib/add.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/sysuser/sysuser.h"

#include <QLabel>
#include <QTest>

using namespace OperatorFixture;
using CustFixture::onModal;
using ListScreenSupport::AskingPresenter;
using ListScreenSupport::Program;
using ListScreenSupport::stored;

namespace {

// Texts are compared by their beginning in deletion(), so a message may carry further details
// after these words.
const QString Ask = QStringLiteral("你确定要删除此操作员吗？");
const QString InUse = QStringLiteral("此操作员已经进行业务处理，无法被删除！");
const QString Refused = QStringLiteral("对不起，你没有此权限！");
const QString DataError = QStringLiteral("读取数据发生错误！");

} // namespace

class tst_sysuser : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first init(), so the password hashes made in the tests below use the
    // cheap setting; a password hash at full cost would slow each row.
    void initTestCase() { PasswordFixture::useCheapHashes(); }
    void init();
    void cleanup();
    void permissionsFollowTheEditor();
    void deletion_data();
    void deletion();
    void window();

private:
    // The list opened from the desktop's table of screens, as the administrator.
    sysuser* openList();
    // Opens a module's window by its command: whether it opened (it is closed again) and what was shown.
    static bool opens(const QString& command, const QString& caption, QStringList* messages);

    std::unique_ptr<Program> m_program;
};

// Runs before each data row as well as each test, so a row that renames a table or adds a trigger
// works on a Program of its own.
void tst_sysuser::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
}

void tst_sysuser::cleanup()
{
    // Windows have to go while the Program they work on still exists. The event round after the
    // loop handles what closing them has queued before m_program is released.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<xpform*>(w))
            w->close();
    QApplication::processEvents();
    m_program.reset();
}

// Returns null when the command is not accepted, the window cannot be found by its caption, or it
// does not become active in time. Callers must check the result. Activation matters because the
// tests send Alt shortcuts, which Qt delivers to the active window.
sysuser* tst_sysuser::openList()
{
    app().UserId = 0;
    if (!ScreenTable::open(QStringLiteral("sysuser")))
        return nullptr;
    auto* list = qobject_cast<sysuser*>(xpform::openWindow(QStringLiteral("操作员管理")));
    return list && QTest::qWaitForWindowActive(list) ? list : nullptr;
}

// Success is judged by looking for a window with the caption, not by what ScreenTable::open()
// returns. The local presenter catches just the messages of this one attempt, and *messages is
// overwritten, so a caller can reuse one list.
bool tst_sysuser::opens(const QString& command, const QString& caption, QStringList* messages)
{
    ScriptedPresenter presenter;
    ScreenTable::open(command);
    *messages = presenter.texts();
    QWidget* w = xpform::openWindow(caption);
    if (w)
        w->close();
    QApplication::processEvents();
    return w != nullptr;
}

// Follows one operator through two rounds of editing and login. Each round opens a granted module,
// which must show no message, and tries one without permission, which must show exactly the
// refusal.
void tst_sysuser::permissionsFollowTheEditor()
{
    sysuser* list = openList();
    QVERIFY(list);
    bool edited = false;
    // The handler is set up before the click on 添加, since the editor is modal and the click
    // returns only after it is finished. The flag `edited` proves that the handler really ran.
    onModal<sysuseredit>(
        [](sysuseredit* editor) {
            PasswordFixture::type(editor->UserName, QStringLiteral("王五"));
            PasswordFixture::type(editor->UserPwd1, QStringLiteral("p1"));
            PasswordFixture::type(editor->UserPwd2, QStringLiteral("p1"));
            QVERIFY(tick(editor, QStringLiteral("货品类别")));
            QVERIFY(tick(editor, QStringLiteral("库存变动类型")));
            QTest::mouseClick(editor->Over1, Qt::LeftButton);
        },
        &edited);
    QTest::mouseClick(list->Add1, Qt::LeftButton);
    QVERIFY(edited);
    const int id = operatorId(QStringLiteral("王五"));
    QVERIFY(id > 0);
    QCOMPARE(list->Xpgrid1->cellText(0, 0), QStringLiteral("王五"));

    // Logging in makes 王五 the current user, so the openings below are judged by his permissions;
    // the second round has to set UserId back to 0 before it can edit him.
    QVERIFY(logIn(QStringLiteral("王五"), QStringLiteral("p1")));
    QCOMPARE(app().UserId, id);
    QStringList messages;
    QVERIFY(opens(QStringLiteral("goodstype"), QStringLiteral("货品类别"), &messages));
    QCOMPARE(messages, QStringList());
    QVERIFY(opens(QStringLiteral("transtype"), QStringLiteral("库存变动类型"), &messages));
    QVERIFY(!opens(QStringLiteral("goods"), QStringLiteral("货品资料"), &messages));
    QCOMPARE(messages, QStringList{Refused});

    // The administrator takes 货品类别 away and grants 货品资料; the password stays as it was.
    app().UserId = 0;
    // Puts the shared cursor on 王五 before 修改 is clicked.
    QVERIFY(app().SysUser->locate(QStringLiteral("UserId"), id));
    onModal<sysuseredit>(
        [](sysuseredit* editor) {
            // tick() clicks the cell and so flips it: 货品类别 was set and becomes clear, 货品资料 was
            // clear and becomes set, and the untouched 库存变动类型 stays.
            QCOMPARE(ticked(editor), (QStringList{"货品类别", "库存变动类型"}));
            QVERIFY(tick(editor, QStringLiteral("货品类别")));
            QVERIFY(tick(editor, QStringLiteral("货品资料")));
            QTest::keyClick(editor, Qt::Key_O, Qt::AltModifier);
            // Alt+O presses the button visibly and clicks it a moment later, hence the wait.
            QTRY_VERIFY(!editor->isVisible());
        },
        &edited);
    QTest::mouseClick(list->Edit1, Qt::LeftButton);
    QVERIFY(edited);
    QCOMPARE(permitted(id), (QStringList{"货品资料", "库存变动类型"}));

    // The old password "p1" must still work, which shows that an edit without new passwords left
    // it alone.
    QVERIFY(logIn(QStringLiteral("王五"), QStringLiteral("p1")));
    QVERIFY(opens(QStringLiteral("goods"), QStringLiteral("货品资料"), &messages));
    QCOMPARE(messages, QStringList());
    QVERIFY(!opens(QStringLiteral("goodstype"), QStringLiteral("货品类别"), &messages));
    QCOMPARE(messages, QStringList{Refused});
}

void tst_sysuser::deletion_data()
{
    // Names the disturbance that deletion() arranges; an empty string means none.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("free: deleted with its permissions") << "" << QStringList{Ask} << true;
    QTest::newRow("answered No") << "no" << QStringList{Ask} << false;
    QTest::newRow("a document names it") << "document" << QStringList{InUse} << false;
    // The check for documents passes at first, so the question appears; the document arrives
    // before the Yes is given, and a second check must then refuse. Expected are therefore two
    // messages, Ask and InUse.
    QTest::newRow("a document made while asking")
        << "document while asking" << QStringList{Ask, InUse} << false;
    // Here the check itself cannot run, so the question must not be asked at all: one message, no
    // Ask.
    QTest::newRow("the check fails") << "no document table" << QStringList{DataError} << false;
    // The failure comes after the Yes, while permissions are being removed, and the operator must
    // survive together with both of his permissions.
    QTest::newRow("the permissions cannot go") << "refuse Permit" << QStringList{Ask, DataError} << false;
}

void tst_sysuser::deletion()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    const QString old = hashPassword(QStringLiteral("old"));
    QVERIFY(PasswordFixture::addOperator(1, QStringLiteral("张三"), old));
    QVERIFY(PasswordFixture::addOperator(2, QStringLiteral("李四"), old));
    // Operator 1 gets modules 1 and 6, read back below as 出库登记 and 货品资料; operator 2 gets module 1
    // and must keep it in every row.
    QVERIFY(PasswordFixture::exec(QStringLiteral(
        "INSERT INTO Permit (PermitId, UserId, ModelId) VALUES (1, 1, 1), (2, 1, 6), (3, 2, 1)")));
    const QString document = QStringLiteral(
        "INSERT INTO Trans (TransId, TransTypeId, CustId, TransCode, UserId) VALUES (9001, -1, -1, 'CK', 1)");
    if (meanwhile == u"document")
        QVERIFY(PasswordFixture::exec(document));
    sysuser* list = openList();
    QVERIFY(list);
    QVERIFY(app().SysUser->locate(QStringLiteral("UserId"), 1));
    // Both faults are put in place after the list has opened, so they strike the deletion and not
    // the opening.
    if (meanwhile == u"no document table")
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Trans RENAME TO Gone")) > 0);
    if (meanwhile == u"refuse Permit")
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"),
                                  QStringLiteral("BEFORE DELETE ON Permit"), QStringLiteral("no")));

    AskingPresenter presenter;
    // The callback runs while the question is up, and the insert goes through another instance, so
    // this program learns of the document only by asking the database again.
    if (meanwhile == u"document while asking")
        presenter.whileAsking = [&] { QVERIFY(ListScreenSupport::otherInstanceExecutes(document)); };
    presenter.answer(meanwhile == u"no" ? Msg::No : Msg::Yes);
    list->Xpgrid1->setFocus();
    QTest::keyClick(list, Qt::Key_D, Qt::AltModifier);
    // Alt+D acts with a short delay, so wait for the expected number of messages before looking at
    // their content.
    QTRY_COMPARE(presenter.texts().size(), messages.size());
    if (meanwhile == u"no document table")
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Gone RENAME TO Trans")) > 0);

    for (qsizetype i = 0; i < messages.size(); ++i) {
        QVERIFY2(presenter.texts()[i].startsWith(messages[i]), qPrintable(presenter.texts()[i]));
        QCOMPARE(presenter.shown[i].icon, messages[i] == Ask ? Msg::Icon::Question : Msg::Icon::Error);
        // The question is titled 提示, a database failure 发生错误, and a refusal such as InUse 错误.
        QCOMPARE(presenter.shown[i].title, messages[i] == Ask         ? QStringLiteral("提示")
                                           : messages[i] == DataError ? QStringLiteral("发生错误")
                                                                      : QStringLiteral("错误"));
    }
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM SysUser WHERE UserId = 1")),
             QStringList{deleted ? "0" : "1"});
    QCOMPARE(permitted(1), deleted ? QStringList() : (QStringList{"出库登记", "货品资料"}));
    QCOMPARE(permitted(2), QStringList{"出库登记"});
    // find() gives a negative row when nothing matches. The shared cursor has to agree with the
    // database, and it must hold no half-made deletion that a later save could pick up.
    QCOMPARE(app().SysUser->find(QStringLiteral("UserId"), 1) >= 0, !deleted);
    QVERIFY(!app().SysUser->hasChanges());
    QCOMPARE(list->Xpgrid1->model()->rowCount(), deleted ? 1 : 2);
}

void tst_sysuser::window()
{
    QVERIFY(PasswordFixture::addOperator(1, QStringLiteral("张三"), hashPassword(QStringLiteral("old"))));
    QVERIFY(
        PasswordFixture::exec(QStringLiteral("UPDATE SysUser SET UserMemo = '仓库管理员' WHERE UserId = 1")));
    QVERIFY(PasswordFixture::addOperator(2, QStringLiteral("李四"), hashPassword(QStringLiteral("old"))));
    sysuser* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("操作员管理"));
    QCOMPARE(list->Title->text(), QStringLiteral("操作员管理"));
    QCOMPARE(list->isModal(), false);
    QStringList captions;
    // The four buttons are of different classes; the casts give the initializer list a single
    // element type.
    for (QPushButton* b : {static_cast<QPushButton*>(list->Add1), static_cast<QPushButton*>(list->Edit1),
                           static_cast<QPushButton*>(list->Delete1), static_cast<QPushButton*>(list->Exit1)})
        captions << b->text();
    QCOMPARE(captions, (QStringList{"添加(&A)", "修改(&E)", "删除(&D)", "退出(&X)"}));
    QCOMPARE(list->Xpgrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("操作员"));
    QCOMPARE(list->Xpgrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("备注"));
    QCOMPARE(list->Xpgrid1->cellText(0, 1), QStringLiteral("仓库管理员"));
    QStringList notes;
    for (const QLabel* l : list->findChildren<QLabel*>())
        notes << l->text();
    QVERIFY(
        notes.contains(QStringLiteral("删除操作员，相关权限也被删除。已经进行业务操作的操作员，不能被删除")));
    QVERIFY(ListScreenSupport::screenshot(*list, QStringLiteral("sysuser")));
    QTest::keyClick(list, Qt::Key_X, Qt::AltModifier);
    // Looking up the caption finds nothing once the window has closed.
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("操作员管理")));
}

QTEST_MAIN(tst_sysuser)
#include "tst_sysuser.moc"
