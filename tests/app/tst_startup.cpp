/*
 * Runs the start-up in temporary program folders and checks its order of steps, its messages and
 * its outcome. A test fills a folder, hands it to a Startup, listens to the steps it announces
 * and, after run() returns, compares the windows, the shown messages and the global app() state
 * with what is expected. A login callback and a presenter stand in for the user, so no test waits
 * for input. The splash is also tested alone, without a Startup. Because app() and the error
 * window belong to the whole process, what one test leaves there is seen by the next.
 */
#include "ui/screens/desktop/Desktop.h"
#include "core/data/AppState.h"
#include "core/data/ProgramEnd.h"
#include "core/data/SettingsStore.h"
#include "core/data/SysErr.h"
#include "app/startup/Startup.h"
#include "ui/screens/beginview/beginview.h"
#include "ui/screens/shutdown/shutdown.h"
#include "support/TestServer.h"
#include "support/ProtectedFile.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// Qt Test runs the private slots in the order they are declared, so the place of closeRequests at
// the end of the list is what makes it run last. A new test belongs above it.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void splashFade();
    void order();
    void failures_data();
    void failures();
    void settingsDefaults();
    void readOnlyUserIsToldOnce();
    void login_data();
    void login();
    // Last: ending at once cannot be undone within one process.
    void closeRequests();

private:
    static void copyPictures(const QString& folder);
    static QByteArray digest(const QString& path);
    // Clicks the exit dialog's button when the dialog appears, for as long as the returned watch lives.
    static std::unique_ptr<QTimer> answerExitDialog(const char* button);
};

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform keeps no window opacity and says so at every step of the fade.
void withoutOpacityWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The whole text is compared, so a differently worded warning is passed on like every other
    // message.
    if (message != QLatin1String("This plugin does not support setting window opacity"))
        defaultHandler(type, context, message);
}
} // namespace

void tst_Startup::initTestCase()
{
    // The handler replaced here is kept, since the filter hands it everything it does not drop.
    defaultHandler = qInstallMessageHandler(withoutOpacityWarnings);
}

void tst_Startup::splashFade()
{
    // No Startup runs here, so the pictures are copied and app().folder is set by hand before the
    // splash is constructed.
    TestFolder folder(TestFolder::Content::Empty);
    copyPictures(folder.path());
    app().folder = folder.path();
    // The test never deletes the splash. The QPointer turns null when the splash is destroyed,
    // which is what the wait at the end looks for.
    QPointer<beginview> splash = new beginview;
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash->windowType(), Qt::SplashScreen);
    QVERIFY(!splash->windowIcon().isNull());
    QVERIFY(splash->Timer2()->isActive());
    QVERIFY(!splash->Timer1()->isActive());
    // At 25 ms a tick, the 41 ticks of the fade take about 1025 ms, well inside the 3000 ms
    // allowed below.
    QCOMPARE(splash->Timer1()->interval(), 25);

    QElapsedTimer waited;
    waited.start();
    splash->showAndWait();
    QVERIFY(waited.elapsed() >= 500);
    QVERIFY(!splash->Timer2()->isActive());
    QVERIFY(splash->layered());
    QCOMPARE(splash->size(), QSize(480, 300));
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(QDir().mkpath(dir) && splash->grab().save(QDir(dir).filePath(QStringLiteral("splash.png"))));

    // The opacity falls 200, 195, ..., 5 over 40 ticks; the 41st closes the splash, which goes.
    QList<int> seen;
    connect(splash->Timer1(), &QTimer::timeout, this, [&] {
        // Opacity is a fraction of 1, so it is scaled back to 0 to 255 and rounded: 200 / 255 is
        // about 0.784 and gives 200 again. The visibility check leaves out the tick that closes
        // the splash, so 41 ticks yield 40 values.
        if (splash && splash->isVisible())
            seen << qRound(splash->windowOpacity() * 255);
    });
    splash->startFade();
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 3000);
    QList<int> expected;
    for (int n = 200; n > 0; n -= 5)
        expected << n;
    QCOMPARE(seen, expected);
}

