/*
 * Tests leaving the program: the answer given in the exit dialog, and the automatic backup that
 * follows with its pruning of older archives. init() puts a writer in place that notes the target
 * and leaves a two-byte file, so most tests check names and counts without a real archive;
 * engineWritesTheBackup() puts the real engine back. The clock is fixed at 2024-03-15 17:45:09, so
 * a new backup is named 20240315174509.zip. Because leave() does not return while its dialog is
 * open, a timer armed beforehand operates the dialog.
 */
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "support/TestServer.h"
#include "support/PythonZip.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"
#include "ui/screens/shutdown/shutdown.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// One program folder serves the whole run; init() empties the backup folder and resets the
// settings before each test or data row, so the rows do not see each other's archives.
class tst_Shutdown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dialog_data();
    void dialog();
    void withoutQuestion();
    void pruning_data();
    void pruning();
    void nothingToDo_data();
    void nothingToDo();
    void backupFileName();
    void engineWritesTheBackup();
    void serverLeavesTheBackupToTheServer();

private:
    // Runs `action` on the exit dialog once it is up, for as long as the returned watch lives.
    static std::unique_ptr<QTimer> whenDialogShown(std::function<void(shutdown&)> action);
    QStringList zips() const;
    // minutesAgo sets the file's modification time, which is what decides the order of deletion;
    // the name may suggest another date.
    void makeZip(const QString& name, int minutesAgo) const;

    std::unique_ptr<TestFolder> m_folder;
    // Kept without a closing separator; init() adds one for app().BackupDir, and backupFileName()
    // tries both forms.
    QString m_backupDir;
    QStringList m_written; // what the backup writer was asked to write
    // When false, the writer reports failure and leaves no file.
    bool m_writerSucceeds = true;
};

void tst_Shutdown::initTestCase()
{
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Empty);
    const QDir source(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    QDir(m_folder->path()).mkpath(QStringLiteral("images"));
    // Takes only the files directly in images; subfolders are not copied.
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), m_folder->file(QStringLiteral("images/") + name));
    QVERIFY(m_folder->open());
    m_backupDir = m_folder->file(QStringLiteral("sysbak"));
}

void tst_Shutdown::cleanupTestCase()
{
    // The writer set in init() captures this test object, so it must not stay installed after the
    // object is gone.
    shutdown::setBackupWriter({});
    m_folder.reset();
}

void tst_Shutdown::init()
{
    // The archive itself is the backup engine's; here the writer leaves a file where it was asked to.
    shutdown::setBackupWriter([this](const QString& target) {
        // Noted before the outcome is decided, so a failed attempt counts as well; nothingToDo()
        // relies on that.
        m_written << target;
        if (!m_writerSucceeds)
            return false;
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write("PK") == 2;
    });
    // Removes the archives of the previous test. The folder is created again at once because a
    // missing one is a case of its own.
    QDir(m_backupDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_backupDir));
    app().BackupDir = m_backupDir + QLatin1Char('/');
    app().AutoBackup = true;
    app().BackupTimes = 30;
    app().ShutDownType = QStringLiteral("是");
    m_written.clear();
    m_writerSucceeds = true;
    // Fixes the time that goes into the file name. The modification times of the files still come
    // from the real clock.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(17, 45, 9)));
}

void tst_Shutdown::cleanup()
{
    Clock::setNow({});
}

std::unique_ptr<QTimer> tst_Shutdown::whenDialogShown(std::function<void(shutdown&)> action)
{
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    // The timer belongs to the returned pointer, so the lambda holds only a plain pointer to it. A
    // caller must keep the result in a variable: dropped at once, the timer would die and nobody
    // would answer the dialog.
    QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<shutdown*>(w); d && d->isVisible()) {
                // Stopped before the action, because the action may let events run and a further
                // tick would then act on the same dialog again.
                timer->stop();
                action(*d);
                return;
            }
    });
    poll->start();
    return poll;
}

