/*
 * Answers from a hash of one field at a time; asking for another field empties it, and a key it
 * lacks costs a pass over the whole view.
 */
#include "core/datalib/KeyIndex.h"

#include "core/datalib/MemoryCursor.h"

int KeyIndex::row(const QString& field, int key)
{
    if (const int index = m_cursor.fieldIndex(field); index != m_fieldIndex) {
        m_fieldIndex = index;
        m_rows.clear();
    }
    if (m_fieldIndex < 0)
        return -1;
    auto holds = [&](int row) {
        return row >= 0 && row < m_cursor.count() &&
               m_cursor.numberAt(m_cursor.rowIdAt(row), m_fieldIndex) == key;
    };
    if (const int known = m_rows.value(key, -1); holds(known))
        return known;
    m_rows.clear();
    m_rows.reserve(m_cursor.count());
    // insert replaces, so of duplicate keys the last view row stays.
    for (int row = 0; row < m_cursor.count(); ++row)
        m_rows.insert(int(m_cursor.numberAt(m_cursor.rowIdAt(row), m_fieldIndex)), row);
    return m_rows.value(key, -1);
}
