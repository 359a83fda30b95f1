#pragma once

#include <QList>
#include <QString>
#include <optional>

class AppState;

// An operator (a SysUser row) with the modules it may open (its Permit rows), written as one unit: the row
// and the whole set of its permissions land together or not at all. The name is checked before the operator
// is asked anything and again inside the writing transaction, so that another program instance cannot take
// it in between.
class OperatorAccount
{
public:
    enum class Outcome {
        Saved,
        ReservedName, // "admin" in any letter case always logs in as the administrator
        NameTooLong,  // wider than the UserName field, which would cut it
        NameTaken,    // another operator has the name, so the login could not tell them apart
        Failed,       // the check or the write failed (the connection's last error says why); nothing written
    };

    int userId = 0; // 0: a new operator, whose id is drawn when it is saved
    QString name;   // without surrounding blanks
    QString memo;
    std::optional<QString> password; // the typed password, stored in its hash form; none keeps the stored one
    QList<int> modelIds;             // the permitted modules, in the order of the Model table

    // The refusal of the name, if any: a reserved, too wide or taken name (looked up on the state's
    // connection), or Failed when the look-up failed.
    std::optional<Outcome> nameRefusal(AppState& state) const;

    // The operator row and its permissions in one transaction on the state's connection, through its cursors
    // SysUser and Permit, announced on its events. A new operator gets its id here. Unless Saved, the
    // database and both cursors are as before.
    Outcome save(AppState& state);

    // Stores the hash form of the operator's password over the row of the state's SysUser cursor, checked
    // against that row: as read (the login's upgrade of an older form, which must not overwrite a password
    // changed meanwhile) or re-read first (the operator's own change). False when the row is gone (the
    // connection's last error says so) or the write failed; the cursor is then as stored.
    enum class StoredRow { AsRead, ReadFirst };
    static bool storePassword(AppState& state, int userId, const QString& password, StoredRow row);

    // The operator's permissions read into the state's cursor Permit, whose query stays narrowed to the
    // operator; false when the read failed.
    static bool readPermissions(AppState& state, int userId);
};
