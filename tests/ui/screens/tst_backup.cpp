/*
 * Runs the backup window against a freshly started program in each test, clicks and types as an
 * operator does, then judges the outcome by the messages shown, the files left on disk and the
 * number of goods. init replaces the program's way of ending with a recorder, so a restore, which
 * ends the program, leaves the test process running. Messages and file dialogs go to a
 * ScriptedPresenter that a test must create before it acts. Tests that write or read an archive
 * apply to a file database; the last one applies to a server connection.
 */
#include "ListScreenSupport.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/FileStep.h"
#include "support/TestServer.h"
#include "support/PythonZip.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/backup/backup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

// The 数据备份与恢复 window through its controls: the mode, the file box and its dialog, and 执行.
class tst_backup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void window();
    void modeEmptiesTheBox();
    void fileDialogs();
    void refusals_data();
    void refusals();
    void backUpOverAnExistingFile();
    void failedBackupSaysWhy();
    void restoreEndsTheProgram();
    void serverIsBackedUpOnTheServer();

private:
    // Null when the screen does not open or its window is never exposed; init checks for that.
    backup* open();
    void choose(int mode);
    void run(const QString& file);
    // A failed query gives -1, which no real count can equal.
    int goodsCount();

    std::unique_ptr<ListScreenSupport::Program> m_program;
    // Becomes null by itself if the window is deleted elsewhere, so the delete in cleanup cannot
    // hit it twice.
    QPointer<backup> m_window;
    std::unique_ptr<QTemporaryDir> m_out;
    // Exit codes the program asked for, in order; empty means that it did not try to end.
    QList<int> m_exits;
};

// The recorder is in place before the program starts, so no step of a test can reach the real
// exit. Each test gets a new output folder, and replacing the pointer removes the folder of the
// test before.
void tst_backup::init()
{
    m_exits.clear();
    m_out = std::make_unique<QTemporaryDir>();
    ProgramEnd::setTerminator([this](int code) { m_exits.append(code); });
    m_program = std::make_unique<ListScreenSupport::Program>();
    QVERIFY(m_program->start());
    m_window = open();
    QVERIFY(m_window);
}

// The window goes first, while the program it works on still exists. The terminator and the
// injected file failure are global, so both are reset here even when a test stopped halfway;
// otherwise they would leak into the next one.
void tst_backup::cleanup()
{
    delete m_window;
    ProgramEnd::setTerminator({});
    FileStep::failFrom(0);
    m_program.reset();
}

backup* tst_backup::open()
{
    if (!ScreenTable::open(QStringLiteral("backup")))
        return nullptr;
    // ScreenTable::open only tells whether it succeeded, so the window is looked up among the
    // visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<backup*>(w); b && b->isVisible())
            return QTest::qWaitForWindowExposed(b) ? b : nullptr;
    return nullptr;
}

// 1 is backup, 2 is restore. A click, rather than setting the value, runs what the window does
// when the operator changes the mode.
void tst_backup::choose(int mode)
{
    m_window->findChild<xpoptiongroup*>(QStringLiteral("Type"))->option(mode)->click();
}

void tst_backup::run(const QString& file)
{
    auto* box = m_window->findChild<QLineEdit*>(QStringLiteral("FileName"));
    box->setFocus();
    // With everything selected, insert replaces the old content, and an empty text simply clears
    // the box.
    box->selectAll();
    // Typed, or pasted where the keyboard has no keys for the characters.
    box->insert(file);
    // 执行 by its access key, as the keyboard does.
    QTest::keyClick(m_window, Qt::Key_O, Qt::AltModifier);
}

int tst_backup::goodsCount()
{
    QSqlQuery q(app().ODBCConn->db());
    return q.exec(QStringLiteral("SELECT count(*) FROM Goods")) && q.next() ? q.value(0).toInt() : -1;
}