QStringList tst_Shutdown::zips() const
{
    QStringList names = QDir(m_backupDir).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    return names;
}

void tst_Shutdown::makeZip(const QString& name, int minutesAgo) const
{
    QFile f(QDir(m_backupDir).filePath(name));
    // A failed QVERIFY leaves only this helper. The test that called it runs on but is recorded as
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK");
    // Written out first: closing after the time is set would set it again.
    QVERIFY(f.flush());
    // Counted back from the real time, 60 seconds a minute, so 1000 means 60000 seconds ago. A
    // backup written during the test gets the present time and is therefore the youngest.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                          QFileDevice::FileModificationTime));
}

void tst_Shutdown::dialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("是") << "Command1" << true;
    QTest::newRow("否") << "Command2" << false;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Esc") << "Escape" << false;
    // Tab first moves the focus from 是 to 否, so the same Enter that leaves in the row above now
    // stays.
    QTest::newRow("Enter on 否") << "Tab Enter" << false;
    QTest::newRow("close box") << "close" << false;
}

void tst_Shutdown::dialog()
{
    SQLITE_ONLY("the automatic backup copies the Data.sdb file");
    QFETCH(QString, how);
    QFETCH(bool, leaves);
    ScriptedPresenter presenter;
    QString caption, question, advice, yes, no;
    // The texts are copied out while the dialog exists and compared after leave() has returned. A
    // failed QCOMPARE in here would leave only the lambda and not the test.
    const auto watch = whenDialogShown([&](shutdown& d) {
        caption = d.windowTitle();
        question = d.findChild<QLabel*>(QStringLiteral("Label1"))->text();
        advice = d.findChild<QLabel*>(QStringLiteral("Label2"))->text();
        yes = d.findChild<QPushButton*>(QStringLiteral("Command1"))->text();
        no = d.findChild<QPushButton*>(QStringLiteral("Command2"))->text();
        QVERIFY(d.isModal());
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Three kinds of row: "close" uses the window itself, a name starting with "Command" is
        // the object name of a button, and anything else is a list of keys, so "Tab Enter" is sent
        // as Tab and then Return.
        if (how == QLatin1String("close"))
            d.close();
        else if (how.startsWith(QLatin1String("Command")))
            d.findChild<QPushButton*>(how)->click();
        else
            for (const QString& key : how.split(QLatin1Char(' ')))
                QTest::keyClick(&d, key == QLatin1String("Tab")     ? Qt::Key_Tab
                                    : key == QLatin1String("Enter") ? Qt::Key_Return
                                                                    : Qt::Key_Escape);
    });
    QCOMPARE(shutdown::leave(), leaves);
    QCOMPARE(caption, QStringLiteral("退出"));
    QCOMPARE(question, QStringLiteral("你确定要退出本软件吗？"));
    QCOMPARE(advice,
             QStringLiteral("建议退出前进行备份，如果你已经设置了退出时自动备份，直接点击“是”即可。"));
    QCOMPARE(yes, QStringLiteral("是(&Y)"));
    QCOMPARE(no, QStringLiteral("否(&N)"));
    // 是 makes the backup; staying makes none.
    QCOMPARE(m_written.size(), leaves ? 1 : 0);
    QCOMPARE(zips().size(), leaves ? 1 : 0);
    QCOMPARE(presenter.waits, leaves ? QStringList{QStringLiteral("正在备份数据……")} : QStringList());
}

void tst_Shutdown::withoutQuestion()
{
    SQLITE_ONLY("the automatic backup copies the Data.sdb file");
    ScriptedPresenter presenter;
    bool asked = false;
    // Closes the dialog if it does come up, so that an error shows as a failed check instead of a
    // test that waits forever.
    const auto watch = whenDialogShown([&](shutdown& d) {
        asked = true;
        d.close();
    });
    app().ShutDownType = QStringLiteral("否");
    QVERIFY(shutdown::leave());
    // Gives the 10 ms timer a few more ticks, to catch a dialog that opens without holding up
    // leave().
    QTest::qWait(30);
    QVERIFY(!asked);
    QCOMPARE(zips(), QStringList{QStringLiteral("20240315174509.zip")});
    QVERIFY(presenter.shown.isEmpty());
}

