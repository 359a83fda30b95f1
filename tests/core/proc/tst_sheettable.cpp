/*
 * Has Python write workbooks and CSV files into a temporary folder, reads them back with
 * SheetTable, and compares row numbers, cell texts and cell types with what was written. Ordinary
 * files are read in this process. Hostile and damaged ones go to a separate reader program under a
 * memory ceiling, and the line it prints is compared, so that a crash or runaway allocation shows
 * up as a failed check. Slots that need a Python writer package skip themselves when it is not
 * installed.
 */
#include "core/proc/SheetTable.h"

#include "PythonReader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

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
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void damagedXls_data();
    void damagedXls();
    void sheetTheBookOpensOn_data();
    void sheetTheBookOpensOn();
    void xlsFormulaResults();
    void xlsxFormulaWithoutResult();

private:
    // One folder serves the whole run, so slots must use distinct file names. QTemporaryDir
    // removes it with the test object.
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

// Turns each row into its sheet number, a colon and the cell texts joined by bars, so that tables
// compare as plain string lists. A cell left out before the last one shows as nothing between two
// bars, as in "6:|个|0.1", and a skipped row shows as a jump in the numbers.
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
    // The CSV numbers are formatted with %.15g because Python would write the float 1.0 as "1.0",
    // while the cell's text is "1". The closing print gives PythonReader::run the JSON object it
    // parses; without it the run would report a parse error.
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
    // PythonReader::run writes to this only on failure, so it has to start out empty.
    QString error;
    PythonReader::run(script, {xlsx, csv}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SheetTable fromXlsx, fromCsv;
    QVERIFY2(fromXlsx.read(xlsx, &error), qPrintable(error));
    QVERIFY2(fromCsv.read(csv, &error), qPrintable(error));
    // Pins the count on its own, since two readers losing the same rows would still agree with
    // each other.
    QCOMPARE(fromXlsx.rows().size(), 60000);
    // Compares texts and row numbers, so the two formats need not hold a cell in the same type.
    QCOMPARE(described(fromXlsx), described(fromCsv));
}

