#pragma once

#include <QHash>
#include <QString>

class MemoryCursor;

// Where each row of an integer key stands in its cursor's view, owned by the cursor: a document of a few
// lines looks up a few goods among many thousands. A position is trusted only while it still holds its key;
// otherwise (a refill, a filter, a row added or gone) the index is built again.
class KeyIndex
{
public:
    explicit KeyIndex(const MemoryCursor& cursor) : m_cursor(cursor) {}

    // The view position of the row whose field holds the key; -1 when none does.
    int row(const QString& field, int key);

private:
    const MemoryCursor& m_cursor;
    int m_fieldIndex = -1;
    QHash<int, int> m_rows;
};
