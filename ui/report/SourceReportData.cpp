/*
 * Answers a report's questions by turning its row number into a stored row id and reading that row
 * from the table source. Once the source is destroyed, m_source is null: rowCount stays, but
 * fields come back invalid.
 */
#include "ui/report/SourceReportData.h"

#include "core/datalib/TableSource.h"

#include <algorithm>

namespace report {

SourceReportData::SourceReportData(const TableSource& source, QVector<int> rowIds, NamedValues named)
    : m_source(&source), m_rowIds(std::move(rowIds)), m_named(std::move(named))
{
}

// A view showing the ids 7, 2, 5 gives 2, 5, 7.
QVector<int> SourceReportData::inEntryOrder(const TableSource& source)
{
    QVector<int> rowIds(source.count());
    for (int row = 0; row < rowIds.size(); ++row)
        rowIds[row] = source.rowIdAt(row);
    std::sort(rowIds.begin(), rowIds.end());
    return rowIds;
}

// An unknown field or a row out of range gives an invalid QVariant. The field's type picks the
// accessor, so numbers and dates keep their type.
QVariant SourceReportData::field(int row, const QString& name) const
{
    if (!m_source || row < 0 || row >= m_rowIds.size())
        return {};
    const int f = m_source->fieldIndex(name);
    if (f < 0)
        return {};
    const int rowId = m_rowIds.at(row);
    switch (m_source->fields().at(f).type) {
    case FieldType::Currency:
        return QVariant::fromValue(m_source->currencyAt(rowId, f));
    case FieldType::Integer:
        return QVariant(qint64(m_source->numberAt(rowId, f)));
    case FieldType::Date:
        return m_source->dateAt(rowId, f);
    case FieldType::Text:
        break;
    }
    return m_source->textAt(rowId, f).toString();
}

// Names match exactly, case included; the first of duplicates wins.
QVariant SourceReportData::named(const QString& name) const
{
    for (const auto& [n, v] : m_named)
        if (n == name)
            return v;
    return {};
}

QStringList SourceReportData::fieldNames() const
{
    QStringList names;
    if (m_source)
        for (const Field& f : m_source->fields())
            names.append(f.name);
    return names;
}

QStringList SourceReportData::namedValueNames() const
{
    QStringList names;
    for (const auto& n : m_named)
        names.append(n.first);
    return names;
}

} // namespace report
