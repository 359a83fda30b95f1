#pragma once

#include <QRegularExpression>
#include <QString>

// Old archives of one naming pattern give way to newer ones.
namespace ArchivePruning {

// Deletes the oldest archives in `folder` whose names match `pattern` (by the time they were written, then by
// name) until `keep` (at least 1) remain; `newest`, the one just written, always stays. Nothing of another
// name is touched, and an archive that cannot be deleted stays without another taking its place.
void prune(const QString& folder, const QRegularExpression& pattern, int keep, const QString& newest);

} // namespace ArchivePruning
