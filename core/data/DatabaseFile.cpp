/*
 * Builds a new database under a temporary name beside the target, fills it through Schema, and
 * renames it once the connection is closed. A failed step removes the unfinished file and reports
 * why.
 */
#include "core/data/DatabaseFile.h"

#include "core/datalib/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace DatabaseFile {

bool create(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 已经存在。").arg(path));
    const QString building = path + QStringLiteral(".new");
    // Clears what an interrupted earlier creation left behind.
    QFile::remove(building);
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        // Qt wants the handle gone before removeDatabase, hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(building);
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            // The rollback journal until the rename, so the new file is complete by itself.
            ok = Schema::create(db, &why);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(building);
        return fail(why);
    }
    // QFile::rename refuses an existing target, so a file that appeared meanwhile survives.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        return fail(QStringLiteral("无法创建 %1。").arg(path));
    }
    return true;
}

} // namespace DatabaseFile