void tst_backup::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("数据备份与恢复"));
    QVERIFY(!m_window->isModal());
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto* type = m_window->findChild<xpoptiongroup*>(QStringLiteral("Type"));
    QCOMPARE(type->value(), 1);
    QCOMPARE(type->option(1)->text(), QStringLiteral("备份数据"));
    QCOMPARE(type->option(2)->text(), QStringLiteral("恢复以前的数据"));
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("Tip"))->text(),
             QStringLiteral("请输入要备份的文件名："));
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Select1"))->text(), QStringLiteral("…"));
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Over1"))->text(), QStringLiteral("执行(&O)"));
    QStringList texts;
    for (QLabel* l : m_window->findChildren<QLabel*>())
        texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("你想要：")));
    QVERIFY(texts.contains(QStringLiteral("提醒：")));
    QVERIFY(texts.contains(QStringLiteral("养成良好的备份习惯，能够有效降低意外风险。")));
    // Every control is named for a screen reader, and each label shows its whole text.
    for (QWidget* w : m_window->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus)
            QVERIFY2(!w->accessibleName().isEmpty() || !qobject_cast<QAbstractButton*>(w) ||
                         !static_cast<QAbstractButton*>(w)->text().isEmpty(),
                     qPrintable(w->objectName()));
    // The loop above demands a name or text of buttons only, so the file box is checked on its
    // own.
    QVERIFY(!m_window->findChild<QLineEdit*>(QStringLiteral("FileName"))->accessibleName().isEmpty());
    for (QLabel* l : m_window->findChildren<QLabel*>())
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    QVERIFY(ListScreenSupport::screenshot(*m_window, QStringLiteral("backup")));
}

void tst_backup::modeEmptiesTheBox()
{
    auto* box = m_window->findChild<QLineEdit*>(QStringLiteral("FileName"));
    auto* tip = m_window->findChild<QLabel*>(QStringLiteral("Tip"));
    // The path need not exist: nothing is run here, only the emptying of the box is watched.
    box->setText(QStringLiteral("/tmp/a.zip"));
    choose(2);
    QCOMPARE(tip->text(), QStringLiteral("请选择要恢复的文件："));
    QVERIFY(box->text().isEmpty());
    box->setText(QStringLiteral("/tmp/b.zip"));
    choose(1);
    // Not quite the tip the window opens with: that one ends in 文件名, this one in 文件, and window()
    // checks the former.
    QCOMPARE(tip->text(), QStringLiteral("请输入要备份的文件："));
    QVERIFY(box->text().isEmpty());
}

void tst_backup::fileDialogs()
{
    ScriptedPresenter presenter;
    auto* box = m_window->findChild<QLineEdit*>(QStringLiteral("FileName"));
    auto* select = m_window->findChild<QPushButton*>(QStringLiteral("Select1"));
    // One answer is queued for one dialog. The second click below finds none left, which counts as
    // cancelling.
    presenter.answerFile(QStringLiteral("/tmp/chosen.zip"));
    select->click();
    QCOMPARE(box->text(), QStringLiteral("/tmp/chosen.zip"));
    const Msg::FileRequest save = presenter.fileRequests.last();
    QCOMPARE(save.kind, Msg::FileRequest::Kind::Save);
    QCOMPARE(save.prompt, QStringLiteral("备份文件名："));
    QCOMPARE(QFileInfo(save.proposedPath).fileName(), QStringLiteral("20240315093000.zip"));
    QVERIFY(save.filter.contains(QStringLiteral("*.zip")));
    // Cancelled: the box keeps what it had.
    select->click();
    QCOMPARE(box->text(), QStringLiteral("/tmp/chosen.zip"));

    // Changing the mode empties the box, so the path found afterwards can only come from the
    // second dialog.
    choose(2);
    presenter.answerFile(QStringLiteral("/tmp/old.zip"));
    select->click();
    QCOMPARE(box->text(), QStringLiteral("/tmp/old.zip"));
    QCOMPARE(presenter.fileRequests.last().kind, Msg::FileRequest::Kind::Open);
    QCOMPARE(presenter.fileRequests.last().prompt, QStringLiteral("选择文件"));
    // Choosing a file raises no message, whether or not the file exists; a missing one is refused
    // only when 执行 is pressed.
    QVERIFY(presenter.shown.isEmpty());
}

// FOLDER stands for the output folder, whose path is not known yet: Qt Test builds the rows before
// init runs for them. The three spaces check that a name of blanks counts as no name.
void tst_backup::refusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("backup, blank") << 1 << "   "
                                   << "请选择文件！";
    QTest::newRow("restore, blank") << 2 << ""
                                    << "请选择文件！";
    QTest::newRow("restore, missing") << 2 << "/nowhere/old.zip"
                                      << "文件不存在！";
    QTest::newRow("backup over a folder") << 1 << "FOLDER"
                                          << "无法覆盖此文件！";
}

