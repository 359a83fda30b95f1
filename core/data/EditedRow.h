#pragma once

#include <QString>

class ca;

// The row of a shared cursor that an editor adds or changes, by its key. What the editor shows and what its
// values are written over start from the row as stored, not from the copy read when the cursor was filled, so
// that changes other program instances have stored meanwhile are neither hidden nor overwritten unseen.
class EditedRow
{
public:
    // counter: the settings-store counter of the table's ids.
    EditedRow(const QString& keyField, const QString& counter);

    // The stored row of the key re-read into the cursor before the editor shows it. False when it is not
    // there (a row deleted meanwhile leaves the cursor without a message) or the read failed (the data error
    // is shown).
    bool read(ca* cursor, int key) const;

    // The current row of the cursor, ready for the editor's values: for key 0 a new row with the next id of
    // the counter, otherwise the stored row of the key re-read. False, with no message, when there is none.
    bool start(ca& cursor, int key) const;

private:
    QString m_keyField;
    QString m_counter;
};
