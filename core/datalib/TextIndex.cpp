/*
 * Keeps packed copies of text columns, so that a look-up scans one character array instead of
 * asking the cursor for each row. A column is registered when first asked for and built when
 * find() or prepare() meets it invalid. The cursor's signals either extend a valid column or mark
 * it invalid; the rebuild waits for the next use.
 */
#include "core/datalib/TextIndex.h"

#include "core/datalib/MemoryCursor.h"

TextIndex::TextIndex(MemoryCursor& cursor) : m_cursor(cursor)
{
    connect(&cursor, &MemoryCursor::reset, this, &TextIndex::invalidate);
    connect(&cursor, &MemoryCursor::rowRemoved, this, &TextIndex::invalidate);
    connect(&cursor, &MemoryCursor::rowChanged, this, &TextIndex::changed);
    connect(&cursor, &MemoryCursor::rowsAppended, this, &TextIndex::appended);
}

TextIndex::Column& TextIndex::column(const QString& field)
{
    for (Column& c : m_columns)
        if (c.field == field)
            return c;
    // A field the cursor lacks is registered with index -1, which find() answers with -1 and
    // prepare() skips.
    m_columns.append({field, m_cursor.fieldIndex(field)});
    return m_columns.last();
}

QStringView TextIndex::stored(int row, int index) const
{
    return m_cursor.textAt(m_cursor.rowIdAt(row), index).trimmed();
}

void TextIndex::append(Column& c, int row) const
{
    c.chars.append(stored(row, c.index));
    // The values AB, an empty text and C give the characters ABC and the ends 2, 2, 3.
    c.ends.append(c.chars.size());
}

void TextIndex::build(Column& c) const
{
    c.chars.clear();
    c.ends.clear();
    c.ends.reserve(m_cursor.count());
    for (int row = 0; row < m_cursor.count(); ++row)
        append(c, row);
    c.valid = true;
}

void TextIndex::prepare(const QStringList& fields)
{
    for (const QString& field : fields)
        if (Column& c = column(field); c.index >= 0 && !c.valid)
            build(c);
}

int TextIndex::find(const QString& field, QStringView text)
{
    Column& c = column(field);
    if (c.index < 0)
        return -1;
    if (!c.valid)
        build(c);
    const QChar* chars = c.chars.constData();
    const qsizetype n = text.size();
    int firstBeginning = -1;
    qsizetype start = 0;
    for (int row = 0; row < c.ends.size(); ++row) {
        const qsizetype end = c.ends.at(row);
        // An exact match ends the search, but a beginning is only remembered, since an exact match
        // may follow: 12 sought in the rows 123 and 12 finds row 1, not row 0. An empty text finds
        // the first empty value, else row 0.
        if (end - start >= n && QStringView(chars + start, n) == text) {
            if (end - start == n)
                return row;
            if (firstBeginning < 0)
                firstBeginning = row;
        }
        start = end;
    }
    return firstBeginning;
}

void TextIndex::changed(int row)
{
    for (Column& c : m_columns) {
        if (!c.valid)
            continue;
        // A row beyond the known ends means the column is out of step with the cursor.
        if (row >= c.ends.size()) {
            c.valid = false;
            continue;
        }
        // A posting changes stock and cost, not these: the column stays unless its own value changed.
        const qsizetype start = row == 0 ? 0 : c.ends.at(row - 1);
        if (QStringView(c.chars).mid(start, c.ends.at(row) - start) != stored(row, c.index))
            c.valid = false;
    }
}

void TextIndex::appended(int first, int last)
{
    for (Column& c : m_columns) {
        if (!c.valid)
            continue;
        // New rows can be appended only right behind the last known one; elsewhere the ends would
        // no longer match the view positions.
        if (first != c.ends.size()) {
            c.valid = false;
            continue;
        }
        for (int row = first; row <= last; ++row)
            append(c, row);
    }
}

void TextIndex::invalidate()
{
    for (Column& c : m_columns)
        c.valid = false;
}
