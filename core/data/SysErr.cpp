/*
 * Turns an exception into an error report and hands it to the installed window. SysErr is the way
 * in: it drops the skipped numbers and passes the rest through MakeErrorReport, and both read the
 * exception through caught(), which rethrows it to learn its type. The window and the reporting
 * flag are shared by the whole program, so a window must be installed before SysErr handles
 * anything itself.
 */
#include "core/data/SysErr.h"

#include "core/data/AppState.h"
#include "core/proc/CallStack.h"
#include "core/proc/Clock.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/ProgramError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <optional>

namespace {
ErrorReportWindow reportWindow;
bool reporting = false;

struct Caught
{
    int number = ProgramError::Unexpected;
    QString message;
    std::optional<std::source_location> where; // only a ProgramError knows where it was raised
    CallStack stack;
};

// The handlers go from the specific to the general: bad_alloc is itself a std::exception, so
// behind that handler it would lose its own number. A null pointer must be caught first, since it
// cannot be rethrown; it keeps the number Unexpected.
Caught caught(std::exception_ptr error)
{
    Caught c;
    if (!error) {
        c.message = QStringLiteral("未知类型的异常。");
        return c;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ProgramError& e) {
        c.number = e.number();
        c.message = e.message();
        c.where = e.where();
        c.stack = e.stack();
    } catch (const std::bad_alloc&) {
        c.number = ProgramError::OutOfMemory;
        c.message = QStringLiteral("内存不足。");
    } catch (const std::exception& e) {
        c.message = QStringLiteral("程序库报告异常：") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        c.message = QStringLiteral("未知类型的异常。");
    }
    return c;
}

// The statement's text only when the build's source file is at hand and not newer than the program, so
// that it cannot show a later edit; otherwise the signature of the function, which the program itself knows.
QString sourceText(const std::source_location& where)
{
    const QFileInfo source(QString::fromUtf8(where.file_name()));
    const QFileInfo program(QCoreApplication::applicationFilePath());
    if (where.line() > 0 && source.isFile() && program.isFile() &&
        source.lastModified() <= program.lastModified()) {
        QFile file(source.filePath());
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QByteArray text;
            for (quint32 n = 0; n < where.line() && !file.atEnd(); ++n)
                text = file.readLine();
            if (!file.atEnd() || !text.isEmpty())
                return QString::fromUtf8(text).trimmed();
        }
    }
    return QString::fromUtf8(where.function_name());
}

// A stack taken in the handler ends in the handler's own levels, which the report leaves out.
QStringList withoutHandler(QStringList names)
{
    static const QStringList handler = {QStringLiteral("MakeErrorReport"), QStringLiteral("SysErr"),
                                        QStringLiteral("Application::notify")};
    // Strips from the innermost end and stops at the first name that is not the handler's, so the
    // same name further out stays.
    while (!names.isEmpty() && handler.contains(names.last()))
        names.removeLast();
    return names;
}
} // namespace

void SetSysErrWindow(ErrorReportWindow window)
{
    reportWindow = std::move(window);
}

bool SysErrInstalled()
{
    return bool(reportWindow);
}

bool IsSkippedError(int number)
{
    return number == ProgramError::RedrawFailed || number == ProgramError::PrinterBusy ||
           number == ProgramError::CursorBusy;
}

ErrorReport MakeErrorReport(std::exception_ptr error)
{
    const Caught c = caught(error);
    ErrorReport r;
    r.version = app().caption();
    r.time = Clock::now();
    r.number = c.number;
    r.message = c.message;
    r.executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    // Only a ProgramError brings its place and the stack of the moment it was raised. For anything
    // else the stack is the one at this call, and line and code keep their defaults.
    if (c.where) {
        r.callStack = c.stack.names();
        if (r.callStack.isEmpty())
            r.callStack = {CallStack::procedureName(QString::fromUtf8(c.where->function_name()))};
        r.line = int(c.where->line());
        r.code = sourceText(*c.where);
    } else {
        r.callStack = withoutHandler(CallStack::capture().names());
    }
    r.transactionLevel = app().ODBCConn ? app().ODBCConn->transactionLevel() : 0;
    r.system = QSysInfo::prettyProductName() + QLatin1String("  ") + QSysInfo::kernelVersion();
    r.currentDir = QDir::toNativeSeparators(QDir::currentPath());
    r.diskBytes = QStorageInfo(QDir::currentPath()).bytesTotal();
    return r;
}

void SysErr(std::exception_ptr error)
{
    if (!reportWindow) {
        if (error)
            std::rethrow_exception(error);
        return;
    }
    // A second error while the first is being reported must not open another window, so the
    // program is abandoned.
    if (reporting) {
        ProgramEnd::abandon(ProgramEnd::FatalErrorExit);
        return;
    }
    if (IsSkippedError(caught(error).number))
        return;
    // Set before the report is built, so that an error raised while gathering its data also counts
    // as a further error.
    reporting = true;
    try {
        reportWindow(MakeErrorReport(error));
    } catch (...) {
        ProgramEnd::abandon(ProgramEnd::FatalErrorExit);
    }
    // Reached only when the window returns; without it the next error would end the program
    // unreported.
    reporting = false;
}
