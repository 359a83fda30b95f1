/*
 * Checks how DataFolder picks its two folders, the delivered parts and the data, and how it fills
 * and shares the data folder. Every path test builds a throwaway Layout and hands locate() the
 * program folder, the arguments and a hand-made environment, so the real home folder and
 * environment of the user have no say. prepare() is then called twice on the object locate()
 * returned, with changes made in between, to show what it copies and what it leaves alone. The
 * group test needs no Layout: it calls shareWithGroup() on a setgid folder and looks at the mode
 * of the next file made.
 */
#include "core/data/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Where a run keeps its data: beside a program folder that holds its parts and can be written, else in a
// folder of the user's, unless one is named.
class tst_DataFolder : public QObject
{
    Q_OBJECT
private slots:
    void locate_data();
    void locate();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void prepareKeepsWhatTheOfficeChanged();
    void groupFolderKeepsFilesWritableForTheGroup();
};

namespace {

// A program folder with its pictures (a build folder) and an installation (bin/ beside share/vemora).
struct Layout
{
    // Removes the whole tree when the Layout goes out of scope, so the paths below hold only while
    // the Layout lives.
    QTemporaryDir root;
    QString build() const { return root.filePath(QStringLiteral("build/app")); }
    QString bin() const { return root.filePath(QStringLiteral("usr/bin")); }
    QString share() const { return root.filePath(QStringLiteral("usr/share/vemora")); }
    // Lays the same parts into both folders. The QFile objects close at the end of each turn, so
    // "delivered" is on the disk before a test reads or copies the form.
    Layout()
    {
        for (const QString& parts : {build(), share()}) {
            QDir().mkpath(parts + QStringLiteral("/images"));
            QFile icon(parts + QStringLiteral("/images/logo.ico"));
            icon.open(QIODevice::WriteOnly);
            QDir().mkpath(parts + QStringLiteral("/report"));
            QFile form(parts + QStringLiteral("/report/Trans1.txt"));
            form.open(QIODevice::WriteOnly);
            form.write("delivered");
        }
        // Left without images and report: run from here, the parts have to be found in
        // share/vemora beside it.
        QDir().mkpath(bin());
    }
};

} // namespace

void tst_DataFolder::locate_data()
{
    // The rows are made before any Layout exists, so "@" stands for its root and locate() puts the
    // real path in. An empty variable or xdg cell means the variable is not set at all.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable"); // VEMORA_DATA
    QTest::addColumn<QString>("xdg");      // XDG_DATA_HOME
    QTest::addColumn<QString>("expected"); // "program", or a path below the temporary root

    QTest::newRow("build folder") << false << QStringList() << QString() << QString() << "program";
    // A named folder wins even where the program folder could hold the data itself.
    QTest::newRow("build folder, named folder") << false << QStringList{"--data", "@/shared"} << QString()
                                                << QString() << "@/shared";
    QTest::newRow("installed, default") << true << QStringList() << QString() << QString()
                                        << "@/home/.local/share/vemora";
    QTest::newRow("installed, XDG_DATA_HOME") << true << QStringList() << QString() << "@/xdg" << "@/xdg/vemora";
    QTest::newRow("installed, relative XDG_DATA_HOME is ignored")
        << true << QStringList() << QString() << "relative" << "@/home/.local/share/vemora";
    QTest::newRow("installed, environment") << true << QStringList() << "@/env" << "@/xdg" << "@/env";
    // With every source given, the order shows: --data, then VEMORA_DATA, then XDG_DATA_HOME, then
    // the folder below HOME.
    QTest::newRow("installed, --data wins") << true << QStringList{"--data", "@/arg"} << "@/env" << "@/xdg"
                                            << "@/arg";
    QTest::newRow("installed, --data=") << true << QStringList{"--data=@/arg"} << QString() << QString() << "@/arg";
}