void tst_backup::refusals()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    QFETCH(int, mode);
    QFETCH(QString, file);
    QFETCH(QString, message);
    if (file == QLatin1String("FOLDER"))
        file = m_out->path();
    ScriptedPresenter presenter;
    choose(mode);
    // Counted before the run, so that a refused restore that still touched the data would show as
    // a difference.
    const int goods = goodsCount();
    run(file);
    // Comparing the whole list also proves that a refusal shows one message and no second one
    // after it.
    QCOMPARE(presenter.texts(), QStringList{message});
    QCOMPARE(presenter.shown.first().title, QStringLiteral("错误"));
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
    QCOMPARE(goodsCount(), goods);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_exits.isEmpty());
}

void tst_backup::backUpOverAnExistingFile()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    ScriptedPresenter presenter;
    const QString file = QDir(m_out->path()).filePath(QStringLiteral("手工备份.zip"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    // Closed before the backup, since some platforms do not let an open file be replaced.
    old.close();
    run(QDir::toNativeSeparators(file));
    // It says where the archive went.
    QCOMPARE(presenter.texts(),
             QStringList{QStringLiteral("备份成功！\n\n备份文件：") + QDir::toNativeSeparators(file)});
    QCOMPARE(presenter.shown.first().title, QStringLiteral("信息"));
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Information);
    QTemporaryDir unpacked;
    // The three old bytes could not pass this: the archive must list Data.sdb first and report it
    // as ok.
    QVERIFY(PythonZip::inspect(file, unpacked.path()).startsWith(QLatin1String("Data.sdb\nok ")));
    QVERIFY(m_window->isVisible());
}

// A backup that fails says so and leaves the file it was to replace.
void tst_backup::failedBackupSaysWhy()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    ScriptedPresenter presenter;
    const QString file = QDir(m_out->path()).filePath(QStringLiteral("keep.zip"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // Makes the backup fail partway, after its first file steps, which is when a half-written
    // archive could be left behind.
    FileStep::failFrom(3);
    run(file);
    // Switched off before the checks, so that only the backup itself meets the failure.
    FileStep::failFrom(0);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.lastText().startsWith(QStringLiteral("备份没有成功，数据没有改变。\n")),
             qPrintable(presenter.lastText()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Only the old file may remain: a partial or temporary archive beside it would appear in this
    // list.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.zip")});
}

// A round trip: back up, delete all goods, restore, reopen and count. With 7 goods at the start
// the count drops to 0 and must be 7 again at the end.
void tst_backup::restoreEndsTheProgram()
{
    SQLITE_ONLY("a backup is a copy of the Data.sdb file");
    ScriptedPresenter presenter;
    const QString file = QDir(m_out->path()).filePath(QStringLiteral("before.zip"));
    // The window opens in backup mode, so no mode has to be chosen for this first run.
    run(file);
    QVERIFY(presenter.lastText().startsWith(QStringLiteral("备份成功！")));
    const int goods = goodsCount();
    // More than zero rows must go, or an equal count at the end would prove nothing about the
    // restore.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DELETE FROM Goods")) > 0);

    choose(2);
    run(file);
    QCOMPARE(m_exits, QList<int>{0});
    QCOMPARE(presenter.lastText(), QStringLiteral("恢复成功！点击确定重新进入系统！"));
    // The recorder only noted the exit, so the test plays the restart itself: it closes the
    // connection and opens the folder again to read the restored file.
    app().close();
    QVERIFY(m_program->folder->open());
    QCOMPARE(goodsCount(), goods);
}

QTEST_MAIN(tst_backup)
// On a server both modes say where its data are backed up, and nothing is written or replaced.
void tst_backup::serverIsBackedUpOnTheServer()
{
    if (!TestServer::active())
        QSKIP("a server connection only");
    // The presenter is new in each pass, so the single message expected belongs to that mode
    // alone.
    for (int mode : {1, 2}) {
        ScriptedPresenter presenter;
        choose(mode);
        // Nothing creates this file, yet restore mode must answer with the server advice and not
        // with 文件不存在, so the kind of connection has to be decided before the file is looked at.
        const QString file = QDir(m_out->path()).filePath(QStringLiteral("服务器.zip"));
        run(QDir::toNativeSeparators(file));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY2(presenter.texts().first().contains(QStringLiteral("pg_dump")), qPrintable(presenter.texts().first()));
        QCOMPARE(presenter.shown.first().icon, Msg::Icon::Information);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(m_exits.isEmpty());
    }
}

#include "tst_backup.moc"