// The kind selects the branch of the Writers script, while the suffix names the file for the
// reader. The title row is the one place where the formats may differ.
void tst_SheetTable::sameRowsFromEveryFormat_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title"); // how the merged title row reads
    // An .xlsx gives the merged title in all four columns it covers. The .xls gives it in the
    // first cell only, and a CSV has just the one field.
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
    // The script takes what follows "csv:" as the Python encoding name, here utf-8-sig, which
    // writes the byte-order mark.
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
    // Finds the Python module to look for: csv kinds need csv, xls needs xlwt, and the others are
    // named after their module up to the dash, so "xlsxwriter-inline" gives "xlsxwriter".
    const QString module = kind.startsWith(QLatin1String("csv")) ? QStringLiteral("csv")
                           : kind == QLatin1String("xls")        ? QStringLiteral("xlwt")
                                                                 : kind.section(QLatin1Char('-'), 0, 0);
    if (!PythonReader::hasModule(module))
        QSKIP("the Python writer is not installed (tools/ensure-packages)");
    // The colon of a csv kind becomes a dash in the file name: "csv:gbk" is written to
    // csv-gbk.csv.
    const QString path = m_dir.filePath(
        QStringLiteral("%1.%2").arg(QString(kind).replace(QLatin1Char(':'), QLatin1Char('-')), suffix));
    QString error;
    PythonReader::run(Writers, {kind, path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    SheetTable table;
    QVERIFY2(table.read(path, &error), qPrintable(error));
    // Row 4 was written empty and is left out, yet the rows after it keep their sheet numbers.
    // Empty cells at the end of a row are dropped, as after 23 in row 5, while those before a
    // value stay. In the CSV the quoted line break in row 5 does not count as a row, so the next
    // one is still 6.
    const QStringList expected = {title,
                                  QStringLiteral("2:品名规格|单位|参考入库价|入库日期"),
                                  QStringLiteral("3:签字笔|支|2.5|2026-12-01"),
                                  QStringLiteral("5:A4 纸, \"70g\"\n白色|包|23"),
                                  QStringLiteral("6:|个|0.1"),
                                  QStringLiteral("7:订书机||1234567.891")};
    QCOMPARE(described(table), expected);
    // The width is that of the widest row, though the title and later rows may be shorter.
    QCOMPARE(table.columnCount(), 4);
    // Index 2 is sheet row 3, the one with the date. A CSV holds only the text of a date, so its
    // type is not checked there.
    if (suffix != QLatin1String("csv"))
        QCOMPARE(table.rows()[2].cells[3].typeId(), QMetaType::QDate);
}

void tst_SheetTable::xlsxCellsPlacedByReference()
{
    // Rows and cells left out of the file, a row without its number, a header merged over two rows, a
    // carriage return the format escapes.
    if (!PythonReader::hasModule(QStringLiteral("xlsxwriter")))
        QSKIP("xlsxwriter is not installed");
    // The cells written are A1:A2 merged, B2, D2, AB3 and C40, so rows 4 to 39 do not exist in the
    // file.
    const QString path = m_dir.filePath(QStringLiteral("sparse.xlsx"));
    QString error;
    PythonReader::run(QStringLiteral(R"(
import sys, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
ws = book.add_worksheet()
ws.merge_range('A1:A2', '品名规格')
ws.write('B2', '单位')
ws.write('D2', '两行\r\n备注')
ws.write('C40', '远处')
ws.write('AB3', 7)
book.close()
print('{}')
)"),
                      {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SheetTable table;
    QVERIFY2(table.read(path, &error), qPrintable(error));
    // Rows are stored one after another, not by sheet number: indexes 0 to 3 stand for sheet rows
    // 1, 2, 3 and 40.
    QCOMPARE(table.rows().size(), 4);
    QCOMPARE(table.rows()[0].cells.value(0).toString(), QStringLiteral("品名规格"));
    // The merged header is repeated in the second row it covers. Using value() makes a row that is
    // too short fail the comparison instead of stopping the program.
    QCOMPARE(table.rows()[1].cells.value(0).toString(), QStringLiteral("品名规格"));
    QCOMPARE(table.rows()[1].cells.value(1).toString(), QStringLiteral("单位"));
    QCOMPARE(table.rows()[1].cells.value(3).toString(), QStringLiteral("两行\r\n备注")); // written "_x000D_"
    QCOMPARE(table.rows()[2].number, 3);
    // Column AB is 26 + 2 = 28, so the row is filled with empty cells up to index 27, where the 7
    // stands.
    QCOMPARE(table.rows()[2].cells.size(), 28);
    QCOMPARE(table.rows()[2].cells[27].toDouble(), 7.0);
    QCOMPARE(table.rows()[3].number, 40);
    QCOMPARE(table.rows()[3].cells.value(2).toString(), QStringLiteral("远处"));
}

// One row for each way a file can fail at the door: content that does not fit its suffix, bytes in
// no known encoding, and a suffix that is not handled.
void tst_SheetTable::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a workbook") << "a.xls" << QByteArray("plain text, no compound file");
    // Begins with the two letters a zip archive starts with, so a look at those alone would take
    // it for one.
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
    // A failed read must leave a message and no rows, so that a caller cannot go on with half a
    // table.
    QVERIFY(table.isEmpty());
}

namespace {

// Workbooks made to break a reader: the sheet part written as a stream so that Python never holds it.
const QString Hostile = QStringLiteral(R"(
import sys, zipfile
kind, path = sys.argv[1], sys.argv[2]
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
BOOK = ('<workbook ' + NS + ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')
def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)
def write(chunks, shared=None, merges='', doctype=''):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', BOOK)
        z.writestr('xl/_rels/workbook.xml.rels', RELS)
        if shared is not None:
            z.writestr('xl/sharedStrings.xml', shared)
        with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:
            f.write((doctype + '<worksheet ' + NS + '><sheetData>').encode())
            for chunk in chunks:
                f.write(chunk.encode())
            f.write(('</sheetData>' + merges + '</worksheet>').encode())
first = '<row r="1">' + cell('A1', '品名规格') + '</row><row r="2">' + cell('A2', '签字笔') + '</row>'
if kind == 'unpacks beyond a sheet':
    write([first] + [' ' * (1 << 20)] * 300)
elif kind == 'packed tighter than a sheet':
    write([first] + [('<row>' + cell('', '办公用品') + '</row>') * 20000] * 40)
elif kind == 'merged down to row 2147483647':
    write([first], merges='<mergeCells><mergeCell ref="A2:A2147483647"/><mergeCell ref="A2:A1048576"/></mergeCells>')
elif kind == 'merged over a far cell':
    rows = ''.join('<row r="%d">%s</row>' % (r, cell('A%d' % r, 'x')) for r in range(3, 1000))
    write([first, rows, '<row r="1000">' + cell('XFD1000', 'far') + '</row>'],
          merges='<mergeCells>' + '<mergeCell ref="A1:XFD1048576"/>' * 50 + '</mergeCells>')
elif kind == 'more rows than an import takes':
    write([first] + [''.join('<row r="%d">%s</row>' % (r, cell('A%d' % r, 'x')) for r in range(k, k + 1000))
                     for k in range(3, 201003, 1000)])
elif kind == 'cells far to the right':
    write([first] + ['<row r="%d">%s</row>' % (r, cell('XFD%d' % r, 'x')) for r in range(3, 200)])
elif kind == 'shared string index out of range':
    write(['<row r="1"><c r="A1" t="s"><v>5</v></c></row>'], shared='<sst ' + NS + '><si><t>a</t></si></sst>')
elif kind == 'broken shared strings':
    write(['<row r="1"><c r="A1" t="s"><v>0</v></c></row>'], shared='<sst ' + NS + '><si><t>a</t></si><si><t>b')
elif kind == 'broken sheet':
    write([first, '<row r="3"><c r="A3"'])
elif kind == 'entities expanding a billion times':
    entities = ['<!ENTITY e0 "办公用品">'] + ['<!ENTITY e%d "%s">' % (k, ('&e%d;' % (k - 1)) * 10) for k in range(1, 10)]
    write(['<row r="1">' + cell('A1', '&e9;') + '</row>'], doctype='<!DOCTYPE worksheet [' + ''.join(entities) + ']>')
elif kind == 'small':
    write([first])
print('{}')
)");

// Reads the file in a program of its own whose data may not grow past `ceiling`, as the kernel keeps it;
// what the program printed, or why it did not end normally. The address sanitizer's own memory alone is past
// any such ceiling: built with it, the reader runs without one, so that the sanitizer still watches it read
// the hostile files.
QString readUnderCeiling(const QString& path, qint64 ceiling, qint64* ms)
{
    QProcess child;
#if !defined(__SANITIZE_ADDRESS__)
    // The modifier runs in the child after the fork and before the reader is started, so the limit
    // binds the reader and not this test. Only async-signal-safe work may be done there, which is
    // why it makes one plain system call on a value captured beforehand.
    child.setChildProcessModifier([ceiling] {
        // Soft and hard limit are set alike. On Linux RLIMIT_DATA counts private writable mappings
        // as well as the heap, so large allocations are held to it too.
        const rlimit limit{rlim_t(ceiling), rlim_t(ceiling)};
        setrlimit(RLIMIT_DATA, &limit);
    });
#else
    Q_UNUSED(ceiling);
#endif
    QElapsedTimer clock;
    clock.start();
    // The build has to define the macro as the path of the reader program, which gets the file as
    // its only argument.
    child.start(QStringLiteral(VEMORA_SHEET_CHILD), {path});
    // On this return ms is left as the caller set it. Leaving the function destroys the QProcess,
    // which kills a program still running.
    if (!child.waitForFinished(60000))
        return QStringLiteral("did not end in 60 s");
    *ms = clock.elapsed();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("ended abnormally: ") + QString::fromUtf8(child.readAllStandardError());
    // The program prints one line, either "rows 2 columns 1" in that form or "refused " and the
    // reason; trimming takes off the line end.
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

} // namespace

// The kind is at once the row name, the file name and the branch of the Hostile script, so the
// spellings must agree: a kind the script does not know writes no file and reports no error.
void tst_SheetTable::hostileWorkbooks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");
    // Built from SheetTable's own texts, so rewording a message does not break the test.
    const QString tooLarge = QStringLiteral("refused ") + SheetTable::tooLargeText();
    const QString damaged = QStringLiteral("refused ") + SheetTable::damagedText();
    // Two real rows followed by 300 blocks of 1 MiB of spaces, which pack down to very little.
    QTest::newRow("unpacks beyond a sheet") << "unpacks beyond a sheet" << damaged;
    // 40 blocks of 20000 identical rows, 800000 in all, whose cells carry an empty reference.
    QTest::newRow("packed tighter than a sheet") << "packed tighter than a sheet" << damaged;
    // The merge runs to the largest 32-bit signed number, but only rows 1 and 2 hold cells. The
    // expected two rows show that a merge does not create rows of its own.
    QTest::newRow("merged down to row 2147483647") << "merged down to row 2147483647"
                                                   << "rows 2 columns 1";
    // The file has 1000 rows and one cell in XFD, column 16384. Filling the merged area over those
    // rows would make 1000 × 16384, over 16 million cells, and the script repeats the merge 50
    // times.
    QTest::newRow("merged over a far cell") << "merged over a far cell" << tooLarge;
    // Writes rows 1 to 201002 with one short cell each. The 60000 rows of longXlsxReadInParts have
    // to stay below this limit.
    QTest::newRow("more rows than an import takes") << "more rows than an import takes" << tooLarge;
    // Only 197 rows have a cell in column 16384, but since rows are filled up to their last cell
    // they would take about 3.2 million cells.
    QTest::newRow("cells far to the right") << "cells far to the right" << tooLarge;
    // The cell asks for string 5 of a list that holds one.
    QTest::newRow("shared string index out of range") << "shared string index out of range" << damaged;
    // The cell uses string 0, which is complete, and the list breaks off in the next one. The book
    // is refused all the same.
    QTest::newRow("broken shared strings") << "broken shared strings" << damaged;
    // The first two rows are well formed, but a sheet that breaks off in row 3 must not be passed
    // on as a shorter one.
    QTest::newRow("broken sheet") << "broken sheet" << damaged;
    // Nine levels of ten references each turn the four characters of the first entity into a
    // billion copies, some 12 GB in UTF-8.
    QTest::newRow("entities expanding a billion times") << "entities expanding a billion times" << damaged;
}

void tst_SheetTable::hostileWorkbooks()
{
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    const QString path = m_dir.filePath(kind + QStringLiteral(".xlsx"));
    const QString small = m_dir.filePath(QStringLiteral("small.xlsx"));
    QString error;
    PythonReader::run(Hostile, {kind, path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    PythonReader::run(Hostile, {QStringLiteral("small"), small}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The program's own data with a file of two rows, and no more than 100 MB above it for any file.
    qint64 ms = 0;
    // 64 MiB for the program itself and 100 MiB on top, so the hostile file is read under 164 MiB.
    constexpr qint64 Own = qint64(64) << 20, Above = qint64(100) << 20;
    // Run first to show that the reader starts and works within its own share. Without it, a
    // refusal below might owe to a ceiling that is too low for any file.
    QCOMPARE(readUnderCeiling(small, Own, &ms), QStringLiteral("rows 2 columns 1"));
    QCOMPARE(readUnderCeiling(path, Own + Above, &ms), outcome);
    // The second call has overwritten ms, so this is the time of the hostile file alone, program
    // start included.
    QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
}

// The names are passed to the script in damagedXls, which changes a few bytes of a sound file of
// 300 rows.
void tst_SheetTable::damagedXls_data()
{
    // An .xls of xlwt with its compound file broken where a reader follows indexes.
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    // The header's entry for the first FAT sector is set to 0x7FFFFFF0; multiplied by the 512-byte
    // sector size it lies far outside the file and overflows 32 bits.
    QTest::newRow("FAT sector beyond the file") << "fat";
    QTest::newRow("directory beyond the file") << "directory";
    // The first 128 entries of the FAT, one sector of them, each name themselves as the next
    // sector, so following a chain without a bound would never end.
    QTest::newRow("sector chain looping on itself") << "loop";
    // Only the length in the directory's second entry is raised, so reserving memory by the stated
    // length would ask for about 2 GB.
    QTest::newRow("stream longer than its chain") << "size";
    // A record's length field is set to 65535 while its data stays as it was.
    QTest::newRow("workbook records cut") << "records";
}

void tst_SheetTable::damagedXls()
{
    QFETCH(QString, damage);
    if (!PythonReader::hasModule(QStringLiteral("xlwt")))
        QSKIP("python3-xlwt is not installed");
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.xls").arg(damage));
    QString error;
    // The script finds a sector as 512 * (number + 1), because the header fills the first 512
    // bytes. It reads the sector number from the same header field that the fat and directory
    // cases overwrite.
    PythonReader::run(QStringLiteral(R"(
import struct, sys, xlwt
damage, path = sys.argv[1], sys.argv[2]
book = xlwt.Workbook(encoding='utf-8')
ws = book.add_sheet('货品')
for r in range(300):
    ws.write(r, 0, '签字笔%d' % r); ws.write(r, 1, r * 1.5)
book.save(path)
data = bytearray(open(path, 'rb').read())
if damage == 'cut':
    data = data[:1500]
elif damage == 'fat':
    struct.pack_into('<I', data, 0x4C, 0x7FFFFFF0)
elif damage == 'directory':
    struct.pack_into('<I', data, 0x30, 0x7FFFFFF0)
elif damage == 'loop':
    fat = 512 * (struct.unpack_from('<I', data, 0x4C)[0] + 1)
    for k in range(128):
        struct.pack_into('<I', data, fat + 4 * k, k)
elif damage == 'size':
    directory = 512 * (struct.unpack_from('<I', data, 0x30)[0] + 1)
    struct.pack_into('<I', data, directory + 128 + 120, 0x7FFFFFF0)
elif damage == 'records':
    at = data.find(b'\x85\x00')
    struct.pack_into('<H', data, at + 2, 0xFFFF)
open(path, 'wb').write(bytes(data))
print('{}')
)"),
                      {damage, path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    qint64 ms = 0;
    // The same ceiling as in hostileWorkbooks, 64 + 100 MiB.
    const QString outcome = readUnderCeiling(path, qint64(164) << 20, &ms);
    // Only the start is compared, so the reason may differ from one kind of damage to another.
    // This check has to come before the time: after a time-out ms is still 0 and would pass.
    QVERIFY2(outcome.startsWith(QStringLiteral("refused ")), qPrintable(outcome));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
}

// The writer is also the name of the Python module that is looked for.
void tst_SheetTable::sheetTheBookOpensOn_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("xlsx by openpyxl") << "openpyxl";
    QTest::newRow("xls by xlwt") << "xlwt";
}

void tst_SheetTable::sheetTheBookOpensOn()
{
    // Instructions on a hidden first sheet, a second sheet of notes, the data on the third, active one;
    // the same again with the active sheet hidden, when the first visible one is read.
    QFETCH(QString, writer);
    if (!PythonReader::hasModule(writer))
        QSKIP("the Python writer is not installed");
    // The active sheet is index 2, the third, in both runs. The third argument only decides
    // whether that sheet is hidden: with 1 it is, with 0 it is visible.
    const QString script = QStringLiteral(R"(
import sys
writer, path, active = sys.argv[1], sys.argv[2], int(sys.argv[3])
sheets = [('说明', True, '请在第三张表中填写'), ('备注', False, '备注'), ('货品', active == 1, '品名规格')]
if writer == 'openpyxl':
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for name, hidden, text in sheets:
        ws = book.create_sheet(name)
        ws['A1'] = text
        ws.sheet_state = 'hidden' if hidden else 'visible'
    book.active = 2
    book.save(path)
else:
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    for name, hidden, text in sheets:
        ws = book.add_sheet(name)
        ws.write(0, 0, text)
        ws.visibility = 1 if hidden else 0
    book.active_sheet = 2
    book.save(path)
print('{}')
)");
    const QString suffix = writer == QLatin1String("xlwt") ? QStringLiteral("xls") : QStringLiteral("xlsx");
    // With 0 the active third sheet is visible and is read. With 1 it is hidden, and since the
    // first sheet is hidden too, the second is the first visible one.
    for (const auto& [active, expected] :
         {std::pair{0, QStringLiteral("品名规格")}, {1, QStringLiteral("备注")}}) {
        const QString path = m_dir.filePath(QStringLiteral("sheets%1.%2").arg(active).arg(suffix));
        QString error;
        PythonReader::run(script, {writer, path, QString::number(active)}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        SheetTable table;
        QVERIFY2(table.read(path, &error), qPrintable(error));
        QCOMPARE(table.sheets().size(), 3);
        QCOMPARE(table.sheets()[0].name, QStringLiteral("说明"));
        QVERIFY(table.sheets()[0].hidden);
        // read() was called without a sheet number, so this is the sheet it chose by itself.
        QCOMPARE(table.rows().value(0).cells.value(0).toString(), expected);
        // Any sheet can be chosen, a hidden one too; renamed .xls, an .xlsx still reads by its content.
        const QString renamed = path + (suffix == QLatin1String("xlsx") ? QStringLiteral(".xls") : QString());
        // An .xls keeps its name and is not copied. QFile::copy refuses to overwrite, which works
        // here because the name differs between the two passes.
        QVERIFY(renamed == path || QFile::copy(path, renamed));
        // The same table is read into again, and the checks below show that the new sheet replaces
        // the rows of the first read.
        QVERIFY2(table.read(renamed, &error, 0), qPrintable(error));
        QCOMPARE(table.sheetIndex(), 0);
        QCOMPARE(table.rows().value(0).cells.value(0).toString(), QStringLiteral("请在第三张表中填写"));
    }
}

void tst_SheetTable::xlsFormulaResults()
{
    // xlwt stores no result for its formulas; the results LibreOffice would store are then written into the
    // records as a spreadsheet program keeps them: a number, a text (in the record after), a truth value, an
    // error. A formula without a result is never read as a value.
    if (!PythonReader::hasModule(QStringLiteral("xlwt")))
        QSKIP("python3-xlwt is not installed");
    // The byte pair that marks a formula can occur elsewhere, so the script also checks row,
    // column and size before it writes the 8-byte result. A result ending in FF FF is not a
    // number; its first byte tells text (0), truth value (1) and error (2) apart. The text record
    // has 4 + 10 = 14 bytes, exactly those of the cell record it replaces, so nothing after it
    // moves.
    const QString script = QStringLiteral(R"(
import struct, sys, xlwt
path, stored = sys.argv[1], sys.argv[2] == 'stored'
book = xlwt.Workbook(encoding='utf-8')
ws = book.add_sheet('货品')
ws.write(0, 0, '签字笔')
ws.write(0, 1, xlwt.Formula('10*1.25'))
ws.write(0, 2, xlwt.Formula('2+3'))
ws.write(0, 3, xlwt.Formula('"box"&"-12"'))
ws.write(0, 4, 'placeholder')
ws.write(0, 5, xlwt.Formula('1=1'))
ws.write(0, 6, xlwt.Formula('1/0'))
book.save(path)
if stored:
    data = bytearray(open(path, 'rb').read())
    results = {1: struct.pack('<d', 12.5), 2: struct.pack('<d', 5.0),
               3: bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]), 5: bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF]),
               6: bytes([2, 0, 7, 0, 0, 0, 0xFF, 0xFF])}
    at = 0
    while True:
        at = data.find(b'\x06\x00', at)
        if at < 0:
            break
        size, row, col = struct.unpack_from('<HHH', data, at + 2)
        if row == 0 and col in results and 20 <= size < 64:
            data[at + 10:at + 18] = results.pop(col)
        at += 2
    # The text result goes in the STRING record after its formula: in place of the shared-string cell
    # that follows it, a record of the same length.
    label = data.find(struct.pack('<HHHH', 0x00FD, 10, 0, 4))
    data[label:label + 14] = struct.pack('<HHHB', 0x0207, 10, 7, 0) + b'box-12x'
    open(path, 'wb').write(bytes(data))
print('{}')
)");
    // The first pass reads the file as xlwt leaves it, the second after the script has put results
    // in.
    for (const QString& kind : {QStringLiteral("unsaved"), QStringLiteral("stored")}) {
        const QString path = m_dir.filePath(kind + QStringLiteral(".xls"));
        QString error;
        PythonReader::run(script, {path, kind}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        SheetTable table;
        QVERIFY2(table.read(path, &error), qPrintable(error));
        QCOMPARE(table.rows().size(), 1);
        const QVariantList cells = table.rows()[0].cells;
        QCOMPARE(cells.size(), 7);
        if (kind == QLatin1String("unsaved")) {
            // The columns that hold formulas; 0 and 4 are plain texts.
            for (int c : {1, 2, 3, 5, 6})
                QVERIFY2(SheetTable::isUnsavedResult(cells[c]), qPrintable(QString::number(c)));
            continue;
        }
        QCOMPARE(cells[1], QVariant(12.5));
        QCOMPARE(cells[2], QVariant(5.0));
        // The formula itself would give "box-12". The extra x shows that the stored text is read
        // and nothing is calculated.
        QCOMPARE(cells[3], QVariant(QStringLiteral("box-12x")));
        // The record of the placeholder in this column was used up for the text result, so the
        // cell is empty, but it keeps its place before columns 5 and 6.
        QVERIFY(cells[4].isNull());
        // A truth value comes out as the number 1, and the error in the next column as its text.
        QCOMPARE(cells[5], QVariant(1.0));
        QCOMPARE(cells[6], QVariant(QStringLiteral("#DIV/0!")));
    }
}

void tst_SheetTable::xlsxFormulaWithoutResult()
{
    // openpyxl writes formulas without results; xlsxwriter stores 0 or the result it is given, and both tell
    // the reader to work every formula out again. Only a book saved with its results (as a spreadsheet
    // program saves it: the request taken out) gives them.
    if (!PythonReader::hasModule(QStringLiteral("openpyxl")) ||
        !PythonReader::hasModule(QStringLiteral("xlsxwriter")))
        QSKIP("the Python writers are not installed");
    // The xlsxwriter book is first saved beside the target and then copied entry by entry. Only
    // for "saved" does the copy drop fullCalcOnLoad from the workbook part, so the two books
    // differ in nothing but that request.
    const QString script = QStringLiteral(R"(
import sys, zipfile, openpyxl, xlsxwriter
writer, path = sys.argv[1], sys.argv[2]
if writer == 'openpyxl':
    book = openpyxl.Workbook()
    book.active.append(['签字笔', '=10*1.25', '=2+3'])
    book.save(path)
else:
    book = xlsxwriter.Workbook(path + '.tmp')
    ws = book.add_worksheet()
    ws.write('A1', '签字笔')
    ws.write_formula('B1', '=10*1.25', None, 12.5)
    ws.write_formula('C1', '=2+3')
    book.close()
    with zipfile.ZipFile(path + '.tmp') as source, zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            data = source.read(item.filename)
            if writer == 'saved' and item.filename == 'xl/workbook.xml':
                data = data.replace(b' fullCalcOnLoad="1"', b'')
            target.writestr(item, data)
print('{}')
)");
    for (const QString& writer :
         {QStringLiteral("openpyxl"), QStringLiteral("xlsxwriter"), QStringLiteral("saved")}) {
        const QString path = m_dir.filePath(QStringLiteral("formula-%1.xlsx").arg(writer));
        QString error;
        PythonReader::run(script, {writer, path}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        SheetTable table;
        QVERIFY2(table.read(path, &error), qPrintable(error));
        const QVariantList cells = table.rows().value(0).cells;
        // Formulas without a result still take up their cells, so a caller can tell them from
        // empty ones.
        QCOMPARE(cells.size(), 3);
        if (writer == QLatin1String("saved")) {
            QCOMPARE(cells[1], QVariant(12.5));
            QCOMPARE(cells[2], QVariant(0.0)); // the result as the book holds it
        } else {
            // For xlsxwriter the file does hold 12.5 here, the right result, but the request to
            // recalculate makes it count as unsaved like the 0 beside it.
            QVERIFY2(SheetTable::isUnsavedResult(cells[1]), qPrintable(writer));
            QVERIFY2(SheetTable::isUnsavedResult(cells[2]), qPrintable(writer));
        }
    }
}

// Provides a QCoreApplication without a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_SheetTable)
#include "tst_sheettable.moc"
