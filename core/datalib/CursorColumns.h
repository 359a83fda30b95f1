#pragma once

#include "core/datalib/Field.h"

#include <QStringView>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

// The rows of an editing cursor, held by column: numbers (Integer, Currency ticks, dates by day number, 0
// for none) as 64-bit cells, texts as UTF-16 in large shared blocks. A hundred thousand goods take a
// fraction of what a QVariant per value takes, and a scan over one field reads memory in order.
//
// Values go in and out in the cursor's storage form (int, qlonglong, QString, QDate); a value of another
// type is converted to its field's type. A text view stays valid until that cell is set again.
class CursorColumns
{
public:
    using Values = QVector<QVariant>;

    // Empty columns laid out for the fields.
    void reset(const FieldList& fields);
    int rowCount() const { return m_rows; }
    void reserve(int rows);

    int append(const Values& values); // fields the values do not reach are empty
    // A row read straight from a statement: every field's cell in field order, then finishRow().
    void appendNumber(int field, qint64 value) { m_numbers[m_slot[field]].push_back(value); }
    void appendText(int field, const char* utf8, qsizetype size);
    int finishRow() { return m_rows++; }
    Values row(int rowId) const;
    void setRow(int rowId, const Values& values);

    QVariant value(int rowId, int field) const;
    void set(int rowId, int field, const QVariant& value);
    qint64 number(int rowId, int field) const { return m_numbers[m_slot[field]][size_t(rowId)]; }
    QStringView text(int rowId, int field) const;
    bool isText(int field) const { return m_types[size_t(field)] == FieldType::Text; }

private:
    struct TextRef
    {
        quint32 block = 0;
        quint32 offset = 0;
        quint32 length = 0;
    };
    TextRef store(QStringView text);
    char16_t* reserveText(quint32 length); // room for a text at the end of the last block
    qint64 toNumber(int field, const QVariant& value) const;

    std::vector<FieldType> m_types;
    std::vector<size_t> m_slot; // field -> its column in m_numbers or m_texts
    std::vector<std::vector<qint64>> m_numbers;
    std::vector<std::vector<TextRef>> m_texts;
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<quint32> m_blockSizes;
    quint32 m_used = 0; // characters used in the last block
    int m_rows = 0;
};
