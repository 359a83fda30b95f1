/*
 * Builds the Debian package once, unpacks it under a temporary folder, and then checks it from the
 * outside in: lintian's verdict, the files and dependencies it carries, a first start for each
 * answer to the opening question, a saved document, and the installed binary run as a process of
 * its own. The tests share that folder and depend on their order of declaration. The start
 * answered with Yes creates the home that the last two tests open again, so neither of those can
 * run alone.
 */
#include "app/startup/Startup.h"
#include "core/data/AppState.h"
#include "core/data/SysErr.h"
#include "core/datalib/InstanceLock.h"
#include "support/ScriptedPresenter.h"
#include "support/TestServer.h"
#include "ui/screens/DocumentFixture.h"
#include "ui/screens/transin/transin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The Debian package as an office installs it: built from this build tree, judged by lintian, unpacked into
// a root of its own and started from there with a home of its own, so that its data go to the user's data
// folder.
class tst_Package : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lintianFindsNoError();
    void installsWhatADesktopLooksFor();
    void firstStartAsks_data();
    void firstStartAsks();
    void stockInLandsInTheDataFolder();
    void installedProgramOpensItsData();

private:
    // Returns the program's output, standard output and errors interleaved, so that a failed check
    // can show it whole; the exit code goes to status if one is given.
    static QString run(const QString& program, const QStringList& arguments, int* status = nullptr);
    QString root(const QString& relative) const { return m_work.filePath(QStringLiteral("root/") + relative); }
    // The data folder that a program in the unpacked usr/bin would choose for a user whose home is
    // the given folder under m_work.
    DataFolder installedWith(const QString& home) const;

    // Holds package/, root/ and one home per answer, and is deleted with the test object, so
    // nothing outlives the run.
    QTemporaryDir m_work;
    // Full path of the built .deb, set by initTestCase; empty before that.
    QString m_package;
};

namespace {

// Whether any process holds a lock on the file, asked without taking one (which would keep the program out).
bool lockHeld(const QString& path)
{
    // Opened without O_CREAT: a lock file that does not exist yet counts as not held, and the
    // probe does not create it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Zeroed because F_OFD_GETLK requires l_pid to be 0; start and length 0 cover the whole file.
    struct flock probe = {};
    // A write lock conflicts with shared and exclusive locks alike, so the probe notices either
    // kind.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // The kernel overwrites l_type with F_UNLCK when nothing stands in the way, and otherwise with
    // the type of the conflicting lock.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

QString tst_Package::run(const QString& program, const QStringList& arguments, int* status)
{
    QProcess process;
    // cpack reads CPackConfig.cmake from the working directory, hence the build tree.
    process.setWorkingDirectory(QStringLiteral(VEMORA_BINARY_DIR));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(300'000);
    // A crash is reported as -1, so that it cannot pass for an exit code of 0.
    if (status)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

DataFolder tst_Package::installedWith(const QString& home) const
{
    // Starts empty rather than from the system's environment, so an XDG_DATA_HOME set for whoever
    // runs the tests has no say in the result.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), m_work.filePath(home));
    QString error;
    return DataFolder::locate(root(QStringLiteral("usr/bin")), {}, environment, &error);
}

void tst_Package::initTestCase()
{
    SQLITE_ONLY("the package is the same for both; the installed program's own data folder holds a Data.sdb");
    QVERIFY(m_work.isValid());
    int status = 0;
    const QString made = run(QStringLiteral(VEMORA_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"),
                                                             QStringLiteral("-B"), m_work.filePath(QStringLiteral("package"))},
                             &status);
    QVERIFY2(status == 0, qPrintable(made));
    // Packages go to a fresh folder, so the one match can only be the package just built.
    const QStringList packages = QDir(m_work.filePath(QStringLiteral("package"))).entryList({QStringLiteral("vemora_*.deb")});
    QCOMPARE(packages.size(), 1);
    m_package = m_work.filePath(QStringLiteral("package/") + packages.first());
    // With -x dpkg-deb only extracts the files: no maintainer script runs, and no root rights are
    // needed.
    const QString unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_work.filePath(QStringLiteral("root"))}, &status);
    QVERIFY2(status == 0, qPrintable(unpacked));
}

void tst_Package::lintianFindsNoError()
{
    int status = 0;
    // Only tags of severity error fail the test; lintian's warnings do not.
    const QString verdict = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), m_package}, &status);
    QVERIFY2(status == 0, qPrintable(verdict));
}

