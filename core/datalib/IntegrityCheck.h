#pragma once

#include <QString>

// SQLite's full integrity check of a database file, read-only, spread over several threads: the structure of
// the whole file (every page accounted for) in one, and each table with its indexes in another, the largest
// tables first. Together they check what one PRAGMA integrity_check does, in about the time of the largest
// table.
namespace IntegrityCheck {

enum class Result { Ok, NotADatabase, Damaged };

// The report of the first check that found a problem goes into *problem, a finding a line.
Result run(const QString& path, QString* problem = nullptr);

} // namespace IntegrityCheck
