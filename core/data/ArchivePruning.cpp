/*
 * Lists the matching files of one folder, sorts them oldest first and deletes from the front until
 * the surplus is used up.
 */
#include "core/data/ArchivePruning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ArchivePruning {

void prune(const QString& folder, const QRegularExpression& pattern, int keep, const QString& newest)
{
    QFileInfoList archives;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (pattern.match(f.fileName()).hasMatch())
            archives.append(f);
    // A keep of 0 or less counts as 1; 12 archives with a keep of 10 leave an excess of 2.
    const qsizetype excess = archives.size() - std::max(keep, 1);
    if (excess <= 0)
        return;
    std::stable_sort(archives.begin(), archives.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                    : a.fileName() < b.fileName();
    });
    const QString kept = QFileInfo(newest).absoluteFilePath();
    qsizetype deleted = 0;
    for (const QFileInfo& f : std::as_const(archives)) {
        if (deleted == excess)
            break;
        // Skipped without being counted, so the next oldest goes instead, for example when a clock
        // set back sorts the newest first.
        if (f.absoluteFilePath() == kept)
            continue;
        QFile::remove(f.absoluteFilePath());
        ++deleted;
    }
}

} // namespace ArchivePruning