// Runs after every test function and every data row, also when a failed check has returned early.
// The main window belongs to a Startup local to the test, so the process-wide error window must
// not keep referring to it.
void tst_Startup::cleanup()
{
    SetSysErrWindow({});
}

// Must run before a test damages the folder, or a picture just removed would be put back.
// QFile::copy does not overwrite a file that exists, and its result is not checked here; a picture
// that failed to copy shows up as a failing start-up.
void tst_Startup::copyPictures(const QString& folder)
{
    const QDir source(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    QDir(folder).mkpath(QStringLiteral("images"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), folder + QStringLiteral("/images/") + name);
}

// Gives an empty array for a file that cannot be opened, but 32 bytes for a file of zero bytes.
// failures relies on this to tell a missing database from an empty one.
QByteArray tst_Startup::digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A click written after main->close() would come too late, as close() returns only once the dialog
// is answered. The timer instead ticks in the event loop that runs while the dialog is up. The
// caller must keep the returned pointer: destroying it ends the polling.
std::unique_ptr<QTimer> tst_Startup::answerExitDialog(const char* button)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), name = QString::fromLatin1(button)] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<shutdown*>(w) && w->isVisible()) {
                // Stopped before the click, so that a further tick cannot click again. One watch
                // therefore answers one dialog, and each further question needs a new one.
                timer->stop();
                w->findChild<QPushButton*>(name)->click();
                return;
            }
    });
    poll->start();
    return poll;
}

void tst_Startup::order()
{
    TestFolder folder(TestFolder::Content::Demo);
    copyPictures(folder.path());
    // Declared before the Startup and so destroyed after it; the same order holds in the other
    // tests.
    ScriptedPresenter presenter;
    Startup startup(folder.path());
    bool loginAsked = false;
    // The assignment is also the returned value, so a login that was asked for would succeed; the
    // check on loginAsked below is what reveals it.
    startup.setLogin([&] { return loginAsked = true; });

    QStringList steps;
    QElapsedTimer clock;
    qint64 splashStarted = 0, splashEnded = 0;
    bool hiddenBeforeShow = true, splashUp = false;
    // Connected before run(), which announces the steps while it is working.
    connect(&startup, &Startup::stepStarted, this, [&](const QString& step) {
        steps << step;
        if (step == QLatin1String("splash"))
            splashStarted = clock.elapsed();
        // The step after the splash, so its beginning marks the end of the splash's wait.
        if (step == QLatin1String("caption")) {
            splashEnded = clock.elapsed();
            splashUp = startup.splash() && startup.splash()->isVisible();
        }
        // A step is announced as it starts, so the window must still be hidden when "show" is
        // announced. Only "closeRequests" comes after it and is left out. The flag is only ever
        // ANDed, so one early appearance keeps it false.
        if (step != QLatin1String("closeRequests"))
            hiddenBeforeShow = hiddenBeforeShow && !startup.mainWindow()->isVisible();
    });
    clock.start();
    QCOMPARE(startup.run(), Startup::Outcome::Running);

    QCOMPARE(steps, QStringList({"workingFolder", "installation", "dataFolder", "help", "splash", "caption", "PreSettings",
                                 "OpenData", "ScreenSettings", "login", "desktop", "show", "closeRequests"}));
    // Two readings in whole milliseconds are subtracted, so the difference can fall slightly below
    // the real wait; 490 leaves room for that.
    QVERIFY2(splashEnded - splashStarted >= 490, "the start-up waits for the splash's 500 ms");
    QVERIFY(splashUp);
    QVERIFY(hiddenBeforeShow);
    QVERIFY(!loginAsked);
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(QDir::current().absolutePath(), QDir(folder.path()).absolutePath());

    QMainWindow* main = startup.mainWindow();
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Vemora办公用品管理软件 V1.23"));
    QVERIFY(!main->windowIcon().isNull());
    QCOMPARE(main->minimumSize(), QSize(750, 500));
    QVERIFY(main->windowState() & Qt::WindowMaximized);
    QCOMPARE(main->centralWidget(), startup.desktop());
    QCOMPARE(main->findChild<Desktop*>(QStringLiteral("screen"), Qt::FindDirectChildrenOnly), startup.desktop());
    QCOMPARE(startup.desktop()->size(), main->size());
    QVERIFY(SysErrInstalled());
    // run() returns while the fade is still under way; it needs the event loop, which the wait at
    // the end of this test keeps turning.
    QVERIFY(startup.splash()->Timer1()->isActive());
    QCOMPARE(app().UserId, 0);
    QCOMPARE(app().UserName, QStringLiteral("admin(系统管理员)"));
    QVERIFY(app().Goods->count() > 0);

    // The splash fades out and goes.
    QPointer<beginview> splash = startup.splash();
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 3000);
}

