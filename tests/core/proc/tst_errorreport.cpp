/*
 * Follows an error from the throw to the report, the log and the error window. MakeErrorReport
 * turns an exception into a report, whose text is appended to the log, while SysErr decides
 * whether an exception reaches the window function, is skipped or ends the program. For each test
 * init puts recorders in place of the window and of the program's end, and cleanup takes them out
 * again. The tests with buttons need the Application object created in main, since it delivers the
 * clicks whose slots throw.
 */
#include "ui/classlib/Application.h"
#include "core/datalib/ca.h"
#include "core/data/AppState.h"
#include "core/proc/CallStack.h"
#include "core/proc/Clock.h"
#include "core/data/DataErr.h"
#include "core/proc/ErrorReport.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/ProgramError.h"
#include "core/proc/ShowWait.h"
#include "core/data/SysErr.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

// Lets a test data column carry an exception of any type.
Q_DECLARE_METATYPE(std::exception_ptr)

// The error report text and Error.log, the global handler with its skipped numbers, and the data-error
// message.
class tst_ErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reportText();
    void diskSpace_data();
    void diskSpace();
    void procedureName_data();
    void procedureName();
    void reportOfProgramError();
    void reportOfOtherErrors_data();
    void reportOfOtherErrors();
    void logKeepsEveryReport();
    void unwritableLog();
    void handlerThroughNotify_data();
    void handlerThroughNotify();
    void notHandledBeforeInstallation();
    void errorDuringReportEndsAtOnce_data();
    void errorDuringReportEndsAtOnce();
    void dataErrNamesDriverMessage();
    void waitMessages();

private:
    // Reports that reached the window function, in order; a skipped error leaves no entry.
    QList<ErrorReport> m_reports;
    // Exit codes passed to the terminator, which here records them and returns, so the test lives
    // on after a fatal error.
    QList<int> m_exits;
};

