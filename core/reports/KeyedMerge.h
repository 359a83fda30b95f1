#pragma once

#include "core/datalib/ResultSet.h"

#include <QHash>
#include <QList>

// Joins the grouped queries of a report in memory, by a key such as GoodsId: each query runs once over the
// whole period and its rows are added to the row of the same key, instead of one query per goods.
class KeyedMerge
{
public:
    // Which number field of the source is added to which field of the target.
    struct Sum
    {
        int source;
        int target;
    };

    // The target's rows by the key field; built once, so that several sources can be merged in.
    KeyedMerge(ResultSet& target, int keyField);

    // Adds the source's fields into the target row of the same key. A key the target lacks is left out, or
    // given a new row when `addMissing` (its other fields zero or empty, the key set). False when a sum
    // leaves the 64-bit range; the target then holds part of the sums and must be refilled.
    bool add(const ResultSet& source, int sourceKey, const QList<Sum>& sums, bool addMissing = false);

private:
    ResultSet& m_target;
    int m_keyField;
    QHash<qint64, int> m_rowOfKey;
};
