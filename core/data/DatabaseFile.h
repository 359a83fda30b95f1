#pragma once

#include <QString>

// Creation of a new Data.sdb. The file appears whole or not at all: it is built beside its final name and
// renamed into place, and an existing file is never replaced.
namespace DatabaseFile {

bool create(const QString& path, QString* error = nullptr);

// Lays Data.sdb into a folder that has none, with the demonstration data or empty; an existing one is
// left as it is (true).
enum class Content { Empty, Demonstration };
bool lay(const QString& folder, Content content, QString* error = nullptr);

} // namespace DatabaseFile