namespace {
// Set just before the throw, so the expected line number follows when code above it moves.
int raisedLine = 0;

// Kept out of line so that the function has a stack frame of its own, which the call stack test
// expects as the innermost entry.
Q_NEVER_INLINE void raiseDataAccess()
{
    // The throw has to stay on the very next line and in one piece: the report is expected to give
    // this line number and to quote the statement word for word.
    raisedLine = __LINE__ + 1;
    throw ProgramError(ProgramError::DataAccess, QStringLiteral("语句执行失败。"));
}

// A report with fixed values, independent of machine and clock, so that its text can be compared
// literally. The disk size is 51200 units of 1024000 bytes, the unit used in the text.
ErrorReport sampleReport()
{
    ErrorReport r;
    r.version = QStringLiteral("Vemora办公用品管理软件 V1.23");
    r.time = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
    r.number = 1526;
    r.message = QStringLiteral("语句执行失败。");
    r.executable = QStringLiteral("/opt/vemora/vemora");
    r.callStack = {QStringLiteral("main"), QStringLiteral("qvmain"), QStringLiteral("ca::write")};
    r.line = 212;
    r.code = QStringLiteral("throw ProgramError(...);");
    r.transactionLevel = 1;
    r.system = QStringLiteral("Debian GNU/Linux 12 (bookworm)  6.1.0-18-amd64");
    r.currentDir = QStringLiteral("/opt/vemora");
    r.diskBytes = qint64(1024000) * 51200;
    return r;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Setting a window function also installs the handler; without one, SysErr throws the error on to
// its caller.
void tst_ErrorReport::init()
{
    m_reports.clear();
    m_exits.clear();
    SetSysErrWindow([this](const ErrorReport& r) { m_reports.append(r); });
    ProgramEnd::setTerminator([this](int code) { m_exits.append(code); });
}

// Runs after a failed test as well, so neither a recorder nor a fixed time is carried into the
// next test.
void tst_ErrorReport::cleanup()
{
    SetSysErrWindow({});
    ProgramEnd::setTerminator({});
    Clock::setNow(QDateTime());
}

void tst_ErrorReport::reportText()
{
    const QString text = sampleReport().text();
    QVERIFY(text.endsWith(QLatin1String("\r\n")));
    QCOMPARE(text.count(QLatin1Char('\n')), 13);
    // Equal counts of line feeds and of CR LF pairs show that no line ends in a bare line feed.
    QCOMPARE(text.count(QLatin1String("\r\n")), 13);
    const QStringList expected = {
        QString(80, QLatin1Char('=')),
        QStringLiteral(" 错误版本: Vemora办公用品管理软件 V1.23"),
        QStringLiteral(" 出错时间: 2026-03-05 14:07:09"),
        QStringLiteral(" 错误号  : 1526"),
        QStringLiteral(" 错误信息: 语句执行失败。"),
        QStringLiteral(" 执行文件: /opt/vemora/vemora"),
        QStringLiteral(" 调用堆栈: \\main\\qvmain\\ca::write"),
        QStringLiteral(" 程序行号: 212"),
        QStringLiteral(" 相关代码: throw ProgramError(...);"),
        QStringLiteral(" 事务嵌套: 1"),
        QStringLiteral(" 操作系统: Debian GNU/Linux 12 (bookworm)  6.1.0-18-amd64"),
        QStringLiteral(" 当前目录: /opt/vemora"),
        QStringLiteral(" 磁盘空间:      51200"),
    };
    // The closing line end is cut off first; otherwise the split would give an empty fourteenth
    // entry.
    QCOMPARE(text.chopped(2).split(QLatin1String("\r\n")), expected);
}

void tst_ErrorReport::diskSpace_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    // The number is right-aligned in ten places. It counts units of 1024000 bytes, rounded to the
    // nearest: 511999 bytes are still 0, 512000 are 1, and 1536000, which is 1.5 units, becomes 2.
    QTest::newRow("no disk") << qint64(0) << QStringLiteral("         0");
    QTest::newRow("just under half a unit") << qint64(511999) << QStringLiteral("         0");
    QTest::newRow("half a unit rounds up") << qint64(512000) << QStringLiteral("         1");
    QTest::newRow("1.5 units") << qint64(1536000) << QStringLiteral("         2");
    QTest::newRow("two terabytes") << qint64(2) * 1000 * 1000 * 1000 * 1000 << QStringLiteral("   1953125");
    QTest::newRow("ten digits fill the field")
        << qint64(1024000) * 1234567890 << QStringLiteral("1234567890");
}

void tst_ErrorReport::diskSpace()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    ErrorReport r = sampleReport();
    r.diskBytes = bytes;
    // The disk space is the last of the 13 lines, hence index 12.
    QCOMPARE(r.text().split(QLatin1String("\r\n")).at(12), QStringLiteral(" 磁盘空间: ") + shown);
}

void tst_ErrorReport::procedureName_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "main"
                           << "main";
    QTest::newRow("member with qualifiers") << "ca::write(MemoryCursor::Scope, ca::WriteMode) const"
                                            << "ca::write";
    QTest::newRow("return type") << "QVariant MemoryCursor::value(const QString&, int) const"
                                 << "MemoryCursor::value";
    // The return type has blanks inside its angle brackets, so cutting at the first blank would
    // leave part of it in front of the name.
    QTest::newRow("template return type") << "std::vector<int, std::allocator<int> > make<int>(int)"
                                          << "make<int>";
    QTest::newRow("function parameter") << "void run(std::function<void (int)>)"
                                        << "run";
    // The name itself contains parameter lists; just the last one, with the const behind it, is
    // dropped.
    QTest::newRow("lambda") << "bugform::bugform(ErrorReport const&)::{lambda()#1}::operator()() const"
                            << "bugform::bugform(ErrorReport const&)::{lambda()#1}::operator()";
    // The opening parenthesis belongs to the name here, so the first one found cannot be taken as
    // the start of the parameters.
    QTest::newRow("anonymous namespace") << "(anonymous namespace)::readSymbols(ProgramSymbols&)"
                                         << "(anonymous namespace)::readSymbols";
    QTest::newRow("compiler clone") << "xpgrid::recount() [clone .cold]"
                                    << "xpgrid::recount";
    // Here the blank is part of the name, and what stands before it is not a return type.
    QTest::newRow("conversion operator") << "Currency::operator bool() const"
                                         << "Currency::operator bool";
}

