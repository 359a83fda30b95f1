/*
 * Presents a TableSource as a Qt table model, turning stored values into typed ones and those into
 * text, and taking edits the opposite way. The source's signals drive the model's resets,
 * insertions and removals, while m_rowCount holds the count the views have been told of. Columns
 * name fields, and resolveFields() turns the names into the indexes through which cells are read.
 * Reading runs from data() through value() to cellValue() and cellText(); setData() checks
 * flags(), parses the text and writes to the MemoryCursor behind the source.
 */
#include "core/datalib/CursorModel.h"

#include "core/datalib/MemoryCursor.h"

#include <QDate>

CursorModel::CursorModel(QObject* parent) : QAbstractTableModel(parent) {}

void CursorModel::setCursor(TableSource* cursor)
{
    if (cursor == m_cursor)
        return;
    beginResetModel();
    // Drops the lambdas too, as they were connected with this model as context. Otherwise the
    // former cursor would go on changing the row count.
    if (m_cursor)
        disconnect(m_cursor, nullptr, this, nullptr);
    m_cursor = cursor;
    // A reset announced by the former cursor will no longer be finished, so its flag must not
    // silence the new cursor's signals.
    m_resetting = false;
    if (cursor) {
        // load() announces its reset twice; the model resets once.
        connect(cursor, &TableSource::aboutToReset, this, &CursorModel::beginReset);
        connect(cursor, &TableSource::reset, this, &CursorModel::endReset);
        connect(cursor, &TableSource::rowChanged, this, [this](int row) {
            // Rows at or past m_rowCount are not yet known to the views, so a change in them is
            // not reported.
            if (!m_resetting && row < m_rowCount && !m_columns.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        });
        // The cursor announces an append after the fact; the model's own count keeps the views consistent.
        connect(cursor, &TableSource::rowsAppended, this, [this](int first, int last) {
            if (m_resetting)
                return;
            beginInsertRows({}, first, last);
            m_rowCount = m_cursor->count();
            endInsertRows();
        });
        connect(cursor, &TableSource::aboutToRemoveRow, this, [this](int row) {
            if (!m_resetting)
                beginRemoveRows({}, row, row);
        });
        connect(cursor, &TableSource::rowRemoved, this, [this](int) {
            if (m_resetting)
                return;
            // The count drops between beginRemoveRows and endRemoveRows, so views asking during
            // the announcement still get the old number.
            m_rowCount = m_cursor->count();
            endRemoveRows();
        });
        // By the time destroyed is emitted the cursor's own part is already gone, so nothing is
        // read from it here. With the indexes at -1 and no rows, value() returns empty before it
        // touches the cursor.
        connect(cursor, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_rowCount = 0;
            m_fieldIndexes.fill(-1);
            endResetModel();
        });
    }
    m_rowCount = cursor ? cursor->count() : 0;
    resolveFields();
    endResetModel();
}

void CursorModel::beginReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void CursorModel::endReset()
{
    // A reset that arrives without aboutToReset still needs its own beginResetModel to pair with
    // the end below.
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    m_rowCount = m_cursor ? m_cursor->count() : 0;
    resolveFields();
    endResetModel();
}

void CursorModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_fieldColumns = false;
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void CursorModel::appendColumn(const Column& column)
{
    // While the columns are those derived from the cursor's fields, the first explicit column
    // replaces them all instead of joining them.
    if (m_fieldColumns) {
        setColumns({column});
        return;
    }
    const int at = int(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(column);
    resolveFields();
    endInsertColumns();
}

void CursorModel::setColumnMask(int column, const NumberMask& mask)
{
    // The column must exist; the index is not checked.
    m_columns[column].mask = mask;
    if (m_rowCount > 0)
        emit dataChanged(index(0, column), index(m_rowCount - 1, column));
}

void CursorModel::resolveFields()
{
    // Derived columns are rebuilt from the current cursor each time, whereas explicit ones stay
    // and have their names looked up again.
    if (m_fieldColumns) {
        m_columns.clear();
        if (m_cursor)
            for (const Field& f : m_cursor->fields())
                m_columns.append(Column{f.name, {}, {}});
    }
    // Kept parallel to m_columns, with -1 for each column while there is no cursor.
    m_fieldIndexes.clear();
    for (const Column& c : m_columns)
        m_fieldIndexes.append(m_cursor ? m_cursor->fieldIndex(c.field) : -1);
    // Header values are kept by position, so texts set earlier survive a reload with the same
    // number of columns.
    m_headers.resize(m_columns.size());
}

MemoryCursor* CursorModel::editedRows() const
{
    // Null when the storage is not a MemoryCursor; flags() then offers no editing.
    return m_cursor ? qobject_cast<MemoryCursor*>(m_cursor->storage()) : nullptr;
}

int CursorModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_fieldIndexes.size() ? m_fieldIndexes.at(column) : -1;
}

