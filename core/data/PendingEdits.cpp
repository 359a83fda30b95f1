/*
 * Writes a cursor's pending changes in one unit of work, and appends new rows under a freshly
 * drawn key.
 */
#include "core/data/PendingEdits.h"

#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"

namespace PendingEdits {

bool write(ca& adapter, DataEvents& events)
{
    // Nothing pending counts as success and opens no unit.
    if (!adapter.hasChanges())
        return true;
    UnitOfWork unit(adapter.connection(), events);
    unit.enlist(adapter, UnitOfWork::Restore::KeepPending);
    unit.announceMasterData(adapter.table);
    return unit.isOpen() && unit.write(adapter) && unit.commit();
}

bool addRow(ca& adapter, const QString& keyField, const QString& counter)
{
    // Drawn before the append, so a failed draw leaves the cursor untouched.
    const int id = GetNextId(counter, adapter.connection());
    if (id <= 0)
        return false;
    adapter.append();
    adapter.setInteger(keyField, id);
    return true;
}

} // namespace PendingEdits
