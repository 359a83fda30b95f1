#pragma once

#include "core/datalib/ca.h"

#include <memory>

// The nine shared adapters, one per table, each filling a cursor of the table's name with every field in
// table order. Trans, List and Permit start empty: they receive new rows only (Permit is re-targeted by the
// operator editor).
namespace SharedAdapters {

const QStringList& names(); // in the order they are filled
std::unique_ptr<ca> create(const QString& table, QObject* parent = nullptr);

} // namespace SharedAdapters