void CursorModel::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // The cells' flags depend on m_editable, so the views are told to ask for them again.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1));
}

QVariant CursorModel::value(int row, int column) const
{
    const int field = fieldIndex(column);
    // A column out of range also gives field -1, so m_columns.at() below is reached with a valid
    // index.
    if (field < 0 || row < 0 || row >= m_rowCount)
        return {};
    return cellValue(*m_cursor, m_cursor->rowIdAt(row), field, m_columns.at(column));
}

QVariant CursorModel::cellValue(const TableSource& source, int rowId, int field, const Column& column)
{
    const QVariant stored = source.valueAt(rowId, field);
    // The function receives the value as stored, which for a Currency field means ticks and not a
    // Currency.
    if (column.function)
        return column.function(stored);
    switch (source.fields().at(field).type) {
    case FieldType::Currency:
        return QVariant::fromValue(Currency::fromTicks(stored.toLongLong()));
    case FieldType::Integer:
        return stored.toInt();
    case FieldType::Date:
        return stored.toDate();
    case FieldType::Text:
        return stored.toString();
    }
    return stored;
}

QString CursorModel::cellText(const QVariant& value, const NumberMask& mask)
{
    // The format follows the type of the value and not that of the field, so the result of a
    // column function is shown by what it returns.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return mask.format(value.value<Currency>()).trimmed();
    if (value.metaType() == QMetaType::fromType<int>())
        return mask.isNull() ? QString::number(value.toInt())
                             : mask.format(Currency::fromInt(value.toInt())).trimmed();
    if (value.metaType() == QMetaType::fromType<QDate>()) {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    return value.toString();
}

QString CursorModel::displayText(int row, int column) const
{
    // The column must be in range here, because its mask is fetched even when value() would return
    // nothing.
    return cellText(value(row, column), m_columns.at(column).mask);
}

int CursorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int CursorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CursorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    // A tick column gives no display text, so the number behind it is not drawn beside the box;
    // the number remains available under UserRole.
    if (m_columns.at(index.column()).checkBox) {
        if (role == Qt::CheckStateRole)
            return value(index.row(), index.column()).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        return role == Qt::UserRole ? value(index.row(), index.column()) : QVariant();
    }
    switch (role) {
    // An editor starts from the same formatted text as the display, and setData() parses that text
    // back.
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(index.row(), index.column());
    case Qt::UserRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const QVariant v = value(index.row(), index.column());
        const bool number =
            v.metaType() == QMetaType::fromType<Currency>() || v.metaType() == QMetaType::fromType<int>();
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int field = fieldIndex(index.column());
    // flags() grants the check box only when there is a MemoryCursor and a resolved field, so both
    // can be used below without another test.
    if (role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable)) {
        const bool ticked = value.toInt() == Qt::Checked;
        editedRows()->setValueAt(m_cursor->rowIdAt(index.row()), field, ticked ? 1 : 0);
        return true;
    }
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    QVariant stored;
    switch (m_cursor->fields().at(field).type) {
    case FieldType::Text:
        stored = text;
        break;
    case FieldType::Integer: {
        bool ok = false;
        // Empty text stores 0 and leaves ok false, which is why the refusal also asks for
        // non-empty text: " 12 " gives 12, "" gives 0 and "12a" is refused.
        stored = text.trimmed().isEmpty() ? 0 : text.trimmed().toInt(&ok);
        if (!ok && !text.trimmed().isEmpty())
            return false;
        break;
    }
    case FieldType::Currency: {
        const std::optional<Currency> c = m_columns.at(index.column()).mask.parse(text);
        if (!c)
            return false;
        stored = qlonglong(c->ticks());
        break;
    }
    case FieldType::Date: {
        const QDate d = value.metaType() == QMetaType::fromType<QDate>()
                            ? value.toDate()
                            : QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
        // Cleared text is accepted and stored as a null date; other text that is no valid date is
        // refused.
        if (!d.isValid() && !text.trimmed().isEmpty())
            return false;
        stored = d;
        break;
    }
    }
    // No dataChanged is emitted here; for cell values it comes from the cursor's rowChanged,
    // connected in setCursor().
    editedRows()->setValueAt(m_cursor->rowIdAt(index.row()), field, stored);
    return true;
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A column with a function is read-only, since nothing turns its shown value back into the
    // stored one.
    if (m_editable && editedRows() && fieldIndex(index.column()) >= 0 &&
        !m_columns.at(index.column()).function)
        f |= m_columns.at(index.column()).checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // Edit and display share one entry here as in setHeaderData(), so a header set under either
    // role is found under both. Without one, the field name is shown.
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    const QVariant v = m_headers.at(section).value(role);
    if (v.isValid() || role != Qt::DisplayRole)
        return v;
    return m_columns.at(section).field;
}

bool CursorModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return false;
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    m_headers[section].insert(role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
