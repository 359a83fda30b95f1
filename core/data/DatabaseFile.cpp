/*
 * Builds a database under a temporary name and renames it once it is complete. For demonstration
 * data there are two such steps: create goes through Data.sdb.demo.new to Data.sdb.demo, which lay
 * has filled and then renames to Data.sdb.
 */
#include "core/data/DatabaseFile.h"

#include "core/data/DemoData.h"
#include "core/datalib/Schema.h"

#include <QDir>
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
    // A file left by an interrupted run would otherwise be opened and built upon.
    QFile::remove(building);
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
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
    // Qt wants no QSqlDatabase object of this connection alive here, hence the block around db.
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        QFile::remove(building);
        return fail(why);
    }
    // QFile::rename does not overwrite, so a database that appeared since the first check stays.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        return fail(QStringLiteral("无法创建 %1。").arg(path));
    }
    return true;
}

bool lay(const QString& folder, Content content, QString* error)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Data.sdb"));
    if (QFileInfo::exists(path))
        return true;
    if (content == Content::Empty)
        return create(path, error);
    // Filled under another name, so that a program started meanwhile never opens a half-filled file.
    const QString building = path + QStringLiteral(".demo");
    const QString buildingLock = building + QStringLiteral(".lock");
    QFile::remove(building);
    const bool ok = create(building, error) && DemoData::fill(building, error);
    QFile::remove(buildingLock);
    if (ok && QFile::rename(building, path))
        return true;
    QFile::remove(building);
    // With ok set, only the rename can have failed; otherwise create or fill was given the error
    // pointer and its text is left alone.
    if (ok && error)
        *error = QStringLiteral("无法创建 %1。").arg(path);
    return false;
}

} // namespace DatabaseFile
