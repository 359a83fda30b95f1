#pragma once

#include "core/datalib/MemoryCursor.h"

// The local tables beside the program (Model, ReportList) are UTF-8 text files: a first line with the field
// names, then one row per line, fields separated by tabs. Blank lines and lines starting with '#' are skipped.
namespace LocalTable {

// Fills `into` with the file's rows; false (and `into` unchanged) when the file is missing, its header does
// not name exactly `fields`, a row has the wrong number of fields, or an integer field holds no integer.
bool load(const QString& path, const FieldList& fields, MemoryCursor& into, QString* error = nullptr);

FieldList modelFields();
FieldList reportListFields();

} // namespace LocalTable
