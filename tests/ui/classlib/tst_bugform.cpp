/*
 * Tests the error report window from its construction to the end of the program it leads to. Most
 * tests build a bugform directly from the fixed report(); the last one lets an exception escape a
 * slot and finds the window that opens. init() replaces the program's terminator with one that
 * records the exit code and returns, so a test goes on after the program would have ended. The log
 * goes to a temporary folder that is new for each test.
 */
#include "ui/classlib/Application.h"
#include "ui/classlib/bugform.h"
#include "core/datalib/MemoryCursor.h"
#include "core/data/AppState.h"
#include "core/proc/ErrorReport.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/ProgramError.h"
#include "core/data/SettingsStore.h"
#include "core/data/SysErr.h"
#include "support/TestFolder.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// The error report window: its controls and flags, Error.log, and leaving the program from it.
class tst_bugform : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowAndControls();
    void reportCanBeCopied();
    void cannotBeClosed();
    void unwritableLogStillShowsReport();
    void mainWindowLosesCloseBox();
    void exitRollsBackAndDiscards();
    void errorInSlotOpensReport();

private:
    ErrorReport report() const;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The exit codes passed to the terminator, oldest first; empty means that nothing tried to end
    // the program.
    QList<int> m_exits;
};

void tst_bugform::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_exits.clear();
    ProgramEnd::setTerminator([this](int code) { m_exits.append(code); });
}

// Both settings outlive a test, and the terminator's lambda holds this object, so they are reset
// before the next one.
void tst_bugform::cleanup()
{
    SetSysErrWindow({});
    ProgramEnd::setTerminator({});
}

// Fixed values make the text repeatable. The current directory is the test's own folder, which is
// where the window then writes Error.log.
ErrorReport tst_bugform::report() const
{
    ErrorReport r;
    r.version = app().caption();
    r.time = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    r.number = ProgramError::FieldNotFound;
    r.message = QStringLiteral("字段 GoodsNam 不存在。");
    r.executable = QStringLiteral("/opt/vemora/vemora");
    r.callStack = {QStringLiteral("main"), QStringLiteral("qvmain"),
                   QStringLiteral("MemoryCursor::requireField")};
    r.line = 49;
    r.code = QStringLiteral(
        "throw ProgramError(ProgramError::FieldNotFound, QStringLiteral(\"字段 %1 不存在。\").arg(name));");
    r.system = QStringLiteral("Debian GNU/Linux 12 (bookworm)  6.1.0-18-amd64");
    r.currentDir = m_dir->path();
    // The cast comes first so that the product, 512,000,000,000, is computed in 64 bits; it would
    // overflow an int.
    r.diskBytes = qint64(512) * 1000 * 1000 * 1000;
    return r;
}