void tst_Package::installsWhatADesktopLooksFor()
{
    // QFileInfo gives size 0 for a missing file, so this one check catches absent and empty files.
    for (const char* file :
         {"usr/bin/vemora", "usr/bin/vemora-setup", "usr/share/vemora/images/logo.ico", "usr/share/vemora/Help.html",
          "usr/share/vemora/Model.txt", "usr/share/vemora/ReportList.txt", "usr/share/vemora/report/Trans1.txt",
          "usr/share/applications/vemora.desktop", "usr/share/metainfo/vemora.metainfo.xml",
          "usr/share/man/man1/vemora.1.gz", "usr/share/man/man1/vemora-setup.1.gz", "usr/share/doc/vemora/copyright",
          "usr/share/icons/hicolor/16x16/apps/vemora.png", "usr/share/icons/hicolor/48x48/apps/vemora.png",
          "usr/share/icons/hicolor/256x256/apps/vemora.png"})
        QVERIFY2(QFileInfo(root(QLatin1String(file))).size() > 0, file);
    QVERIFY(QFileInfo(root(QStringLiteral("usr/bin/vemora"))).isExecutable());
    // The package must not bring a database; the first start makes one in the user's folder.
    QVERIFY(!QFileInfo::exists(root(QStringLiteral("usr/share/vemora/Data.sdb"))));

    QFile entry(root(QStringLiteral("usr/share/applications/vemora.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line, not part of a longer value.
    QVERIFY(text.contains(QStringLiteral("\nName[zh_CN]=办公用品管理\n")));
    QVERIFY(text.contains(QStringLiteral("\nGenericName=")));
    QVERIFY(text.contains(QStringLiteral("\nExec=vemora\n")));

    // The dependencies are those of the libraries the programs link, found by the package tools.
    const QString depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_package, QStringLiteral("Depends")});
    // Matched as substrings, so a name with a suffix, such as libssl3t64, passes too.
    for (const char* library : {"libqt6widgets6", "libsqlite3-0", "libpq5", "libzip4", "libssl3"})
        QVERIFY2(depends.contains(QLatin1String(library)), qPrintable(depends));
}

void tst_Package::firstStartAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("goods"); // whether the new database has the demonstration goods
    QTest::newRow("demonstration data") << int(Msg::Yes) << int(Startup::Outcome::Running) << true;
    QTest::newRow("empty database") << int(Msg::No) << int(Startup::Outcome::Running) << false;
    QTest::newRow("cancelled") << int(Msg::Cancel) << int(Startup::Outcome::NoLogin) << false;
}

void tst_Package::firstStartAsks()
{
    QFETCH(int, answer);
    QFETCH(int, outcome);
    QFETCH(bool, goods);
    // The answer names the home, so each row starts with a folder that does not exist yet.
    const DataFolder where = installedWith(QStringLiteral("home-") + QString::number(answer));
    QCOMPARE(where.delivered, root(QStringLiteral("usr/share/vemora")));
    QVERIFY(where.data.endsWith(QStringLiteral("/.local/share/vemora")));
    {
        ScriptedPresenter messages;
        messages.answer(answer);
        Startup startup(where);
        // The login always succeeds, so a NoLogin outcome is not due to a refused login.
        startup.setLogin([] { return true; });
        QCOMPARE(int(startup.run()), outcome);
        QCOMPARE(messages.shown.first().title, QStringLiteral("新的数据文件夹"));
        QVERIFY(messages.shown.first().text.contains(QDir::toNativeSeparators(where.data)));
        if (outcome == int(Startup::Outcome::Running)) {
            QCOMPARE(QDir::current().absolutePath(), where.data);
            QCOMPARE(app().Goods->count() > 0, goods);
        }
        // Closed before the files are examined below and before the next row starts on another
        // folder.
        app().close();
    }
    // A cancelled question must leave no database behind.
    QCOMPARE(QFileInfo::exists(where.data + QStringLiteral("/Data.sdb")), outcome == int(Startup::Outcome::Running));
    if (outcome != int(Startup::Outcome::Running))
        return;
    QVERIFY(QFileInfo(where.data + QStringLiteral("/sysbak")).isDir());
    QVERIFY(QFileInfo::exists(where.data + QStringLiteral("/report/Trans2.txt")));
    // Neither the demonstration database under its working name nor its lock may remain, whichever
    // answer was given.
    QVERIFY(!QFileInfo::exists(where.data + QStringLiteral("/Data.sdb.demo")));
    QVERIFY(!QFileInfo::exists(where.data + QStringLiteral("/Data.sdb.demo.lock")));
}

