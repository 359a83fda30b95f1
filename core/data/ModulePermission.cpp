/*
 * Decides whether an operator may open a window by matching its caption to a Model row and then
 * looking for a Permit row. The first step uses the cursor in memory; only the second queries the
 * database.
 */
#include "core/data/ModulePermission.h"

#include "core/proc/WithoutBlanks.h"

#include "core/data/AppState.h"

ModulePermission::Outcome ModulePermission::check(const QString& caption, const AppState& state)
{
    const MemoryCursor& model = state.Model;
    const int nameField = model.fieldIndex(u"ModelName");
    if (nameField < 0)
        return Outcome::Granted;
    // Only the stored name goes through withoutBlanks; the caption is compared exactly as passed.
    const int row = model.find(
        [&](int rowId) { return withoutBlanks(model.textAt(rowId, nameField).toString()) == caption; });
    if (row < 0 || state.UserId == 0)
        return Outcome::Granted;

    ca permit;
    permit.setConnection(state.ODBCConn.get());
    permit.alias = QStringLiteral("permitcheck");
    permit.selectCmd =
        QStringLiteral("SELECT PermitId FROM Permit WHERE UserId = :user AND ModelId = :model");
    permit.params = {{QStringLiteral("user"), state.UserId},
                     {QStringLiteral("model"), model.integer(QStringLiteral("ModelId"), row)}};
    // Kept apart from an empty result, so a database error is not reported as a refusal.
    if (!permit.fill())
        return Outcome::Unchecked;
    return permit.isEmpty() ? Outcome::Refused : Outcome::Granted;
}
