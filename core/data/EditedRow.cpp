/*
 * Finds the row by key among those the cursor already holds, then re-reads it, so a row stored
 * elsewhere since the last fill counts as not there.
 */
#include "core/data/EditedRow.h"

#include "core/datalib/ca.h"
#include "core/data/DataErr.h"
#include "core/data/SettingsStore.h"

EditedRow::EditedRow(const QString& keyField, const QString& counter)
    : m_keyField(keyField), m_counter(counter)
{
}

bool EditedRow::read(ca* cursor, int key) const
{
    const int row = cursor ? cursor->find(m_keyField, key) : -1;
    if (row < 0)
        return false;
    if (cursor->refreshRow(row))
        return true;
    // refreshRow drops a row deleted meanwhile, so one still found here means that the read itself
    // failed.
    if (cursor->find(m_keyField, key) >= 0)
        DataErr();
    return false;
}

bool EditedRow::start(ca& cursor, int key) const
{
    if (key == 0) {
        const int id = GetNextId(m_counter, cursor.connection());
        // A zero id is a failed draw; leaving before append() keeps an empty row out of the
        // cursor.
        if (id == 0)
            return false;
        cursor.append();
        cursor.setInteger(m_keyField, id);
        return true;
    }
    const int row = cursor.find(m_keyField, key);
    return row >= 0 && cursor.refreshRow(row) && cursor.locate(m_keyField, key);
}
