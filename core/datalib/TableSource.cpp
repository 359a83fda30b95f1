#include "core/datalib/TableSource.h"

#include "core/proc/Gbk.h"

#include <algorithm>

TableSource::TableSource(const FieldList& fields, QObject* parent) : QObject(parent)
{
    setFieldList(fields);
}

void TableSource::setFieldList(const FieldList& fields)
{
    m_fields = fields;
    m_byName.clear();
    m_byName.reserve(fields.size());
    // The first of two fields of one name wins, as a scan would find it.
    for (int i = int(fields.size()) - 1; i >= 0; --i)
        m_byName.insert(fields[i].name.toLower(), i);
}

int TableSource::fieldIndex(QStringView name) const
{
    return m_byName.value(name.toString().toLower(), -1);
}

QVector<int> TableSource::sorted(QVector<int> rowIds, int field, Qt::SortOrder order) const
{
    if (field < 0)
        return rowIds;
    // Keys computed once per row, not once per comparison.
    if (m_fields.at(field).type == FieldType::Text) {
        QVector<std::pair<QByteArray, int>> keyed;
        keyed.reserve(rowIds.size());
        for (int id : std::as_const(rowIds))
            keyed.append({Gbk::encode(textAt(id, field)), id});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            rowIds[i] = keyed[i].second;
    } else {
        QVector<std::pair<qint64, int>> keyed;
        keyed.reserve(rowIds.size());
        for (int id : std::as_const(rowIds))
            keyed.append({numberAt(id, field), id});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            rowIds[i] = keyed[i].second;
    }
    if (order == Qt::DescendingOrder)
        std::reverse(rowIds.begin(), rowIds.end());
    return rowIds;
}

TableSource::RowFilter TableSource::textFilter(int field, TextTest test) const
{
    return [this, field, test = std::move(test)](int rowId) { return test(textAt(rowId, field)); };
}