void tst_ErrorReport::procedureName()
{
    QFETCH(QString, signature);
    QFETCH(QString, name);
    QCOMPARE(CallStack::procedureName(signature), name);
}

void tst_ErrorReport::reportOfProgramError()
{
    TestFolder folder;
    QVERIFY(folder.open());
    // An open transaction gives the report a nesting level of 1 to show. The report must therefore
    // be made before the rollback.
    QVERIFY(app().ODBCConn->begintrans());
    // With the clock held still, the time in the report can be compared exactly.
    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    ErrorReport r;
    try {
        raiseDataAccess();
    } catch (...) {
        r = MakeErrorReport(std::current_exception());
    }
    // Rolled back before the comparisons, because a failing QCOMPARE leaves the function at once
    // and would skip it.
    app().ODBCConn->rollbacktrans();

    QCOMPARE(r.version, app().caption());
    QCOMPARE(r.time, Clock::now());
    QCOMPARE(r.number, int(ProgramError::DataAccess));
    QCOMPARE(r.message, QStringLiteral("语句执行失败。"));
    QCOMPARE(r.executable, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    QCOMPARE(r.line, raisedLine);
    // The source of this test is at hand, so the statement itself is shown.
    QCOMPARE(
        r.code,
        QStringLiteral("throw ProgramError(ProgramError::DataAccess, QStringLiteral(\"语句执行失败。\"));"));
    QCOMPARE(r.transactionLevel, 1);
    QCOMPARE(r.system, QSysInfo::prettyProductName() + QLatin1String("  ") + QSysInfo::kernelVersion());
    QCOMPARE(r.currentDir, QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(r.diskBytes, QStorageInfo(QDir::currentPath()).bytesTotal());
#ifdef Q_OS_LINUX
    // The stack of the throw, from main inwards, of our own functions only.
    QCOMPARE(r.callStack.first(), QStringLiteral("main"));
    QCOMPARE(r.callStack.last(), QStringLiteral("(anonymous namespace)::raiseDataAccess"));
    // The caller stands directly before the function that threw, so no helper level may appear
    // between them.
    QCOMPARE(r.callStack.at(r.callStack.size() - 2), QStringLiteral("tst_ErrorReport::reportOfProgramError"));
    for (const QString& name : r.callStack)
        QVERIFY2(!name.startsWith(QLatin1Char('Q')) && !name.startsWith(QLatin1String("std::")) &&
                     !name.startsWith(QLatin1String("CallStack::")) &&
                     !name.startsWith(QLatin1String("ProgramError::")),
                 qPrintable(r.callStack.join(QLatin1Char('\\'))));
#endif
}

void tst_ErrorReport::reportOfOtherErrors_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    // These exceptions are built without being thrown by the program, and none is a ProgramError.
    // Each still has to get a number and a message, even a plain int.
    QTest::newRow("out of memory") << std::make_exception_ptr(std::bad_alloc())
                                   << int(ProgramError::OutOfMemory) << QStringLiteral("内存不足。");
    QTest::newRow("library exception")
        << std::make_exception_ptr(std::out_of_range("vector index")) << int(ProgramError::Unexpected)
        << QStringLiteral("程序库报告异常：vector index");
    QTest::newRow("anything thrown") << std::make_exception_ptr(42) << int(ProgramError::Unexpected)
                                     << QStringLiteral("未知类型的异常。");
}

void tst_ErrorReport::reportOfOtherErrors()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(int, number);
    QFETCH(QString, message);
    const ErrorReport r = MakeErrorReport(error);
    QCOMPARE(r.number, number);
    QCOMPARE(r.message, message);
    // Such an error knows nothing of where it was raised.
    QCOMPARE(r.line, 0);
    QCOMPARE(r.code, QString());
#ifdef Q_OS_LINUX
    // The stack is the handler's, without the handler's own levels.
    QCOMPARE(r.callStack.first(), QStringLiteral("main"));
    QCOMPARE(r.callStack.last(), QStringLiteral("tst_ErrorReport::reportOfOtherErrors"));
#endif
}

