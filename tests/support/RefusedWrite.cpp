/*
 * Builds a trigger from a short description and creates it in the dialect of the connection,
 * SQLite or PostgreSQL. add() notes the table of each name in a map that lives as long as the
 * program, and remove() needs that note on the server, so there a trigger must have been added by
 * the same process.
 */
#include "support/RefusedWrite.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace RefusedWrite {

namespace {

// The server drops a trigger by its table.
QHash<QString, QString>& tables()
{
    static QHash<QString, QString> byName;
    return byName;
}

bool server(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

bool exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

} // namespace

bool add(QSqlDatabase& db, const QString& name, const QString& on, const QString& message, const QString& first)
{
    static const QRegularExpression form(
        QStringLiteral("^BEFORE (INSERT|UPDATE|DELETE) ON (\\w+)(?: WHEN (.+))?$"));
    const QRegularExpressionMatch m = form.match(on);
    if (!m.hasMatch())
        return false;
    const QString event = m.captured(1), table = m.captured(2);
    // Without WHEN the condition holds for each row, so the trigger refuses whatever it fires on.
    const QString condition = m.captured(3).isEmpty() ? QStringLiteral("1 = 1") : m.captured(3);
    tables().insert(name, table);
    // The condition sits in the SELECT and not in a WHEN clause, so `first` runs even for a write
    // that is let through.
    if (!server(db))
        return exec(db, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 BEGIN %4SELECT RAISE(ABORT, '%5') WHERE %6; END")
                            .arg(name, event, table, first.isEmpty() ? QString() : first + QStringLiteral("; "), message,
                                 condition));
    // A BEFORE row trigger that returned null would skip the write; NEW is null on DELETE, hence
    // OLD there.
    return exec(db, QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                                   "%2IF %3 THEN RAISE EXCEPTION '%4'; END IF; "
                                   "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
                        .arg(name, first.isEmpty() ? QString() : first + QStringLiteral("; "), condition, message)) &&
           exec(db, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION \"%1\"()")
                        .arg(name, event, table));
}

bool remove(QSqlDatabase& db, const QString& name)
{
    if (!server(db))
        return exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    // The trigger depends on the function, so it has to be dropped first.
    return exec(db, QStringLiteral("DROP TRIGGER \"%1\" ON %2").arg(name, tables().value(name))) &&
           exec(db, QStringLiteral("DROP FUNCTION \"%1\"()").arg(name));
}

} // namespace RefusedWrite
