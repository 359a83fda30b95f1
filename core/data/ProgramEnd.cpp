/*
 * Keeps one process-wide flag and one replaceable terminator. abandon sets the flag, rolls back,
 * discards and only then terminates, because std::_Exit runs no destructors that could tidy up
 * later.
 */
#include "core/data/ProgramEnd.h"

#include "core/datalib/MemoryCursor.h"
#include "core/data/AppState.h"

#include <cstdlib>

namespace {
bool endingAtOnce = false;
ProgramEnd::Terminator terminator;
} // namespace

bool ProgramEnd::immediate()
{
    return endingAtOnce;
}

void ProgramEnd::setImmediate()
{
    endingAtOnce = true;
}

void ProgramEnd::terminate(int exitCode)
{
    if (terminator)
        terminator(exitCode);
    else
        std::_Exit(exitCode);
}

void ProgramEnd::setTerminator(Terminator t)
{
    terminator = std::move(t);
}

void ProgramEnd::abandon(int exitCode)
{
    setImmediate();
    // Nothing here may stop the program from ending: a failing step is passed over.
    try {
        // The level is read once, so the loop ends even if a rollback leaves the level unchanged.
        if (::ODBCConn* conn = app().ODBCConn.get())
            for (int level = conn->transactionLevel(); level > 0; --level)
                conn->rollbacktrans();
    } catch (...) {
    }
    const QList<MemoryCursor*> cursors = MemoryCursor::instances();
    for (MemoryCursor* cursor : cursors) {
        try {
            cursor->discard();
        } catch (...) {
        }
    }
    terminate(exitCode);
}