void tst_ErrorReport::logKeepsEveryReport()
{
    QTemporaryDir dir;
    ErrorReport first = sampleReport();
    ErrorReport second = sampleReport();
    second.time = first.time.addDays(1);
    second.number = 1734;
    // The log does not exist yet, so the first append has to create it and the second must add to
    // it.
    QVERIFY(!QFile::exists(ErrorReport::logPath(dir.path())));
    QVERIFY(ErrorReport::appendToLog(dir.path(), first.text()));
    QVERIFY(ErrorReport::appendToLog(dir.path(), second.text()));

    const QByteArray log = readAll(ErrorReport::logPath(dir.path()));
    // The reports follow each other with nothing in between; the rule of equal signs that opens
    // each one separates them.
    QCOMPARE(log, (first.text() + second.text()).toUtf8());
    const QByteArray rule = QByteArray(80, '=') + "\r\n";
    QVERIFY(log.startsWith(rule));
    // Searching from 1 passes over the rule at the start, so the hit is the second report. Its
    // position is compared in UTF-8 bytes, because the Chinese text takes more bytes than
    // characters.
    QCOMPARE(log.indexOf(rule, 1), first.text().toUtf8().size());
    QCOMPARE(log.count(rule), 2);
}

void tst_ErrorReport::unwritableLog()
{
    QTemporaryDir dir;
    // A folder in the file's place cannot be opened for writing, whoever runs the test.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Error.log")));
    const ErrorReport r = sampleReport();
    QVERIFY(!ErrorReport::appendToLog(dir.path(), r.text()));
    // The report text does not depend on the log and is still whole when the log cannot be
    // written.
    QCOMPARE(r.text().count(QLatin1String("\r\n")), 13);
}

void tst_ErrorReport::handlerThroughNotify_data()
{
    QTest::addColumn<int>("number"); // 0: a library exception
    QTest::addColumn<bool>("skipped");
    QTest::newRow("redraw failed") << int(ProgramError::RedrawFailed) << true;
    QTest::newRow("printer busy") << int(ProgramError::PrinterBusy) << true;
    QTest::newRow("cursor busy") << int(ProgramError::CursorBusy) << true;
    QTest::newRow("field not found") << int(ProgramError::FieldNotFound) << false;
    QTest::newRow("data access") << int(ProgramError::DataAccess) << false;
    QTest::newRow("library exception") << 0 << false;
}

void tst_ErrorReport::handlerThroughNotify()
{
    QFETCH(int, number);
    QFETCH(bool, skipped);
    QPushButton button(QStringLiteral("打印"));
    int started = 0;
    bool finished = false;
    // The slot throws in the middle of its work, as a failing command would, and the exception
    // must be dealt with before it gets back to mouseClick.
    connect(&button, &QPushButton::clicked, [&] {
        ++started;
        if (number)
            throw ProgramError(number, QStringLiteral("打印失败。"));
        throw std::out_of_range("list index");
        finished = true;
    });
    button.show();
    // The click is sent once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(started, 1);
    QVERIFY(!finished); // the failing handler stops at the failing statement
    if (skipped) {
        // A skipped number ends the slot as well but is not reported.
        QVERIFY(m_reports.isEmpty());
    } else {
        QCOMPARE(m_reports.size(), 1);
        // A library exception has no number of its own and is reported as Unexpected.
        QCOMPARE(m_reports.first().number, number ? number : int(ProgramError::Unexpected));
    }
    // The program goes on: the button still works.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(started, 2);
    // Two clicks give two reports, so a first report does not block later ones.
    QCOMPARE(m_reports.size(), skipped ? 0 : 2);
    QVERIFY(m_exits.isEmpty());
}

