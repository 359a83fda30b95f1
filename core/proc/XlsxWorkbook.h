#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QIODevice;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A table saved as an Office Open XML workbook (.xlsx) through libxlsxwriter: a header row of captions over
// rows of cells, written row by row as they are added (the library's constant-memory mode), so a long table
// is never held twice. Cells by the type of their value as in ExcelWorkbook: text, numbers (Currency, the
// integer types, double) in their column's format, dates with a yyyy-mm-dd format, null as an empty cell. A
// table longer than a sheet goes on over further sheets, each under the same header row.
class XlsxWorkbook
{
public:
    static constexpr int MaxSheetRows = 1048576;

    explicit XlsxWorkbook(const QStringList& header, const QString& sheetName = QString());
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Per column, the decimals its numbers show with (the value stays exact); -1 or a column not given: the
    // general format. Set before the first row.
    void setColumnDecimals(const QList<int>& decimals);
    void addRow(const QVariantList& cells);
    int sheetCount() const { return m_sheets; }

    // Completes the workbook and copies it to the device; false when the library or the device failed.
    // Nothing can be added after.
    bool write(QIODevice* device);

private:
    void addSheet();

    QStringList m_header;
    QString m_sheetName;
    QTemporaryDir m_dir;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
    QList<lxw_format*> m_numberFormats; // per column, null for the general format
    int m_sheets = 0;
    int m_row = 0; // the next row of the current sheet
    bool m_failed = false;
};
