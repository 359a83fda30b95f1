/*
 * Adds rows of one result set into another by key, using a hash from key to target row that is
 * built once and extended as rows are appended. Should the target hold a key twice, the later row
 * receives the sums.
 */
#include "core/reports/KeyedMerge.h"

KeyedMerge::KeyedMerge(ResultSet& target, int keyField) : m_target(target), m_keyField(keyField)
{
    m_rowOfKey.reserve(target.rowCount());
    for (int rowId = 0; rowId < target.rowCount(); ++rowId)
        m_rowOfKey.insert(target.numberAt(rowId, keyField), rowId);
}

bool KeyedMerge::add(const ResultSet& source, int sourceKey, const QList<Sum>& sums, bool addMissing)
{
    for (int rowId = 0; rowId < source.rowCount(); ++rowId) {
        const qint64 key = source.numberAt(rowId, sourceKey);
        auto at = m_rowOfKey.constFind(key);
        int target;
        if (at != m_rowOfKey.constEnd()) {
            target = *at;
        } else if (addMissing) {
            target = m_target.appendRow();
            m_target.setNumber(target, m_keyField, key);
            // Recorded at once, so that a later source row with the same key adds to this row
            // instead of appending another.
            m_rowOfKey.insert(key, target);
        } else {
            continue;
        }
        for (const Sum& s : sums) {
            const std::optional<Currency> sum =
                Currency::checkedSum(m_target.currencyAt(target, s.target), source.currencyAt(rowId, s.source));
            if (!sum)
                return false;
            m_target.setNumber(target, s.target, sum->ticks());
        }
    }
    return true;
}
