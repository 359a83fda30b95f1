#pragma once

#include "core/proc/CallStack.h"

#include <source_location>
#include <stdexcept>
#include <QString>

// An unexpected error: a fault of the program or its surroundings that no screen handles. It travels as
// an exception to the global error handler, which shows the error report.
class ProgramError : public std::runtime_error
{
public:
    // Error numbers shown in the report.
    enum Number : int {
        FieldNotFound = 1734,  // a field name that the cursor does not have
        RowOutOfRange = 1426,  // a row position outside the cursor
        DataAccess = 1526,     // a database statement failed where no screen expected it
        OutOfMemory = 43,      // an allocation failed (std::bad_alloc)
        Unexpected = 1098,     // anything else
        // Minor faults that the handler skips, letting the program go on:
        RedrawFailed = 1548,   // a window could not be redrawn
        PrinterBusy = 1591,    // the printer queue refused a job
        CursorBusy = 1592,     // a cursor was in use by another operation
    };

    ProgramError(int number, const QString& message, std::source_location where = std::source_location::current())
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message), m_where(where)
    {
    }

    int number() const { return m_number; }
    QString message() const { return m_message; }
    const std::source_location& where() const { return m_where; }
    // Where the error was raised from; by the time a handler catches it those frames are gone.
    const CallStack& stack() const { return m_stack; }

private:
    int m_number;
    QString m_message;
    std::source_location m_where;
    CallStack m_stack = CallStack::capture();
};
