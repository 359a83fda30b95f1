#pragma once

class ca;
class DataEvents;

// What a list editor has typed into its cursor, written in one unit of work. When the write fails the rows
// stay pending, so that the operator can correct them and save again.
namespace PendingEdits {

bool write(ca& adapter, DataEvents& events);

} // namespace PendingEdits
