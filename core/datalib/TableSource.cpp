/*
 * Builds lookup by name, search, sorting and totals on the few virtual reads a concrete table
 * supplies. Names are resolved to field indexes, and view positions go through rowIdAt to row ids,
 * by which the cells are read. Dates are handled as day numbers and amounts as ticks, so one
 * integer path serves every field type but text.
 */
#include "core/datalib/TableSource.h"

#include "core/proc/Gbk.h"
#include "core/proc/ProgramError.h"

#include <algorithm>

TableSource::TableSource(const FieldList& fields, QObject* parent) : QObject(parent)
{
    setFieldList(fields);
}

void TableSource::setFieldList(const FieldList& fields)
{
    m_fields = fields;
}

// An exact match anywhere wins over an earlier one that differs in case: among "Id" and "ID", "ID"
// gives 1 and "id" gives 0.
int TableSource::fieldIndex(QStringView name) const
{
    // Names are nearly always written as declared: an exact comparison first, which costs no case folding.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name == name)
            return i;
    for (int i = 0; i < m_fields.size(); ++i)
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TableSource::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw ProgramError(ProgramError::FieldNotFound, QStringLiteral("字段 %1 不存在。").arg(name));
    return i;
}

QVariant TableSource::emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return 0;
    case FieldType::Currency:
        return qint64(0);
    case FieldType::Text:
        return QString();
    case FieldType::Date:
        return QDate();
    }
    return QVariant();
}

QVector<int> TableSource::rowIds() const
{
    QVector<int> ids(count());
    for (int row = 0; row < ids.size(); ++row)
        ids[row] = rowIdAt(row);
    return ids;
}

QVariant TableSource::value(const QString& field, int row) const
{
    // Resolved before the row is looked at, so an unknown name throws even when the table is
    // empty.
    const int f = requireField(field);
    row = row < 0 ? current() : row;
    // Still needed after the fallback, as current() is negative when no row is current.
    if (row < 0 || row >= count())
        return emptyValue(m_fields.at(f).type);
    return value(row, f);
}

Currency TableSource::currency(const QString& field, int row) const
{
    return Currency::fromTicks(value(field, row).toLongLong());
}

// Text must match exactly, letter case included. A negative start searches from the first row.
int TableSource::find(const QString& field, const QVariant& value, int from) const
{
    const int f = requireField(field);
    const FieldType type = m_fields.at(f).type;
    if (type == FieldType::Text) {
        const QString wanted = value.toString();
        for (int row = std::max(0, from); row < count(); ++row)
            if (textAt(rowIdAt(row), f) == wanted)
                return row;
        return -1;
    }
    // The wanted value is brought to the form numberAt gives: 2000-01-01 becomes 2451545, and an
    // invalid date 0, which finds the first row without a date. A plain number sought in a
    // Currency field is taken as ticks.
    qint64 wanted;
    if (value.metaType() == QMetaType::fromType<Currency>())
        wanted = value.value<Currency>().ticks();
    else if (value.typeId() == QMetaType::QDate)
        wanted = value.toDate().isValid() ? value.toDate().toJulianDay() : 0;
    else
        wanted = value.toLongLong();
    for (int row = std::max(0, from); row < count(); ++row)
        if (numberAt(rowIdAt(row), f) == wanted)
            return row;
    return -1;
}

bool TableSource::locate(const QString& field, const QVariant& value)
{
    const int row = find(field, value);
    // setCurrent is not reached with -1, which would leave no row current instead of keeping the
    // present one.
    return row >= 0 && setCurrent(row);
}

// Descending reverses the whole ascending result, ties included: ids 1, 2, 3 with keys 5, 3, 5
// give 2, 1, 3 ascending and 3, 1, 2 descending.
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
        return byKeys(std::move(keyed), order);
    }
    QVector<std::pair<qint64, int>> keyed;
    keyed.reserve(rowIds.size());
    for (int id : std::as_const(rowIds))
        keyed.append({numberAt(id, field), id});
    return byKeys(std::move(keyed), order);
}

TableSource::RowFilter TableSource::textFilter(int field, TextTest test) const
{
    // The filter holds a pointer to this table and must not be used after the table is gone.
    return [this, field, test = std::move(test)](int rowId) { return test(textAt(rowId, field)); };
}

std::optional<qint64> TableSource::total(int field) const
{
    const std::optional<QList<qint64>> sums = totals({field});
    return sums ? std::optional<qint64>(sums->first()) : std::nullopt;
}

// The check is made at each addition, so a running sum that overflows gives none for all fields,
// even if later negative rows would bring it back. A view without rows gives zeros, not none.
std::optional<QList<qint64>> TableSource::totals(const QList<int>& fields) const
{
    QList<qint64> sums(fields.size(), 0);
    for (int row = 0, n = count(); row < n; ++row) {
        const int rowId = rowIdAt(row);
        for (qsizetype k = 0; k < fields.size(); ++k)
            if (__builtin_add_overflow(sums[k], numberAt(rowId, fields[k]), &sums[k]))
                return std::nullopt;
    }
    return sums;
}
