#pragma once

#include <functional>

// Ending the program outside the exit dialog: after a fatal error, a restore, a data clearing or a failed
// start. Once the program is ending at once, the main window's close requests skip the exit dialog.
class ProgramEnd
{
public:
    using Terminator = std::function<void(int exitCode)>;
    static constexpr int FatalErrorExit = 1;

    // True once close requests must go straight to termination; the start-up code's close handler asks.
    static bool immediate();
    static void setImmediate();

    // Leaves the process at once: no event loop, no exit dialog, no destructors of windows.
    static void terminate(int exitCode);
    // Tests put a terminator that records and returns; an empty one restores the real one.
    static void setTerminator(Terminator terminator);

    // Unsaved work is discarded, not saved: rolls back the open transaction of the shared connection,
    // discards the pending changes of every cursor, then terminates.
    static void abandon(int exitCode);
};
