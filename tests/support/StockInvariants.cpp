/*
 * Checks stored goods, documents and lines with a fixed table of SQL queries and returns the
 * broken rules as text. Both public functions end in broken(), which opens a connection of its
 * own, runs the table in order and removes the connection again. A query yields no row on sound
 * data, so rows are the evidence and go into the message. Because the connection is separate from
 * the program's, changes in a transaction still open there are not seen.
 */
#include "StockInvariants.h"

#include "core/datalib/ConnectionFile.h"

#include <QDir>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Each query returns a row for every fault it finds.
const QList<std::pair<const char*, const char*>> Checks = {
    {"stock equals the sum of the lines",
     "SELECT g.GoodsId FROM Goods g WHERE g.GoodsStorage <> "
     "(SELECT coalesce(sum(ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)"},
    {"every line belongs to a document",
     "SELECT ListId FROM List WHERE TransId NOT IN (SELECT TransId FROM Trans)"},
    {"every document has lines", "SELECT TransId FROM Trans WHERE TransId NOT IN (SELECT TransId FROM List)"},
    {"document ids unique", "SELECT TransId FROM Trans GROUP BY TransId HAVING count(*) > 1"},
    {"line ids unique", "SELECT ListId FROM List GROUP BY ListId HAVING count(*) > 1"},
    {"document numbers unique", "SELECT TransCode FROM Trans GROUP BY TransCode HAVING count(*) > 1"},
    {"document counter covers the ids",
     "SELECT max(TransId) FROM Trans HAVING max(TransId) > "
     "(SELECT coalesce(max(CAST(SettingValue AS INTEGER)), 0) FROM Setting WHERE SettingId = 'trans')"},
    {"line counter covers the ids",
     "SELECT max(ListId) FROM List HAVING max(ListId) > "
     "(SELECT coalesce(max(CAST(SettingValue AS INTEGER)), 0) FROM Setting WHERE SettingId = 'list')"},
    {"daily counters cover the numbers",
     "SELECT TransCode FROM Trans WHERE length(TransCode) >= 13 AND CAST(substr(TransCode, 11) AS INTEGER) > "
     "coalesce((SELECT CAST(SettingValue AS INTEGER) FROM Setting WHERE SettingId = substr(TransCode, 1, "
     "10)), 0)"},
};

} // namespace

namespace {

// Given a server, databasePath is ignored; without one it names the SQLite file. A failure to
// connect becomes an entry in the list, so unreadable data cannot pass as sound.
QStringList broken(const std::optional<ConnectionFile>& server, const QString& databasePath)
{
    QStringList broken;
    // The UUID keeps the name from replacing another registered connection, such as the
    // application's own.
    const QString name = QStringLiteral("invariants-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(server ? server->driver : QStringLiteral("QSQLITE"), name);
        if (server) {
            db.setHostName(server->host);
            // Without a positive port the driver's default stays in force.
            if (server->port > 0)
                db.setPort(server->port);
            db.setUserName(server->user);
            db.setDatabaseName(server->database);
        } else {
            db.setDatabaseName(databasePath);
        }
        if (!db.open()) {
            broken << QStringLiteral("the data open: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            // SQLite answers a sound file with the single row "ok". A failing statement, no row or
            // other text counts as broken, and the checks below still run.
            if (!server && (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                            q.value(0).toString() != QLatin1String("ok")))
                broken << QStringLiteral("integrity check: ") + q.value(0).toString() + q.lastError().text();
            for (const auto& [what, sql] : Checks) {
                // A query that cannot run, for instance because a table is missing, is reported
                // under its own name and does not stop the rest.
                if (!q.exec(QLatin1String(sql))) {
                    broken << QLatin1String(what) + QStringLiteral(": ") + q.lastError().text();
                    continue;
                }
                QStringList found;
                // Five values are enough to start looking: with eight wrong goods the message
                // names the first five returned.
                while (q.next() && found.size() < 5)
                    found << q.value(0).toString();
                if (!found.isEmpty())
                    broken << QLatin1String(what) + QStringLiteral(": ") + found.join(QStringLiteral(", "));
            }
            db.close();
        }
    }
    // Must stay outside the block above: db and q have to be destroyed first, or Qt warns that the
    // connection is still in use.
    QSqlDatabase::removeDatabase(name);
    return broken;
}

} // namespace

QStringList brokenStockInvariants(const QString& databasePath)
{
    return broken(std::nullopt, databasePath);
}

QStringList brokenFolderInvariants(const QString& folder)
{
    return broken(ConnectionFile::read(folder), QDir(folder).filePath(QStringLiteral("Data.sdb")));
}
