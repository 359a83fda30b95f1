/*
 * Stores rows as parallel columns, where a row id is the index into each column. A field's type
 * sends it to a number column or a text column, and m_slot gives the place there. Text cells hold
 * a block, offset and length, while the characters are packed into blocks that stay allocated
 * until reset(). Rows arrive whole through append(), or cell by cell and closed by finishRow();
 * either way each column must gain one cell per row.
 */
#include "core/datalib/CursorColumns.h"

#include "core/proc/Currency.h"
#include "core/proc/Utf8.h"

#include <QDate>
#include <algorithm>
#include <cstring>

namespace {
// Large enough that a refill of every goods takes a few hundred blocks, small enough that the unused end of
// the last one does not matter.
constexpr quint32 BlockSize = 32768;

} // namespace

void CursorColumns::reset(const FieldList& fields)
{
    m_types.clear();
    m_slot.clear();
    m_numbers.clear();
    m_texts.clear();
    m_blocks.clear();
    m_blockSizes.clear();
    m_used = 0;
    m_rows = 0;
    // Numbers and texts are counted apart: for fields Text, Integer, Text the slots are 0, 0, 1.
    for (const Field& f : fields) {
        m_types.push_back(f.type);
        if (f.type == FieldType::Text) {
            m_slot.push_back(m_texts.size());
            m_texts.emplace_back();
        } else {
            m_slot.push_back(m_numbers.size());
            m_numbers.emplace_back();
        }
    }
}

void CursorColumns::reserve(int rows)
{
    for (auto& column : m_numbers)
        column.reserve(size_t(rows));
    for (auto& column : m_texts)
        column.reserve(size_t(rows));
}

char16_t* CursorColumns::reserveText(quint32 length)
{
    // A text does not span blocks. With 32000 units used, one of 1000 would end at 33000, past
    // 32768, so it starts a new block and 768 units stay unused. A text of 40000 gets a block of
    // exactly that size.
    if (m_blocks.empty() || m_used + length > m_blockSizes.back()) {
        const quint32 size = std::max(BlockSize, length);
        m_blocks.push_back(std::make_unique<char16_t[]>(size));
        m_blockSizes.push_back(size);
        m_used = 0;
    }
    // m_used is not advanced here; the caller adds the length it really wrote. Growing m_blocks
    // moves the pointers, not the characters, so existing views stay valid.
    return m_blocks.back().get() + m_used;
}

CursorColumns::TextRef CursorColumns::store(QStringView text)
{
    const quint32 length = quint32(text.size());
    if (length == 0)
        return {};
    std::memcpy(reserveText(length), text.utf16(), length * sizeof(char16_t));
    // Built after reserveText(), which may have added a block and set m_used back to 0.
    TextRef ref{quint32(m_blocks.size() - 1), m_used, length};
    m_used += length;
    return ref;
}

void CursorColumns::appendText(int field, const char* utf8, qsizetype size)
{
    std::vector<TextRef>& column = m_texts[m_slot[field]];
    if (size == 0) {
        column.push_back({});
        return;
    }
    // UTF-16 never takes more units than the UTF-8 text has bytes (nor does a replacement character per
    // malformed byte): decoded straight into the block, whose end then moves by what it took.
    char16_t* out = reserveText(quint32(size));
    qsizetype length = decodeUtf8(reinterpret_cast<const unsigned char*>(utf8), size, out);
    // A negative length means the fast decoder gave up on the bytes. Qt then decodes them again
    // with replacement characters, overwriting whatever was left in the reserved room.
    if (length < 0) {
        const QString text = QString::fromUtf8(utf8, size);
        length = text.size();
        std::memcpy(out, text.utf16(), size_t(length) * sizeof(char16_t));
    }
    column.push_back({quint32(m_blocks.size() - 1), m_used, quint32(length)});
    m_used += quint32(length);
}

qint64 CursorColumns::toNumber(int field, const QVariant& value) const
{
    switch (m_types[size_t(field)]) {
    case FieldType::Date: {
        const QDate d = value.toDate();
        // Day number 0 is reserved for "no date"; value() turns it back into an invalid QDate.
        return d.isValid() ? d.toJulianDay() : 0;
    }
    case FieldType::Currency:
        // A Currency gives its ticks, whereas a plain number is taken as ticks already: an integer
        // 5 means 0.0005, not 5.
        if (value.metaType() == QMetaType::fromType<Currency>())
            return value.value<Currency>().ticks();
        return value.toLongLong();
    case FieldType::Integer:
        return value.toInt();
    case FieldType::Text:
        break;
    }
    return 0;
}

int CursorColumns::append(const Values& values)
{
    for (size_t f = 0; f < m_types.size(); ++f) {
        const QVariant v = qsizetype(f) < values.size() ? values[qsizetype(f)] : QVariant();
        if (m_types[f] == FieldType::Text)
            m_texts[m_slot[f]].push_back(store(v.toString()));
        else
            m_numbers[m_slot[f]].push_back(toNumber(int(f), v));
    }
    // The row id is the count before this row, so the first row gets 0.
    return m_rows++;
}

CursorColumns::Values CursorColumns::row(int rowId) const
{
    Values values;
    values.reserve(qsizetype(m_types.size()));
    for (size_t f = 0; f < m_types.size(); ++f)
        values.append(value(rowId, int(f)));
    return values;
}

void CursorColumns::setRow(int rowId, const Values& values)
{
    // Fields beyond the end of values are cleared, not left as they were.
    for (size_t f = 0; f < m_types.size(); ++f)
        set(rowId, int(f), qsizetype(f) < values.size() ? values[qsizetype(f)] : QVariant());
}

QVariant CursorColumns::value(int rowId, int field) const
{
    switch (m_types[size_t(field)]) {
    case FieldType::Text: {
        const QStringView t = text(rowId, field);
        return t.isEmpty() ? QString() : t.toString();
    }
    case FieldType::Integer:
        return int(number(rowId, field));
    case FieldType::Currency:
        return qlonglong(number(rowId, field));
    case FieldType::Date: {
        const qint64 day = number(rowId, field);
        return day == 0 ? QDate() : QDate::fromJulianDay(day);
    }
    }
    return {};
}

void CursorColumns::set(int rowId, int field, const QVariant& value)
{
    if (m_types[size_t(field)] == FieldType::Text) {
        const QString t = value.toString();
        // A new text goes to the end of the blocks and the old one's room is not reused, so
        // skipping equal texts keeps repeated saves from using up memory.
        if (text(rowId, field) != t)
            m_texts[m_slot[field]][size_t(rowId)] = store(t);
    } else {
        m_numbers[m_slot[field]][size_t(rowId)] = toNumber(field, value);
    }
}

QStringView CursorColumns::text(int rowId, int field) const
{
    const TextRef& ref = m_texts[m_slot[field]][size_t(rowId)];
    if (ref.length == 0)
        return {};
    return QStringView(m_blocks[ref.block].get() + ref.offset, qsizetype(ref.length));
}