void tst_Startup::failures_data()
{
    // A verb and a file name relative to the folder, parted by one space: rm, garble, empty,
    // foreign or protect. Neither part may contain a space itself, since failures splits there.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason"); // in the lines after the message: what is wrong, and what to do
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("outcome");
    const QString reinstall = QStringLiteral("系统发生错误，请重新安装软件！");
    const QString noData = QStringLiteral("打开数据失败！");
    const int r = int(Startup::Outcome::Reinstall), d = int(Startup::Outcome::NoData);
    // An empty reason means that the message must stand alone on a single line.
    QTest::newRow("splash picture missing") << "rm images/startup.png" << reinstall << "" << "错误" << r;
    QTest::newRow("icon unreadable") << "garble images/logo.ico" << reinstall << "" << "错误" << r;
    QTest::newRow("background missing") << "rm images/green.jpg" << reinstall << "" << "错误" << r;
    QTest::newRow("module table missing") << "rm Model.txt" << reinstall << "" << "错误" << r;
    QTest::newRow("module table garbled") << "garble Model.txt" << reinstall << "" << "错误" << r;
    QTest::newRow("module table empty") << "empty Model.txt" << reinstall << "" << "错误" << r;
    QTest::newRow("template table missing") << "rm ReportList.txt" << reinstall << "" << "错误" << r;
    QTest::newRow("database missing") << "rm Data.sdb" << noData << "找不到数据文件" << "发生错误" << d;
    QTest::newRow("database damaged") << "garble Data.sdb" << noData << "文件已损坏" << "发生错误" << d;
    QTest::newRow("another program's database") << "foreign Data.sdb" << noData << "不是本程序的数据库"
                                                << "发生错误" << d;
    QTest::newRow("database read-only") << "protect Data.sdb" << noData << "是只读的" << "发生错误" << d;
    QTest::newRow("database of zero bytes") << "empty Data.sdb" << noData << "不是本程序的数据库" << "发生错误" << d;
}