void tst_Package::stockInLandsInTheDataFolder()
{
    using namespace DocumentFixture;
    const DataFolder where = installedWith(QStringLiteral("home-") + QString::number(Msg::Yes));
    QString key;
    {
        ScriptedPresenter messages;
        Startup startup(where);
        startup.setLogin([] { return true; });
        QCOMPARE(startup.run(), Startup::Outcome::Running);
        QVERIFY(messages.shown.isEmpty()); // the folder is no longer new
        transin* w = open<transin>();
        QVERIFY(w);
        QVERIFY(app().Goods->count() > 0);
        key = app().Goods->text(QStringLiteral("GoodsKey"), 0);
        addLine(w, key, QStringLiteral("7"), QStringLiteral("2.5"));
        w->Choice->setCurrentIndex(w->Choice->count() - 1);
        accessKey(Qt::Key_S);
        QCOMPARE(messages.lastText(), QStringLiteral("保存成功！"));
        delete w;
        // The program's connection is closed first; the check below then reads what really reached
        // the file.
        app().close();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(where.data + QStringLiteral("/Data.sdb"));
    QVERIFY(db.open());
    // The highest ListId is the line just saved, even where the demonstration data have stock-in
    // lines of their own.
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT l.ListCount, g.GoodsKey FROM List l JOIN Trans t ON t.TransId = l.TransId "
                                  "JOIN Goods g ON g.GoodsId = l.GoodsId WHERE t.TransTypeId = -2 "
                                  "ORDER BY l.ListId DESC LIMIT 1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 70000); // 7 in ten-thousandths
    QCOMPARE(q.value(1).toString(), key);
    // Qt wants no query or connection object left in use when removeDatabase is called, so both
    // are replaced by empty ones first.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void tst_Package::installedProgramOpensItsData()
{
    const DataFolder where = installedWith(QStringLiteral("home-") + QString::number(Msg::Yes));
    QProcess program;
    // A real process needs the rest of the system's environment, so only the variables that bear
    // on the data folder and the display are changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_work.filePath(QStringLiteral("home-") + QString::number(Msg::Yes)));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("VEMORA_DATA"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // Started away from both the data and the build tree, so the program cannot find its files
    // through the working directory.
    program.setWorkingDirectory(QDir::rootPath());
    program.start(root(QStringLiteral("usr/bin/vemora")), {});
    QVERIFY(program.waitForStarted());
    // Up and running on that folder's database: its connection holds the instance lock there.
    bool held = false;
    // Waits up to 20 seconds, 200 rounds of 100 ms, but stops as soon as the lock is seen or the
    // program has ended.
    for (int i = 0; i < 200 && !held && program.state() == QProcess::Running; ++i) {
        QTest::qWait(100);
        held = lockHeld(InstanceLock::lockFileFor(where.data + QStringLiteral("/Data.sdb")));
    }
    const QString said = QString::fromUtf8(program.readAll());
    // The lock vanishes with the process, so held was settled before this.
    program.kill();
    program.waitForFinished();
    QVERIFY2(held, qPrintable(said));
    QVERIFY(!QFileInfo::exists(where.data + QStringLiteral("/Error.log")));
}

// Not the guiless main: the stock-in test opens a real window and sends it keys.
QTEST_MAIN(tst_Package)
#include "tst_package.moc"
