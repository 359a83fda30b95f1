#include "core/proc/SheetTable.h"

#include "PythonReader.h"

#include <QTemporaryDir>
#include <QTest>

// Spreadsheets written by other programs (Python's xlwt, xlsxwriter, openpyxl and csv) read into one table
// of cells: the same sheet gives the same rows whatever its format.
class tst_SheetTable : public QObject
{
    Q_OBJECT
private slots:
    void sameRowsFromEveryFormat_data();
    void sameRowsFromEveryFormat();
    void xlsxCellsPlacedByReference();
    void longXlsxReadInParts();
    void unreadableFiles_data();
    void unreadableFiles();

private:
    QTemporaryDir m_dir;
};

namespace {

// One sheet, by every writer: a title merged over the four columns, the header, a date, an empty row, a
// cell left out, a field with a comma, a quote and a line break, numbers as a spreadsheet holds them.
const QString Writers = QStringLiteral(R"(
import csv, datetime, sys
kind, path = sys.argv[1], sys.argv[2]
title = '办公用品清单'
rows = [['品名规格', '单位', '参考入库价', '入库日期'],
        ['签字笔', '支', 2.5, datetime.date(2026, 12, 1)],
        None,
        ['A4 纸, "70g"\n白色', '包', 23, None],
        [None, '个', 0.1, None],
        ['订书机', None, 1234567.891, None]]
if kind == 'xls':
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    ws = book.add_sheet('货品')
    day = xlwt.easyxf(num_format_str='YYYY-MM-DD')
    ws.write_merge(0, 0, 0, 3, title)
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row or []):
            if v is not None:
                ws.write(r, c, v, day if isinstance(v, datetime.date) else xlwt.Style.default_style)
    book.save(path)
elif kind.startswith('xlsxwriter'):
    import xlsxwriter
    book = xlsxwriter.Workbook(path, {'constant_memory': kind.endswith('inline')})
    ws = book.add_worksheet('货品')
    day = book.add_format({'num_format': 'yyyy"年"m"月"d"日"'})
    ws.merge_range(0, 0, 0, 3, title)
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row or []):
            if isinstance(v, datetime.date):
                ws.write_datetime(r, c, datetime.datetime(v.year, v.month, v.day), day)
            elif v is not None:
                ws.write(r, c, v)
    book.close()
elif kind == 'openpyxl':
    import openpyxl
    book = openpyxl.Workbook()
    ws = book.active
    ws.cell(1, 1, title)
    ws.merge_cells('A1:D1')
    for r, row in enumerate(rows, 2):
        for c, v in enumerate(row or [], 1):
            if v is not None:
                ws.cell(r, c, v)
    book.save(path)
else:
    with open(path, 'w', newline='', encoding=kind[4:]) as f:
        w = csv.writer(f)
        w.writerow([title])
        for row in rows:
            w.writerow(['' if v is None else v.isoformat() if isinstance(v, datetime.date) else v for v in row or []])
print('{}')
)");