void tst_Startup::failures()
{
    SQLITE_ONLY("the damage is done to the Data.sdb file");
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QFETCH(QString, title);
    QFETCH(int, outcome);
    TestFolder folder(TestFolder::Content::Demo);
    copyPictures(folder.path());
    const QStringList what = damage.split(QLatin1Char(' '));
    const QString file = folder.file(what.at(1));
    // Declared outside the branch so that the protection lasts through the start-up, and after the
    // folder so that it is released before the folder goes.
    std::unique_ptr<ProtectedFile> readOnly;
    if (what.at(0) == QLatin1String("protect")) {
        readOnly = std::make_unique<ProtectedFile>(file);
        // Some users, such as root, can write a file in spite of its permissions; the case cannot
        // be set up for them.
        if (!readOnly->isProtected())
            QSKIP("this user can write any file");
    } else if (what.at(0) == QLatin1String("foreign")) {
        // Builds a sound SQLite file with an unrelated table, so that opening it succeeds and only
        // its content can give it away.
        QVERIFY(QFile::remove(file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Notes (Text TEXT)")));
        db.close();
        // The last handle must be let go before removeDatabase, or Qt warns that the connection is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else {
        // Shared by rm, garble and empty. Checking the removal also catches a row that names a
        // file the folder does not have.
        QVERIFY(QFile::remove(file));
    }
    if (what.at(0) == QLatin1String("garble") || what.at(0) == QLatin1String("empty")) {
        // Opening for writing creates the file anew with zero bytes, which is all that "empty"
        // needs; "garble" adds 50 lines of 30 bytes, 1500 in all. The file is closed at the end of
        // this block, before the digest is taken.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (what.at(0) == QLatin1String("garble"))
            f.write(QByteArray("this is not what it should be\n").repeated(50));
    }
    // Taken after the damage and before the start-up, so the later comparison shows what the
    // start-up itself changed. In the rows that damage another file it covers the intact database.
    const QByteArray database = digest(folder.databasePath());

    ScriptedPresenter presenter;
    Startup startup(folder.path());
    bool loginAsked = false;
    startup.setLogin([&] { return loginAsked = true; });
    QStringList steps;
    connect(&startup, &Startup::stepStarted, this, [&](const QString& s) { steps << s; });
    QCOMPARE(int(startup.run()), outcome);
    QCOMPARE(Startup::exitCode(Startup::Outcome(outcome)), 1);

    QCOMPARE(presenter.shown.size(), 1);
    const QStringList lines = presenter.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), message);
    // With a reason, at least three lines are needed and the second must contain it: for the
    // missing database, 打开数据失败！, then a line with 找不到数据文件, then at least one more.
    QVERIFY2(reason.isEmpty() ? lines.size() == 1 : lines.size() >= 3 && lines.at(1).contains(reason),
             qPrintable(presenter.lastText()));
    QCOMPARE(presenter.shown.first().title, title);
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
    QVERIFY(!startup.mainWindow()->isVisible());
    QVERIFY(!startup.desktop());
    QVERIFY(!loginAsked);
    // ScreenSettings is the step straight after OpenData, so its absence shows that the run
    // stopped at the data or earlier.
    QVERIFY(!steps.contains(QStringLiteral("ScreenSettings")));
    QVERIFY(!SysErrInstalled());
    // A missing database is not created, a damaged or empty one not touched.
    QCOMPARE(digest(folder.databasePath()), database);
    QCOMPARE(QFile::exists(folder.databasePath()), !database.isEmpty());
}

void tst_Startup::settingsDefaults()
{
    TestFolder folder(TestFolder::Content::Empty);
    copyPictures(folder.path());
    ScriptedPresenter presenter;
    Startup startup(folder.path());
    QCOMPARE(startup.run(), Startup::Outcome::Running);

    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral("SELECT SettingId, SettingValue FROM Setting")));
    QMap<QString, QString> stored;
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());
    const QString backupDir = QStringLiteral("sysbak") + QDir::separator();
    // The maps are compared whole, so a setting added to, dropped from or changed in the defaults
    // has to be changed here too.
    const QMap<QString, QString> expected = {
        {"AmountDec", "0"},    {"PriceDec", "2"},     {"Exact", "模糊匹配"},    {"ShutDownType", "是"},
        {"AutoBackup", ".T."}, {"BackupTimes", "30"}, {"BackupDir", backupDir}, {"admin", ""}};
    QCOMPARE(stored, expected);
    QCOMPARE(app().UserId, 0);
    QVERIFY(presenter.shown.isEmpty());
}

// A database user who may only read the shared data learns it at start, once, and the program runs.
void tst_Startup::readOnlyUserIsToldOnce()
{
    if (!TestServer::active())
        QSKIP("a server's database user only");
    TestFolder folder(TestFolder::Content::Demo);
    copyPictures(folder.path());
    QString error;
    const auto user = TestServer::createReader(*folder.server(), &error);
    QVERIFY2(user, qPrintable(error));
    // Must precede the Startup, whose run is to open the data as the user who may only read.
    QVERIFY(folder.connectAs(*user));
    ScriptedPresenter presenter;
    Startup startup(folder.path());
    QCOMPARE(startup.run(), Startup::Outcome::Running);
    // Comparing the whole list proves that the message came exactly once. The single arg() fills
    // both places marked %1.
    QCOMPARE(presenter.texts(),
             QStringList{QStringLiteral("数据库用户 %1 只能查看数据，不能保存、删除或修改任何数据。\n"
                                        "要修改数据，请数据库管理员给它修改数据的权限（vemora-setup --grant-to %1）。")
                             .arg(*user)});
    QCOMPARE(presenter.shown[0].icon, Msg::Icon::Information);
}

