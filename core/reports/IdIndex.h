#pragma once

#include "core/datalib/ResultSet.h"

#include <QHash>

#include <algorithm>
#include <vector>

// A value per id: ids drawn from a counter are dense, so a table indexed by id is used when the ids are no
// sparser than a few per row; otherwise a hash.
template <typename T> class IdIndex
{
public:
    IdIndex(const ResultSet& rows, int idField, T none) : m_none(none)
    {
        qint64 low = 0, high = -1;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const qint64 id = rows.numberAt(row, idField);
            low = row == 0 ? id : std::min(low, id);
            high = row == 0 ? id : std::max(high, id);
        }
        if (low >= 0 && high < qint64(rows.rowCount()) * 4 + 1024)
            m_table.assign(size_t(high + 1), none);
    }
    T value(qint32 id) const { return inTable(id) ? m_table[size_t(id)] : m_hash.value(id, m_none); }
    void set(qint32 id, T value)
    {
        if (inTable(id))
            m_table[size_t(id)] = value;
        else
            m_hash.insert(id, value);
    }

private:
    bool inTable(qint32 id) const { return id >= 0 && size_t(id) < m_table.size(); }

    T m_none;
    std::vector<T> m_table;
    QHash<qint32, T> m_hash;
};
