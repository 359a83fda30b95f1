#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads one stream of an OLE2 compound document held in memory, following its sector chains with every
// index checked: a damaged document gives no value, never a read outside the bytes or an endless chain.
namespace CompoundFileReader {
// The stream directly under the root storage whose name equals `name` (case ignored).
std::optional<QByteArray> stream(const QByteArray& file, const QString& name);
} // namespace CompoundFileReader
