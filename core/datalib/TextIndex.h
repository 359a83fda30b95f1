#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

class MemoryCursor;

// Text columns of a cursor (the goods' item numbers and bar codes) without their surrounding blanks, in the
// cursor's order and packed one after another, so that Enter in an entry screen finds a goods among a hundred
// thousand without walking the rows. Owned by its cursor and told of its changes: a changed value, a row gone
// or a refill has the column read again at the next look-up; a row added at the end is simply appended.
class TextIndex : public QObject
{
    Q_OBJECT
public:
    explicit TextIndex(MemoryCursor& cursor);

    // Reads the columns of these fields now, so that the first look-up does not wait for it.
    void prepare(const QStringList& fields);
    // The view position of the first row whose field is exactly `text` (letter case counts), else of the
    // first that begins with it; -1 when none does.
    int find(const QString& field, QStringView text);

private:
    struct Column
    {
        QString field;
        int index = -1;
        bool valid = false;
        QString chars;           // every row's value, one after another
        QVector<qsizetype> ends; // where each row's value ends in chars
    };

    Column& column(const QString& field);
    QStringView stored(int row, int index) const;
    void append(Column& c, int row) const;
    void build(Column& c) const;
    void changed(int row);
    void appended(int first, int last);
    void invalidate();

    MemoryCursor& m_cursor;
    QList<Column> m_columns;
};