void tst_bugform::windowAndControls()
{
    const ErrorReport r = report();
    bugform form(r);
    QCOMPARE(form.objectName(), QStringLiteral("bugreport"));
    QCOMPARE(form.windowTitle(), QStringLiteral("发生错误"));
    QCOMPARE(form.windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // With this hint Qt adds no default title bar buttons, so the ones refused below really stay
    // away.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(
        !(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QStringList labels;
    for (const QLabel* l : form.findChildren<QLabel*>())
        if (l->isVisibleTo(&form))
            labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("很抱歉，系统运行出现错误, 错误信息如下：")));
    QVERIFY(labels.contains(QStringLiteral("出错可能是由于数据错误、程序设计缺陷或用户误操作造成，请及时联络"
                                           "当地代理商或我公司客服部以获取技术支持。")));
    QVERIFY(labels.filter(QStringLiteral("Error.log")).size() == 1); // the contact block

    auto* edtError = form.findChild<QPlainTextEdit*>(QStringLiteral("edtError"));
    QVERIFY(edtError);
    QVERIFY(edtError->isReadOnly());
    QVERIFY(edtError->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(edtError->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The report separates lines with CR LF, while the text box gives back a single LF for each
    // break.
    QCOMPARE(edtError->toPlainText(), QString(r.text()).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    auto* cmdExit = form.findChild<QPushButton*>(QStringLiteral("cmdExit"));
    QVERIFY(cmdExit);
    QCOMPARE(cmdExit->text(), QStringLiteral("退出系统"));

    // Opening the window appends exactly the shown report.
    QVERIFY(form.logWritten());
    QFile log(ErrorReport::logPath(m_dir->path()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The folder is new, so the appended report is the whole file, compared byte for byte.
    QCOMPARE(log.readAll(), r.text().toUtf8());

    // Position, wrapping and scroll range depend on the real size, so they are checked only once
    // the window is on screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
    // The line of 80 "=" fits on one line; longer lines wrap rather than hide behind a scroll bar.
    QCOMPARE(edtError->document()->firstBlock().layout()->lineCount(), 1);
    QCOMPARE(edtError->horizontalScrollBar()->maximum(), 0);
}

// Goes through the real clipboard, as a user sending the report would.
void tst_bugform::reportCanBeCopied()
{
    bugform form(report());
    auto* edtError = form.findChild<QPlainTextEdit*>(QStringLiteral("edtError"));
    edtError->selectAll();
    edtError->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), edtError->toPlainText());
}

void tst_bugform::cannotBeClosed()
{
    bugform form(report());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Escape and close() are the usual ways to dismiss a window; neither may hide it or reach the
    // terminator.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QVERIFY(!form.close()); // what the window manager does on Alt+F4
    QVERIFY(form.isVisible());
    QVERIFY(m_exits.isEmpty());
}

void tst_bugform::unwritableLogStillShowsReport()
{
    // A directory of that name cannot be opened for writing, so logging fails whatever rights the
    // test runs with.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Error.log")));
    const ErrorReport r = report();
    bugform form(r);
    QVERIFY(!form.logWritten());
    // Counts line breaks, so 13 stands for 14 lines if the last one is unterminated. The report
    // must be complete although the log is not.
    QCOMPARE(
        form.findChild<QPlainTextEdit*>(QStringLiteral("edtError"))->toPlainText().count(QLatin1Char('\n')),
        13);
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("lblLogFailed"))->isVisibleTo(&form));
    QVERIFY(m_exits.isEmpty());
}

// Constructing the report window is enough to change the main window; it is never shown here.
void tst_bugform::mainWindowLosesCloseBox()
{
    QMainWindow main;
    main.setWindowTitle(app().caption());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.windowFlags() & Qt::WindowCloseButtonHint);
    bugform form(report());
    QVERIFY(!(main.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    // Qt hides a window when its flags change, so this holds only if the main window is shown
    // again afterwards.
    QVERIFY(main.isVisible());
    QVERIFY(ProgramEnd::immediate());
}

// Leaves two kinds of unsaved work behind, a row in an open transaction and changed cursors, and
// expects the exit button to drop both before the program ends.
void tst_bugform::exitRollsBackAndDiscards()
{
    TestFolder folder(TestFolder::Content::Demo);
    QVERIFY(folder.open());
    QVERIFY(app().Goods->count() > 0);
    QVERIFY(app().ODBCConn->begintrans());
    QVERIFY(WriteValue(QStringLiteral("probe"), QStringLiteral("1")));
    app().Goods->setText(QStringLiteral("GoodsName"), QStringLiteral("改过的名称"), 0);
    // This cursor is local to the test and not part of the application state, so discarding has to
    // reach cursors beyond app()'s own.
    MemoryCursor lines({Field{QStringLiteral("数量"), FieldType::Currency, 0}});
    lines.append();
    QVERIFY(app().Goods->hasChanges() && lines.hasChanges());

    bugform form(report());
    // The terminator returns here, so the state left by the exit can be examined below.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);

    QCOMPARE(m_exits, QList<int>{ProgramEnd::FatalErrorExit});
    QVERIFY(!app().ODBCConn->inTransaction());
    // The same connection would still see the row if the transaction were open, so a count of 0
    // shows the rollback.
    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Setting WHERE SettingId = 'probe'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(!app().Goods->hasChanges());
    QVERIFY(!lines.hasChanges());
    QVERIFY(app().Goods->text(QStringLiteral("GoodsName"), 0) != QStringLiteral("改过的名称"));
}

// The timers are set before the click but need an event loop, which the modal report provides. The
// first reads the text and throws again, giving one exit code; the second clicks the exit button
// 20 ms after it was set, giving the other.
void tst_bugform::errorInSlotOpensReport()
{
    Application::installSysErr();
    QPushButton button(QStringLiteral("保存"));
    connect(&button, &QPushButton::clicked,
            [] { throw ProgramError(ProgramError::DataAccess, QStringLiteral("写入失败。")); });
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<bugform*>(QApplication::activeModalWidget());
        QVERIFY(form);
        shown = form->findChild<QPlainTextEdit*>(QStringLiteral("edtError"))->toPlainText();
        // A further error while the report is open ends the program at once.
        throw std::runtime_error("second");
    });
    QTimer::singleShot(20, [&] {
        auto* form = qobject_cast<bugform*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
        form->hide(); // the terminator of this test returns
    });
    // Done before the error occurs, so that files written to the current directory land in the
    // temporary folder.
    QDir::setCurrent(m_dir->path());
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(m_exits, (QList<int>{ProgramEnd::FatalErrorExit, ProgramEnd::FatalErrorExit}));
    // The text was read before the second exception was thrown, so it must describe the first
    // error.
    QVERIFY(shown.contains(QStringLiteral(" 错误号  : 1526\n")));
    QVERIFY(shown.contains(QStringLiteral(" 错误信息: 写入失败。\n")));
    QVERIFY(shown.startsWith(QString(80, QLatin1Char('=')) + QStringLiteral("\n 错误版本: ") +
                             app().caption() + QLatin1Char('\n')));
}

// QTEST_MAIN would create a plain QApplication; these tests run under the program's own
// Application class.
int main(int argc, char** argv)
{
    Application application(argc, argv);
    tst_bugform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bugform.moc"
