#pragma once

#include <QString>

// Creation of a new Data.sdb. The file appears whole or not at all: it is built beside its final name and
// renamed into place, and an existing file is never replaced.
namespace DatabaseFile {

bool create(const QString& path, QString* error = nullptr);

} // namespace DatabaseFile