void tst_ErrorReport::notHandledBeforeInstallation()
{
    // Undoes what init installed, so the handler is in the state it has at program start.
    SetSysErrWindow({});
    QVERIFY(!SysErrInstalled());
    QPushButton button;
    connect(&button, &QPushButton::clicked,
            [] { throw ProgramError(ProgramError::DataAccess, QStringLiteral("失败。")); });
    QVERIFY_THROWS_EXCEPTION(ProgramError, QTest::mouseClick(&button, Qt::LeftButton));
    // PrinterBusy is skipped when a handler is installed. Without one even this error is thrown
    // on, so it cannot vanish unnoticed.
    QVERIFY_THROWS_EXCEPTION(ProgramError,
                             SysErr(std::make_exception_ptr(ProgramError(ProgramError::PrinterBusy, {}))));
}

void tst_ErrorReport::errorDuringReportEndsAtOnce_data()
{
    QTest::addColumn<bool>("windowThrows"); // else the window meets a further error of the program
    QTest::newRow("further error") << false;
    QTest::newRow("window itself fails") << true;
}

// A second error while a report is open must neither open another window nor escape from SysErr;
// it ends the program with the fatal exit code.
void tst_ErrorReport::errorDuringReportEndsAtOnce()
{
    QFETCH(bool, windowThrows);
    int opened = 0;
    SetSysErrWindow([&](const ErrorReport&) {
        ++opened;
        if (windowThrows)
            throw std::bad_alloc();
        // PrinterBusy would be skipped at any other time. Raised from inside the window function,
        // it is fatal too.
        SysErr(
            std::make_exception_ptr(ProgramError(ProgramError::PrinterBusy, QStringLiteral("打印失败。"))));
    });
    SysErr(std::make_exception_ptr(ProgramError(ProgramError::DataAccess, QStringLiteral("失败。"))));
    // Reached only because the recorder returns. One window and one exit code show that the end
    // was asked for once.
    QCOMPARE(opened, 1);
    QCOMPARE(m_exits, QList<int>{ProgramEnd::FatalErrorExit});
    QVERIFY(ProgramEnd::immediate());
}

void tst_ErrorReport::dataErrNamesDriverMessage()
{
    TestFolder folder;
    QVERIFY(folder.open());
    // Created before the error, so that the message box is recorded instead of waiting for a user.
    ScriptedPresenter presenter;
    ca query;
    query.selectCmd = QStringLiteral("SELECT GoodsNoSuchField FROM Goods WHERE GoodsId = :id");
    query.params.insert(QStringLiteral("id"), 1);
    // The unknown column makes the fill fail. DataErr is given no argument and still has to find
    // the message of this failure.
    QVERIFY(!query.fill());
    DataErr();

    QCOMPARE(presenter.shown.size(), 1);
    const ScriptedPresenter::Shown box = presenter.shown.first();
    QCOMPARE(box.title, QStringLiteral("发生错误"));
    QCOMPARE(box.icon, Msg::Icon::Error);
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    // The heading takes one line and the driver's message the other, so the message must not
    // contain line breaks.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("读取数据发生错误！错误信息为："));
    QCOMPARE(lines.at(1), query.lastError());
    // The server names the column as it folds it, in lower case.
    QVERIFY2(lines.at(1).contains(QLatin1String("GoodsNoSuchField"), Qt::CaseInsensitive), qPrintable(lines.at(1)));
}

void tst_ErrorReport::waitMessages()
{
    ScriptedPresenter presenter;
    // Without an argument the default text about summing up data is shown; a text passed in
    // replaces it.
    ShowWait();
    ShowWait(QStringLiteral("正在备份数据..."));
    QCOMPARE(presenter.waits, (QList<QString>{QStringLiteral("系统正在汇总数据，请稍候..."),
                                              QStringLiteral("正在备份数据...")}));
}

// A main of its own, because the tests need the program's Application class rather than the plain
// one a Qt Test macro would create. It must exist before the first button is made.
int main(int argc, char** argv)
{
    Application application(argc, argv);
    tst_ErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreport.moc"
