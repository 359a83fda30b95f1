#pragma once

#include <QString>
#include <QStringList>

// The fixed table of the program's screens. A module's command (ModelCmd of the Model table) names one
// of them with an optional argument, e.g. "cust -1"; nothing of it is ever evaluated as code.
namespace ScreenTable {

using Opener = void (*)(const QStringList& arguments);

struct Entry
{
    const char* name;
    Opener open;
};

// Opens the screen a command names; false (and nothing opened) when the table has no such screen.
bool open(const QString& command);
bool has(const QString& command);
// The names of every screen in the table, in its order.
QStringList names();

} // namespace ScreenTable