void tst_Startup::login_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("loggedInAs"); // -1: the login is cancelled
    QTest::addColumn<int>("outcome");
    // Here the login callback must not be called at all, so -1 is not a cancelled login but an
    // unused value.
    QTest::newRow("administrator without password") << false << -1 << int(Startup::Outcome::Running);
    QTest::newRow("login cancelled") << true << -1 << int(Startup::Outcome::NoLogin);
    QTest::newRow("operator logs in") << true << 7 << int(Startup::Outcome::Running);
    QTest::newRow("administrator logs in") << true << 0 << int(Startup::Outcome::Running);
}

void tst_Startup::login()
{
    QFETCH(bool, password);
    QFETCH(int, loggedInAs);
    QFETCH(int, outcome);
    TestFolder folder(TestFolder::Content::Demo);
    copyPictures(folder.path());
    if (password) {
        // The value is written through a connection of the test's own, closed again before the
        // Startup opens the folder itself.
        QVERIFY(folder.open());
        // Nothing typed is checked against this value, as the callback below takes the place of
        // the login window; that it is stored is what makes the start-up ask.
        QVERIFY(WriteValue(QStringLiteral("admin"),
                           QStringLiteral("$pbkdf2-sha256$1000$c2FsdHNhbHRzYWx0c2FsdA==$AAAA")));
        app().close();
    }
    ScriptedPresenter presenter;
    Startup startup(folder.path());
    int asked = 0;
    // No row expects 99, so a callback that never ran cannot pass for one that saw -1.
    int userIdSeen = 99;
    // Records the user before changing it: at the moment of asking nobody is logged in, which is
    // -1. A cancelled login returns before touching app().
    startup.setLogin([&] {
        ++asked;
        userIdSeen = app().UserId;
        if (loggedInAs < 0)
            return false;
        app().UserId = loggedInAs;
        app().UserName = QStringLiteral("张三");
        return true;
    });
    QCOMPARE(int(startup.run()), outcome);
    QCOMPARE(asked, password ? 1 : 0);
    if (password)
        QCOMPARE(userIdSeen, -1);
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(startup.mainWindow()->isVisible(), outcome == int(Startup::Outcome::Running));
    if (outcome == int(Startup::Outcome::NoLogin)) {
        // Cancelling the login is a normal end with status 0, unlike the failed start-ups, which
        // end with 1.
        QCOMPARE(Startup::exitCode(Startup::Outcome::NoLogin), 0);
        QVERIFY(!startup.desktop());
        QCOMPARE(app().UserId, -1);
    } else {
        // Without a password the administrator, user 0, is in at once, whatever the row's
        // loggedInAs says.
        QCOMPARE(app().UserId, password ? loggedInAs : 0);
    }
}

void tst_Startup::closeRequests()
{
    TestFolder folder(TestFolder::Content::Demo);
    copyPictures(folder.path());
    // The backup folder of an installed program, where leaving writes the automatic backup.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sysbak")));
    ScriptedPresenter presenter;
    Startup startup(folder.path());
    QCOMPARE(startup.run(), Startup::Outcome::Running);
    QMainWindow* main = startup.mainWindow();

    // The close box asks; 否 keeps the program running.
    auto watch = answerExitDialog("Command2");
    // The watch has to exist before this call, which does not return until the dialog is answered.
    QVERIFY(!main->close());
    QVERIFY(main->isVisible());

    // Without the question the close goes through.
    app().ShutDownType = QStringLiteral("否，直接退出");
    QVERIFY(main->close());
    // An accepted close hides the window, so it is shown again for the next attempt.
    main->show();
    app().ShutDownType = QStringLiteral("是");
    watch = answerExitDialog("Command1");
    QVERIFY(main->close());
    main->show();

    // Ending at once bypasses the dialog.
    ProgramEnd::setImmediate();
    // The last watch stopped with its click, so nothing would answer a dialog that appeared here.
    QVERIFY(main->close());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<shutdown*>(w) || !w->isVisible());
    QVERIFY(presenter.shown.isEmpty());
    // The automatic backup copies the Data.sdb; a server's data are backed up on the server.
    QCOMPARE(QDir(folder.file(QStringLiteral("sysbak"))).entryList({QStringLiteral("*.zip")}).isEmpty(),
             TestServer::active());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