QStringList described(const SheetTable& table)
{
    QStringList rows;
    for (const SheetTable::Row& row : table.rows()) {
        QStringList cells;
        for (const QVariant& cell : row.cells)
            cells << SheetTable::text(cell);
        rows << QString::number(row.number) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// A sheet of several megabytes is cut at row starts and read on several threads; the rows come out as the
// same sheet's CSV gives them, in order, none lost or doubled at a cut.
void tst_SheetTable::longXlsxReadInParts()
{
    if (!PythonReader::hasModule(QStringLiteral("xlsxwriter")))
        QSKIP("the Python writer is not installed (tools/ensure-packages)");
    const QString script = QStringLiteral(R"(
import csv, sys, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
ws = book.add_worksheet()
with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    for r in range(60000):
        row = ['货品%d' % r, '第%d行的备注，长一些' % (r * 7), r * 0.25, r % 97]
        ws.write_row(r, 0, row)
        w.writerow(row[:2] + ['%.15g' % v for v in row[2:]])
book.close()
print('{}')
)");
    const QString xlsx = m_dir.filePath(QStringLiteral("long.xlsx")), csv = m_dir.filePath(QStringLiteral("long.csv"));
    QString error;
    PythonReader::run(script, {xlsx, csv}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SheetTable fromXlsx, fromCsv;
    QVERIFY2(fromXlsx.read(xlsx, &error), qPrintable(error));
    QVERIFY2(fromCsv.read(csv, &error), qPrintable(error));
    QCOMPARE(fromXlsx.rows().size(), 60000);
    QCOMPARE(described(fromXlsx), described(fromCsv));
}

void tst_SheetTable::sameRowsFromEveryFormat_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title"); // how the merged title row reads
    const QString spread = QStringLiteral("1:办公用品清单|办公用品清单|办公用品清单|办公用品清单");
    const QString alone = QStringLiteral("1:办公用品清单");
    QTest::newRow("xls by xlwt, merged title in its first cell") << "xls"
                                                                 << "xls" << alone;
    QTest::newRow("xlsx by xlsxwriter, shared strings") << "xlsxwriter"
                                                        << "xlsx" << spread;
    QTest::newRow("xlsx by xlsxwriter, inline strings") << "xlsxwriter-inline"
                                                        << "xlsx" << spread;
    QTest::newRow("xlsx by openpyxl") << "openpyxl"
                                      << "xlsx" << spread;
    QTest::newRow("csv in UTF-8 with byte-order mark") << "csv:utf-8-sig"
                                                       << "csv" << alone;
    QTest::newRow("csv in GBK") << "csv:gbk"
                                << "csv" << alone;
}

void tst_SheetTable::sameRowsFromEveryFormat()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QFETCH(QString, title);
    const QString module = kind.startsWith(QLatin1String("csv")) ? QStringLiteral("csv")
                           : kind == QLatin1String("xls")        ? QStringLiteral("xlwt")
                                                                 : kind.section(QLatin1Char('-'), 0, 0);
    if (!PythonReader::hasModule(module))
        QSKIP("the Python writer is not installed (tools/ensure-packages)");
    const QString path = m_dir.filePath(
        QStringLiteral("%1.%2").arg(QString(kind).replace(QLatin1Char(':'), QLatin1Char('-')), suffix));
    QString error;
    PythonReader::run(Writers, {kind, path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    SheetTable table;
    QVERIFY2(table.read(path, &error), qPrintable(error));
    const QStringList expected = {title,
                                  QStringLiteral("2:品名规格|单位|参考入库价|入库日期"),
                                  QStringLiteral("3:签字笔|支|2.5|2026-12-01"),
                                  QStringLiteral("5:A4 纸, \"70g\"\n白色|包|23"),
                                  QStringLiteral("6:|个|0.1"),
                                  QStringLiteral("7:订书机||1234567.891")};
    QCOMPARE(described(table), expected);
    QCOMPARE(table.columnCount(), 4);
    if (suffix != QLatin1String("csv"))
        QCOMPARE(table.rows()[2].cells[3].typeId(), QMetaType::QDate);
}

void tst_SheetTable::xlsxCellsPlacedByReference()
{
    // Rows and cells left out of the file, a row without its number, a header merged over two rows.
    if (!PythonReader::hasModule(QStringLiteral("xlsxwriter")))
        QSKIP("xlsxwriter is not installed");
    const QString path = m_dir.filePath(QStringLiteral("sparse.xlsx"));
    QString error;
    PythonReader::run(QStringLiteral(R"(
import sys, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
ws = book.add_worksheet()
ws.merge_range('A1:A2', '品名规格')
ws.write('B2', '单位')
ws.write('C40', '远处')
ws.write('AB3', 7)
book.close()
print('{}')
)"),
                      {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SheetTable table;
    QVERIFY2(table.read(path, &error), qPrintable(error));
    QCOMPARE(table.rows().size(), 4);
    QCOMPARE(table.rows()[0].cells.value(0).toString(), QStringLiteral("品名规格"));
    QCOMPARE(table.rows()[1].cells.value(0).toString(), QStringLiteral("品名规格"));
    QCOMPARE(table.rows()[1].cells.value(1).toString(), QStringLiteral("单位"));
    QCOMPARE(table.rows()[2].number, 3);
    QCOMPARE(table.rows()[2].cells.size(), 28);
    QCOMPARE(table.rows()[2].cells[27].toDouble(), 7.0);
    QCOMPARE(table.rows()[3].number, 40);
    QCOMPARE(table.rows()[3].cells.value(2).toString(), QStringLiteral("远处"));
}

void tst_SheetTable::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a workbook") << "a.xls" << QByteArray("plain text, no compound file");
    QTest::newRow("not a zip") << "a.xlsx" << QByteArray("PK but no archive");
    QTest::newRow("neither UTF-8 nor GBK") << "a.csv" << QByteArray("\xff\xfe\x80\x80,\x81");
    QTest::newRow("unknown suffix") << "a.ods" << QByteArray("x");
}

void tst_SheetTable::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    SheetTable table;
    QString error;
    QVERIFY(!table.read(file.fileName(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(table.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SheetTable)
#include "tst_sheettable.moc"
