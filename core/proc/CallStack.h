#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The return addresses of the active functions at one moment. Capturing is cheap and happens whenever an
// unexpected error is raised; naming reads the program file's symbol table and happens only for a report.
class CallStack
{
public:
    static CallStack capture();
    // The program's own functions, outermost first, without parameter lists. Library frames, the
    // capture itself and the error's constructor are left out; empty when the program file carries no
    // symbols (a stripped build) or the platform gives no trace.
    QStringList names() const;

    // "void ca::write(MemoryCursor::Scope) const" -> "ca::write"
    static QString procedureName(const QString& signature);

private:
    std::vector<void*> m_frames; // innermost first
};