void tst_DataFolder::locate()
{
    QFETCH(bool, installed);
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    Layout layout;
    const QString root = layout.root.path();
    // Takes the path by value because QString::replace() changes the string it is called on.
    auto rooted = [&](QString path) { return path.replace(QStringLiteral("@"), root); };
    // Starts empty, unlike QProcessEnvironment::systemEnvironment().
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    if (!variable.isEmpty())
        environment.insert(QStringLiteral("VEMORA_DATA"), rooted(variable));
    if (!xdg.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), rooted(xdg));
    for (QString& a : arguments)
        a = rooted(a);

    QString error;
    const DataFolder where =
        DataFolder::locate(installed ? layout.bin() : layout.build(), arguments, environment, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The delivered parts stay with the program whatever the arguments and variables say; those
    // move the data only.
    QCOMPARE(where.delivered, installed ? QDir::cleanPath(layout.share()) : QDir::cleanPath(layout.build()));
    QCOMPARE(where.data, expected == QLatin1String("program") ? QDir::cleanPath(layout.build())
                                                                 : QDir::cleanPath(rooted(expected)));
    QCOMPARE(where.separate(), expected != QLatin1String("program"));
}

void tst_DataFolder::wrongCommandLine_data()
{
    // An option not known, --data with nothing after it, --data= with nothing behind the sign, and
    // an argument that is no option.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{"--help-me"};
    QTest::newRow("folder missing") << QStringList{"--data"};
    QTest::newRow("empty folder") << QStringList{"--data="};
    QTest::newRow("stray argument") << QStringList{"Data.sdb"};
}

void tst_DataFolder::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    Layout layout;
    QString error;
    // The environment has no HOME either, so an empty data path alone would not show why locate()
    // refused; the usage text in the error does.
    const DataFolder where = DataFolder::locate(layout.bin(), arguments, QProcessEnvironment(), &error);
    QVERIFY(where.data.isEmpty());
    QVERIFY(error.contains(QStringLiteral("用法：vemora [--data 数据文件夹]")));
}

void tst_DataFolder::prepareKeepsWhatTheOfficeChanged()
{
    Layout layout;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), layout.root.filePath(QStringLiteral("home")));
    QString error;
    const DataFolder where = DataFolder::locate(layout.bin(), {}, environment, &error);
    // Asked before prepare(): nothing has put a database into the new folder below home yet.
    QVERIFY(where.needsDatabase());
    QVERIFY2(where.prepare(&error), qPrintable(error));
    QVERIFY(QFileInfo(where.data + QStringLiteral("/sysbak")).isDir());
    QFile form(where.data + QStringLiteral("/report/Trans1.txt"));
    // Opened for both, so one handle reads the delivered text and then replaces it. resize(0) also
    // brings the position back to the start; otherwise the new text would follow a gap of nine
    // bytes.
    QVERIFY(form.open(QIODevice::ReadWrite));
    QCOMPARE(form.readAll(), QByteArray("delivered"));
    form.resize(0);
    form.write("changed in the designer");
    form.close();
    QDir(where.data + QStringLiteral("/sysbak")).removeRecursively();

    // A later start, after a newer version was installed, lays in what is missing and keeps the rest.
    QFile added(layout.share() + QStringLiteral("/report/Label.txt"));
    // An empty file is enough, since only its arrival in the data folder is checked.
    QVERIFY(added.open(QIODevice::WriteOnly));
    added.close();
    QVERIFY2(where.prepare(&error), qPrintable(error));
    QVERIFY(form.open(QIODevice::ReadOnly));
    QCOMPARE(form.readAll(), QByteArray("changed in the designer"));
    QVERIFY(QFileInfo::exists(where.data + QStringLiteral("/report/Label.txt")));
    QVERIFY(QFileInfo(where.data + QStringLiteral("/sysbak")).isDir());
}

void tst_DataFolder::groupFolderKeepsFilesWritableForTheGroup()
{
    QTemporaryDir shared;
    const QByteArray path = QFile::encodeName(shared.path());
    // Owner and group may do everything, others nothing, and the setgid bit passes the folder's
    // group on to new files.
    QCOMPARE(::chmod(path.constData(), 02770), 0);
    // A mask of 022 takes the group's write bit from new files, so the bit checked below can only
    // come from shareWithGroup(). The mask belongs to the whole process, hence the old one is kept
    // and put back.
    const mode_t before = ::umask(022);
    DataFolder{QStringLiteral("/usr/share/vemora"), shared.path()}.shareWithGroup();
    QFile made(shared.filePath(QStringLiteral("Data.sdb.lock")));
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    ::umask(before);
    QVERIFY(made.permissions() & QFile::WriteGroup);
    QVERIFY(!(made.permissions() & QFile::WriteOther));
}

QTEST_GUILESS_MAIN(tst_DataFolder)
#include "tst_datafolder.moc"
