#pragma once

#include <QString>

// SQLite's full integrity check of a database file, read-only, spread over several threads: the structure of
// the whole file (every page of every table and index, quick_check) in one, and each index against its table
// in another, the largest tables first: the index holds as many entries as the table rows, and every row's
// entry (its values and rowid) is found in it. A table with a unique, partial or expression index is checked
// whole by integrity_check instead. Together they check what one PRAGMA integrity_check does, in about the
// time of the largest index.
namespace IntegrityCheck {

enum class Result { Ok, NotADatabase, Damaged };

// The report of the first check that found a problem goes into *problem, a finding a line.
Result run(const QString& path, QString* problem = nullptr);

} // namespace IntegrityCheck
