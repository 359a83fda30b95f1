#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The cells of one sheet as a file holds them, whatever its format: text (QString), number (double), date
// (QDate), empty (a null QVariant) or a formula without its result (UnsavedResult). Rows keep the number the
// spreadsheet program shows for them (from 1), so that a fault can be pointed to; rows without any cell are
// left out.
//
// One import holds at most MaxRows rows and MaxCells cells: a file beyond them is refused as it is read,
// so that no file, however small on disk, can fill the memory.
class SheetTable
{
public:
    static constexpr int MaxRows = 200000;
    static constexpr qint64 MaxCells = 2500000;

    struct Row
    {
        int number = 0;
        QVariantList cells;
    };

    // A formula cell whose file holds no result to trust: it is read as this, never as a value.
    struct UnsavedResult
    {
        bool operator==(const UnsavedResult&) const { return true; }
    };

    struct Sheet
    {
        QString name;
        bool hidden = false;
    };

    // Reads a .xls, .xlsx or .csv file, told apart by its content (an .xlsx renamed .xls still reads), the
    // suffix deciding only for text; `sheet` is the index of the sheet to read, -1 for the one the file
    // opens on (its active sheet when visible, else the first visible one). False with the reason in `error`.
    bool read(const QString& path, QString* error, int sheet = -1);

    // False, and nothing more taken, once the limits are passed.
    bool append(int number, QVariantList cells);
    const QList<Row>& rows() const { return m_rows; }
    int columnCount() const { return m_columns; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool overLimit() const { return m_overLimit; }

    // The sheets of the file and the index of the one read.
    const QList<Sheet>& sheets() const { return m_sheets; }
    int sheetIndex() const { return m_sheet; }
    void setSheets(QList<Sheet> sheets, int read);
    // The sheet a file opens on: `active` when it is a visible sheet, else the first visible one.
    static int openingSheet(const QList<Sheet>& sheets, int active);

    // The whole file for a reader that needs it so, refused beyond `limit` bytes; false with the reason.
    static bool fileBytes(const QString& path, qint64 limit, QByteArray* bytes, QString* error);

    // Why a file beyond the limits is refused.
    static QString tooLargeText();
    // Why a file that is not what it claims to be is refused.
    static QString damagedText();
    static bool isUnsavedResult(const QVariant& cell);

    // A cell as text: numbers without trailing zeros (up to 15 significant digits, what a spreadsheet keeps;
    // an exponent only below 0.0001 and from 10^15), dates as yyyy-MM-dd, empty as "".
    static QString text(const QVariant& cell);

private:
    QList<Row> m_rows;
    QList<Sheet> m_sheets;
    int m_sheet = 0;
    int m_columns = 0;
    qint64 m_cells = 0;
    bool m_overLimit = false;
};

Q_DECLARE_METATYPE(SheetTable::UnsavedResult)