// The new backup counts towards the limit. 35 existing and 1 new make 36, so the 6 oldest go; 5
// and 1 make 6, which is below 30, so none goes. With a limit of 0 the new one still stays.
void tst_Shutdown::pruning_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("remaining"); // automatic backups after leaving
    QTest::newRow("35 kept to 30") << 30 << 35 << 30;
    QTest::newRow("one kept of three") << 1 << 3 << 1;
    QTest::newRow("room left") << 30 << 5 << 6;
    QTest::newRow("exactly full") << 3 << 2 << 3;
    QTest::newRow("zero keeps the new one") << 0 << 4 << 1;
}

void tst_Shutdown::pruning()
{
    SQLITE_ONLY("the automatic backup copies the Data.sdb file");
    QFETCH(int, times);
    QFETCH(int, existing);
    QFETCH(int, remaining);
    ScriptedPresenter presenter;
    app().BackupTimes = times;
    QStringList made;
    // Multiplying by 11 shuffles the days without repeating one as long as existing is not a
    // multiple of 11. With 35, i = 1 gives 12 January and i = 4 gives 44 % 35 = 9, so 10 January.
    for (int i = 0; i < existing; ++i) {
        // Names out of order with their ages: the oldest by date is deleted first, whatever its name.
        const QString name = QDateTime(QDate(2023, 1, 1).addDays((i * 11) % existing), QTime(12, 0))
                                 .toString(QStringLiteral("yyyyMMddhhmmss")) +
                             QStringLiteral(".zip");
        // The first file is the oldest, so made runs from the oldest to the newest.
        makeZip(name, 1000 - i);
        made << name;
    }
    // A manual backup and another archive in the folder are not the automatic backup's to delete.
    makeZip(QStringLiteral("手工备份.zip"), 5000);
    // Both are older than all the others but must survive, since their names are not the 14 digits
    // of an automatic backup.
    makeZip(QStringLiteral("2023.zip"), 5000);

    shutdown::autobackup();
    // The new backup takes one of the remaining places. For 35 and 30 that leaves 29, so mid(6)
    // drops the six oldest; for a limit of 0 it leaves none and mid(4) is empty.
    QStringList expected = made.mid(existing - std::min(existing, remaining - 1));
    expected << QStringLiteral("20240315174509.zip") << QStringLiteral("手工备份.zip")
             << QStringLiteral("2023.zip");
    // zips() returns the names sorted, so the expected list needs the same order.
    expected.sort();
    QCOMPARE(zips(), expected);
    QVERIFY(presenter.shown.isEmpty());
}

void tst_Shutdown::nothingToDo_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("backup off") << "off"
                                << "";
    QTest::newRow("folder missing") << "no folder"
                                    << "默认备份路径不存在";
    QTest::newRow("backup failed") << "failed"
                                   << "";
}

void tst_Shutdown::nothingToDo()
{
    SQLITE_ONLY("the automatic backup copies the Data.sdb file");
    QFETCH(QString, situation);
    QFETCH(QString, message);
    ScriptedPresenter presenter;
    // Three archives against a limit of 2, so pruning would have something to delete if it wrongly
    // ran.
    app().BackupTimes = 2;
    for (int i = 0; i < 3; ++i)
        makeZip(QStringLiteral("2023010%1").arg(i + 1) + QStringLiteral("120000.zip"), 100 - i);
    if (situation == QLatin1String("off"))
        app().AutoBackup = false;
    if (situation == QLatin1String("no folder"))
        app().BackupDir = m_folder->file(QStringLiteral("nowhere/"));
    if (situation == QLatin1String("failed"))
        m_writerSucceeds = false;

    shutdown::autobackup();
    // No old backup gives way unless a new one was written.
    QCOMPARE(zips().size(), 3);
    // Only the failing case gets as far as the writer; switched off or without its folder, the
    // backup stops earlier.
    QCOMPARE(m_written.size(), situation == QLatin1String("failed") ? 1 : 0);
    QCOMPARE(presenter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(presenter.shown.first().title, QStringLiteral("错误"));
        QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
    }
    // The waiting notice also comes up when the folder is missing, so only the switched-off case
    // stays without one.
    QCOMPARE(presenter.waits.isEmpty(), situation == QLatin1String("off"));
    // The missing folder is reported and must not be created on the way.
    QVERIFY(!QDir(m_folder->file(QStringLiteral("nowhere"))).exists());
}

