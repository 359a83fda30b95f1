#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The cells of one sheet as a file holds them, whatever its format: text (QString), number (double), date
// (QDate) or empty (a null QVariant). Rows keep the number the spreadsheet program shows for them (from 1),
// so that a fault can be pointed to; rows without any cell are left out.
class SheetTable
{
public:
    struct Row
    {
        int number = 0;
        QVariantList cells;
    };

    // Reads a .xls, .xlsx or .csv file, told apart by its suffix; false with the reason in `error`.
    bool read(const QString& path, QString* error);

    void append(int number, QVariantList cells);
    const QList<Row>& rows() const { return m_rows; }
    int columnCount() const { return m_columns; }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // A cell as text: numbers without exponent or trailing zeros (up to 15 significant digits, what a
    // spreadsheet keeps), dates as yyyy-MM-dd, empty as "".
    static QString text(const QVariant& cell);

private:
    QList<Row> m_rows;
    int m_columns = 0;
};
