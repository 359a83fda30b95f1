/*
 * Stores operators with their password hash and their permissions. save() checks the name and
 * hashes the password, then opens one unit of work in which it checks the name again, writes the
 * operator's row and replaces the Permit rows. storePassword() changes the hash alone, and
 * readPermissions() fills the Permit cursor for one operator. SysUser and Permit are the shared
 * cursors of AppState, so Permit stays narrowed to the last operator after a call.
 */
#include "core/data/OperatorAccount.h"

#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"
#include "core/datalib/Schema.h"
#include "core/proc/Gbk.h"
#include "core/proc/PasswordHash.h"

namespace {

const QString IdField = QStringLiteral("UserId");

// Named like the administrator: the login would always take the administrator.
bool reserved(const QString& name)
{
    // Letter case is ignored, so "Admin" and "ADMIN" are refused as well.
    return name.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

// Whether another operator than `userId` bears the name, as the login compares names (trailing blanks
// ignored); nothing when the look-up failed.
std::optional<bool> taken(const QString& name, int userId, ODBCConn* conn)
{
    ca found;
    found.setConnection(conn);
    found.alias = QStringLiteral("operatorname");
    // The operator's own row is left out by its id, so keeping the name is no clash. Only the
    // stored side is trimmed, so the name has to come without trailing blanks.
    found.selectCmd = QStringLiteral(
        "SELECT 1 AS found FROM SysUser WHERE rtrim(UserName) = :name AND UserId <> :id LIMIT 1");
    found.params = {{QStringLiteral("name"), name}, {QStringLiteral("id"), userId}};
    if (!found.fill())
        return std::nullopt;
    return !found.isEmpty();
}

void narrowPermissions(ca& permit, int userId)
{
    const Schema::Table& t = Schema::table(QStringLiteral("Permit"));
    QStringList columns;
    for (const Field& f : t.fields)
        columns << f.name;
    // This replaces the statement of the shared cursor but not its rows: they belong to the
    // operator only after the fill() that both callers do next.
    permit.selectCmd = QStringLiteral("SELECT %1 FROM Permit WHERE UserId = :user")
                           .arg(columns.join(QStringLiteral(", ")));
    permit.params = {{QStringLiteral("user"), userId}};
}

} // namespace

std::optional<OperatorAccount::Outcome> OperatorAccount::nameRefusal(AppState& state) const
{
    // The tests that need no query come first.
    if (reserved(name))
        return Outcome::ReservedName;
    if (Gbk::width(name) > Schema::field(QStringLiteral("UserName"))->width)
        return Outcome::NameTooLong;
    const std::optional<bool> other = taken(name, userId, state.ODBCConn.get());
    if (!other)
        return Outcome::Failed;
    if (*other)
        return Outcome::NameTaken;
    return std::nullopt;
}

bool OperatorAccount::readPermissions(AppState& state, int userId)
{
    ca* permit = state.Permit.get();
    if (!permit)
        return false;
    narrowPermissions(*permit, userId);
    return permit->fill();
}

bool OperatorAccount::storePassword(AppState& state, int userId, const QString& password, StoredRow stored)
{
    ca* users = state.SysUser.get();
    ODBCConn* conn = state.ODBCConn.get();
    int row = users ? users->find(IdField, userId) : -1;
    // From here -1 means that the row is gone and -2 that re-reading it failed. Only -1 gets a
    // message of its own below; for -2 the connection's error is left as it is.
    if (row >= 0 && stored == StoredRow::ReadFirst && !users->refreshRow(row))
        row = users->find(IdField, userId) < 0 ? -1 : -2; // refreshRow drops a row deleted meanwhile
    if (row < 0) {
        if (conn && row == -1)
            conn->setLastError(QStringLiteral("找不到当前操作员的记录。"));
        return false;
    }
    // Hashed before the transaction, which holds the write lock.
    const QString hash = hashPassword(password);
    UnitOfWork unit(conn, state.Events);
    unit.enlist(*users);
    if (!unit.isOpen())
        return false;
    // The write takes the current row only, so the operator's row is made current for it. The
    // former position is put back even when the write fails, as the cursor is shared.
    const int before = users->current();
    users->setCurrent(row);
    users->setText(QStringLiteral("UserPwd"), hash);
    unit.announceMasterData(users->table);
    const bool written = unit.write(*users, MemoryCursor::Scope::CurrentRow, ca::WriteMode::Checked);
    users->setCurrent(before);
    return written && unit.commit();
}

OperatorAccount::Outcome OperatorAccount::save(AppState& state)
{
    ca* users = state.SysUser.get();
    ca* permit = state.Permit.get();
    if (!users || !permit)
        return Outcome::Failed;
    // A first check without the write lock and before the slow hash, so that a refused name is
    // answered quickly.
    if (std::optional<Outcome> refused = nameRefusal(state))
        return *refused;
    // Hashed before the transaction: the hash takes a noticeable time, and the write lock is held by then.
    const std::optional<QString> storedPassword =
        password ? std::optional(hashPassword(*password)) : std::nullopt;
    UnitOfWork unit(users->connection(), state.Events);
    unit.enlist(*users);
    unit.enlist(*permit);
    if (!unit.isOpen())
        return Outcome::Failed;
    ODBCConn* conn = unit.connection();
    // Again under the write lock: no other instance can add the name before the commit.
    const std::optional<bool> other = taken(name, userId, conn);
    if (!other)
        return Outcome::Failed;
    if (*other) {
        unit.rollback();
        return Outcome::NameTaken;
    }

    const bool adding = userId == 0;
    // Drawn on the unit's connection, inside its transaction, so that a failed save gives the id
    // back.
    const int id = adding ? GetNextId(QStringLiteral("SysUser"), conn) : userId;
    if (id == 0)
        return Outcome::Failed;
    if (adding) {
        users->append();
        users->setInteger(IdField, id);
    } else {
        const int row = users->find(IdField, id);
        // locate() makes the re-read row current for the setText calls that follow. If the row can
        // no longer be found after a failure, it was deleted meanwhile and gets its own message;
        // otherwise the read error stays.
        if (row < 0 || !users->refreshRow(row) || !users->locate(IdField, id)) {
            if (users->find(IdField, id) < 0)
                conn->setLastError(QStringLiteral("找不到此操作员的记录，它可能已被删除。"));
            return Outcome::Failed;
        }
    }
    users->setText(QStringLiteral("UserName"), name);
    users->setText(QStringLiteral("UserMemo"), memo);
    // Without a new password the stored hash is left untouched.
    if (storedPassword)
        users->setText(QStringLiteral("UserPwd"), *storedPassword);

    // The stored permissions, read under the lock, are replaced by the ticked ones.
    narrowPermissions(*permit, id);
    if (!permit->fill())
        return Outcome::Failed;
    // No comparison with the ticked modules is made: every stored row goes, and a module that
    // stays ticked gets a new row with a new PermitId.
    while (permit->count() > 0)
        permit->remove(0);
    if (!modelIds.isEmpty()) {
        // One call draws the ids for all rows: with three modules and first = 41 they become 41,
        // 42 and 43. With nothing ticked no id is drawn, and the operator is left without
        // permissions.
        const int first = GetNextId(QStringLiteral("Permit"), conn, int(modelIds.size()));
        if (first == 0)
            return Outcome::Failed;
        for (int i = 0; i < modelIds.size(); ++i) {
            permit->append();
            permit->setInteger(QStringLiteral("PermitId"), first + i);
            permit->setInteger(IdField, id);
            permit->setInteger(QStringLiteral("ModelId"), modelIds[i]);
        }
    }
    unit.announceMasterData(users->table);
    unit.announceMasterData(permit->table);
    // The operator's row is written before the permissions that carry its id, and the first
    // failure stops the chain before the commit.
    if (!unit.write(*users) ||
        !unit.write(*permit) || !unit.commit())
        return Outcome::Failed;
    // Set only after the commit, so a failed save of a new operator leaves userId at 0 and can be
    // repeated as an addition.
    userId = id;
    return Outcome::Saved;
}