void tst_Shutdown::backupFileName()
{
    app().BackupDir = m_backupDir + QLatin1Char('/');
    // Single digits are padded with a zero: 2 January 2024, 03:04:05 becomes 20240102030405, which
    // keeps every name 14 digits long.
    QCOMPARE(shutdown::backupFile(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
             QDir(m_backupDir).filePath(QStringLiteral("20240102030405.zip")));
    // A folder typed without its separator still holds the file.
    app().BackupDir = m_backupDir;
    QCOMPARE(shutdown::backupFile(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
             QDir(m_backupDir).filePath(QStringLiteral("20241231235959.zip")));

    // The screenshot of the dialog as the operator sees it.
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    // The picture is taken only when the variable names a folder; an ordinary run skips it.
    if (!dir.isEmpty()) {
        shutdown d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(QDir(dir).filePath(QStringLiteral("shutdown.png"))));
    }
}

// With the backup engine as writer: the one automatic backup kept is a real archive of the database, written
// before the older ones gave way, and the foreign archive stays.
void tst_Shutdown::engineWritesTheBackup()
{
    SQLITE_ONLY("the automatic backup copies the Data.sdb file");
    ScriptedPresenter presenter;
    // Room for a single backup, so all three older ones have to go once the new one is written.
    app().BackupTimes = 1;
    for (int i = 0; i < 3; ++i)
        makeZip(QStringLiteral("2023010%1").arg(i + 1) + QStringLiteral("120000.zip"), 100 - i);
    makeZip(QStringLiteral("其它.zip"), 200);
    // An empty writer brings back the backup engine; init() installs the substitute again before
    // the next test.
    shutdown::setBackupWriter({});
    shutdown::autobackup();
    QCOMPARE(zips(), (QStringList{QStringLiteral("20240315174509.zip"), QStringLiteral("其它.zip")}));
    QTemporaryDir unpacked;
    QString error;
    const QString inspected = PythonZip::inspect(
        QDir(m_backupDir).filePath(QStringLiteral("20240315174509.zip")), unpacked.path(), &error);
    // Data.sdb has to come first in what the inspection reports, followed by its ok. The error
    // text serves only the failure message.
    QVERIFY2(inspected.startsWith(QLatin1String("Data.sdb\nok ")), qPrintable(inspected + error));
    QVERIFY(presenter.shown.isEmpty());
}

QTEST_MAIN(tst_Shutdown)
// A server's data are backed up on the server: leaving writes no archive and shows nothing.
void tst_Shutdown::serverLeavesTheBackupToTheServer()
{
    // The counterpart of the tests marked SQLITE_ONLY: without a server connection this one is
    // skipped.
    if (!TestServer::active())
        QSKIP("a server connection only");
    ScriptedPresenter presenter;
    // 否 turns the question off, so leave() runs through without a dialog that somebody would have
    // to answer.
    app().ShutDownType = QStringLiteral("否");
    QVERIFY(shutdown::leave());
    // init() has switched the automatic backup on, so it is the server connection and not the
    // setting that keeps the writer from being called.
    QVERIFY(m_written.isEmpty());
    QVERIFY(zips().isEmpty());
    QVERIFY(presenter.shown.isEmpty());
}

#include "tst_shutdown.moc"
