#pragma once

#include <QString>

class ca;
class DataEvents;

// What a list editor has typed into its cursor, written in one unit of work. When the write fails the rows
// stay pending, so that the operator can correct them and save again.
namespace PendingEdits {

bool write(ca& adapter, DataEvents& events);

// A new pending row whose key is the next number of the settings-store counter, drawn at once (and used up
// even when the row is discarded); false, with no row added, when the draw failed.
bool addRow(ca& adapter, const QString& keyField, const QString& counter);

} // namespace PendingEdits
