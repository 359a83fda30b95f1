#pragma once

#include "core/proc/ErrorReport.h"

#include <exception>
#include <functional>

// The global error handler. Every unexpected error reaches it once start-up has installed the report
// window; three minor error numbers are skipped and the program goes on.

// Shows a report and ends the program; the user interface provides it (the core shows no windows).
using ErrorReportWindow = std::function<void(const ErrorReport&)>;

// Installing the window installs the handler; an empty window uninstalls it.
void SetSysErrWindow(ErrorReportWindow window);
bool SysErrInstalled();

// 1548, 1591 and 1592.
bool IsSkippedError(int number);

// The report of `error` and of the program's state now.
ErrorReport MakeErrorReport(std::exception_ptr error);

// Handles `error`: a ProgramError, another std::exception or anything else thrown. A skipped number returns
// at once; any other opens the report window, which ends the program. A further error while the window is
// open ends the program at once. Before installation the error is rethrown: it is not the handler's.
void SysErr(std::exception_ptr error = std::current_exception());
