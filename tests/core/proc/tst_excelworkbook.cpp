/*
 * Builds workbooks with ExcelWorkbook, saves them as .xls files in a temporary directory, has
 * Python's xlrd read them back and compares the JSON it prints with the expected cells. The
 * helpers text, number, date and empty build those expected cells in the shape the script emits,
 * so both sides must change together. writeAndRead joins the two halves and reports trouble
 * through its error string, which the tests check before they look at the data. The sheet name
 * test and the refused column counts do without xlrd and ask the workbook itself.
 */
#include "core/proc/Currency.h"
#include "core/proc/ExcelWorkbook.h"

#include "PythonReader.h"

#include <QBuffer>
#include <QDate>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class tst_ExcelWorkbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void headerAndRows();
    void splitsIntoSheets_data();
    void splitsIntoSheets();
    void columnLimit_data();
    void columnLimit();
    void sheetNames_data();
    void sheetNames();

private:
    // The tests pass an empty string as error; if it is still empty afterwards, the file was
    // written, read and free of complaints, and the returned object can be relied on.
    QJsonObject writeAndRead(const ExcelWorkbook& book, QString* error);

    QTemporaryDir m_dir;
    // Raised before each use, so every workbook of the run gets a file name of its own (book1.xls,
    // book2.xls and so on) and cannot be mixed up with an earlier one.
    int m_files = 0;
};

namespace {

// Every cell as [kind, value]: numbers by their shortest repr, so a value off by one bit shows; dates
// also with the day xlrd makes of them. With formatting_info and verbosity, xlrd also logs every
// inconsistency it meets in the records; those lines are the complaints.
const QString XlrdScript = QStringLiteral(R"(
import io, json, sys, xlrd
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, verbosity=1, formatting_info=True)
def cell(c):
    if c.ctype == xlrd.XL_CELL_TEXT:
        return ['text', c.value]
    if c.ctype == xlrd.XL_CELL_NUMBER:
        return ['number', repr(c.value)]
    if c.ctype == xlrd.XL_CELL_DATE:
        day = xlrd.xldate.xldate_as_datetime(c.value, book.datemode).date().isoformat() if c.value >= 61 else ''
        return ['date', repr(c.value), day]
    if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ['empty']
    return ['other', repr(c.value)]
sheets = [{'name': s.name, 'rows': [[cell(s.cell(r, c)) for c in range(s.ncols)] for r in range(s.nrows)]}
          for s in book.sheets()]
complaints = [l for l in log.getvalue().splitlines() if any(w in l for w in ('WARNING', 'NOTE', 'ERROR', '***'))]
print(json.dumps({'biff': book.biff_version, 'codepage': book.codepage, 'log': '\n'.join(complaints), 'sheets': sheets}))
)");

QJsonArray text(const QString& s)
{
    return {"text", s};
}

// The repr is that of a Python float, so whole numbers need their ".0": 42 is expected as "42.0".
QJsonArray number(const QString& repr)
{
    return {"number", repr};
}

// The day must be empty for serials below 61, because the script converts only from 61 on.
QJsonArray date(const QString& serial, const QString& day)
{
    return {"date", serial, day};
}

// Stands for a blank cell as well as for one that was never written: the script walks every row to
// the full width of the sheet and gives both the same kind.
QJsonArray empty()
{
    return {"empty"};
}

// The count is in repetitions, not bytes: 127 times a Chinese character makes 254 bytes in GBK.
QString repeated(const char* s, int n)
{
    return QString::fromUtf8(s).repeated(n);
}

} // namespace

// Goes through a real file because the reader is a separate Python process that gets only a path.
// The later checks run only while error is empty, so the first problem is the one reported.
QJsonObject tst_ExcelWorkbook::writeAndRead(const ExcelWorkbook& book, QString* error)
{
    QFile file(m_dir.filePath(QStringLiteral("book%1.xls").arg(++m_files)));
    if (!file.open(QIODevice::WriteOnly) || !book.write(&file)) {
        *error = QStringLiteral("writing failed");
        return {};
    }
    // Closing flushes the buffered bytes; without it the Python process could find an incomplete
    // file.
    file.close();
    const QJsonObject found = PythonReader::run(XlrdScript, {file.fileName()}, error);
    // xlrd gives the BIFF version times ten, so 50 is BIFF5. That format stores text as bytes in a
    // code page, which is why the page must be 936, the one for GBK.
    if (error->isEmpty() && found["biff"].toInt() != 50)
        *error = QStringLiteral("BIFF version %1").arg(found["biff"].toInt());
    else if (error->isEmpty() && found["codepage"].toInt() != 936)
        *error = QStringLiteral("code page %1").arg(found["codepage"].toInt());
    else if (error->isEmpty() && !found["log"].toString().isEmpty())
        *error = found["log"].toString();
    return found;
}

// A skip in initTestCase skips all tests of the class, so a machine without xlrd reports them as
// skipped and not as failed.
void tst_ExcelWorkbook::initTestCase()
{
    if (!PythonReader::hasModule(QStringLiteral("xlrd")))
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    QVERIFY(m_dir.isValid());
}

void tst_ExcelWorkbook::cells_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QJsonArray>("expected");
    QTest::newRow("chinese text") << QVariant("办公用品") << text("办公用品");
    QTest::newRow("mixed text") << QVariant("A4纸（红）") << text("A4纸（红）");
    QTest::newRow("digits stay text") << QVariant("0012") << text("0012");
    // One byte for the letter and 127 times two for the characters make exactly 255, the longest
    // text a cell keeps.
    QTest::newRow("255 bytes kept whole")
        << QVariant("a" + repeated("纸", 127)) << text("a" + repeated("纸", 127));
    // 128 characters need 256 bytes, one too many. A cut at byte 255 would split the last
    // character, so 127 characters, or 254 bytes, remain.
    QTest::newRow("cut before a half character")
        << QVariant(repeated("纸", 128)) << text(repeated("纸", 127));
    // The emoji takes two UTF-16 units in a QString but must become a single question mark, so the
    // replacement has to work on whole characters.
    QTest::newRow("character outside GBK") << QVariant(QString::fromUtf8("笔\U0001F600笔")) << text("笔?笔");
    QTest::newRow("euro sign") << QVariant("5€") << text("5?");
    QTest::newRow("radical coded at FE50") << QVariant(QString::fromUtf8("\u2E81纸")) << text("?纸");
    QTest::newRow("private use") << QVariant(QString::fromUtf8("\uE000纸")) << text("?纸");
    // Empty text and a null value both leave the cell empty; no text cell of length zero may come
    // back.
    QTest::newRow("empty text") << QVariant("") << empty();
    QTest::newRow("null") << QVariant() << empty();
    QTest::newRow("integer") << QVariant(42) << number("42.0");
    QTest::newRow("negative double") << QVariant(-0.5) << number("-0.5");
    // Currency counts in ticks of one ten-thousandth, so -123456789 ticks are -12345.6789.
    QTest::newRow("negative currency")
        << QVariant::fromValue(Currency::fromTicks(-123456789)) << number("-12345.6789");
    QTest::newRow("four decimals") << QVariant::fromValue(Currency::fromTicks(10001)) << number("1.0001");
    QTest::newRow("smallest tick") << QVariant::fromValue(Currency::fromTicks(1)) << number("0.0001");
    QTest::newRow("zero currency") << QVariant::fromValue(Currency()) << number("0.0");
    QTest::newRow("date") << QVariant(QDate(2024, 3, 15)) << date("45366.0", "2024-03-15");
    // Excel's calendar has a 29 February 1900, serial 60, that never existed. The real 28 February
    // is therefore 59 and 1 March is 61; a plain count of days would be off by one on one side of
    // the gap.
    QTest::newRow("after the missing leap day") << QVariant(QDate(1900, 3, 1)) << date("61.0", "1900-03-01");
    QTest::newRow("first countable day") << QVariant(QDate(1900, 1, 1)) << date("1.0", "");
    QTest::newRow("day before the missing leap day") << QVariant(QDate(1900, 2, 28)) << date("59.0", "");
    // Dates are stored as serials from 1900-01-01, serial 1, up to the year 9999. Days outside
    // that range come back as ISO text, so the value is not lost.
    QTest::newRow("before 1900 as text") << QVariant(QDate(1899, 12, 31)) << text("1899-12-31");
    QTest::newRow("after 9999 as text") << QVariant(QDate(10000, 1, 1)) << text("10000-01-01");
    QTest::newRow("invalid date") << QVariant(QDate()) << empty();
    QTest::newRow("other type as text") << QVariant(true) << text("true");
}

// The fixed "x" in the second column keeps the row two cells wide even when the value under test
// is empty, and shows that the cell after it is still read correctly.
void tst_ExcelWorkbook::cells()
{
    QFETCH(QVariant, value);
    QFETCH(QJsonArray, expected);
    ExcelWorkbook book({"值", "后"});
    book.addRow({value, "x"});
    QString error;
    const QJsonObject found = writeAndRead(book, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray rows = found["sheets"][0]["rows"].toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].toArray(), (QJsonArray{expected, text("x")}));
}

// The second row is shorter than the header and the third has a null in the middle; both must come
// back with empty cells in the right columns. A lone sheet carries the base name without a number.
void tst_ExcelWorkbook::headerAndRows()
{
    ExcelWorkbook book({"编号", "名称", "数量", "入库日期"}, "当前库存");
    book.addRow({"0001", "订书机", QVariant::fromValue(Currency::fromTicks(125000)), QDate(2024, 1, 2)});
    book.addRow({"0002", "回形针"});
    book.addRow({"0003", QVariant(), QVariant::fromValue(Currency::fromTicks(-30000)), QDate(2023, 12, 31)});
    QCOMPARE(book.sheetCount(), 1);
    QString error;
    const QJsonObject found = writeAndRead(book, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray sheets = found["sheets"].toArray();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0]["name"].toString(), "当前库存");
    const QJsonArray expected{
        QJsonArray{text("编号"), text("名称"), text("数量"), text("入库日期")},
        QJsonArray{text("0001"), text("订书机"), number("12.5"), date("45293.0", "2024-01-02")},
        QJsonArray{text("0002"), text("回形针"), empty(), empty()},
        QJsonArray{text("0003"), empty(), number("-3.0"), date("45291.0", "2023-12-31")},
    };
    QCOMPARE(sheets[0]["rows"].toArray(), expected);
}

// A sheet holds 16384 rows including its header, which leaves 16383 for data. So 16384 data rows
// need a second sheet of header plus one row, and 32767, which is 2 * 16383 + 1, need a third.
void tst_ExcelWorkbook::splitsIntoSheets_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("sheetRows");
    QTest::newRow("header only") << 0 << "" << QStringList{"Sheet1"} << QList<int>{1};
    QTest::newRow("one full sheet") << 16383 << "" << QStringList{"Sheet1"} << QList<int>{16384};
    QTest::newRow("one row over") << 16384 << "" << QStringList{"Sheet1", "Sheet2"} << QList<int>{16384, 2};
    QTest::newRow("three sheets after a base name")
        << 32767 << "库存" << QStringList{"库存1", "库存2", "库存3"} << QList<int>{16384, 16384, 2};
}

void tst_ExcelWorkbook::splitsIntoSheets()
{
    QFETCH(int, rows);
    QFETCH(QString, baseName);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, sheetRows);
    ExcelWorkbook book({"序号", "名称"}, baseName);
    book.reserve(rows);
    for (int i = 0; i < rows; ++i)
        book.addRow({i, QStringLiteral("第%1行").arg(i)});
    QCOMPARE(book.sheetCount(), names.size());
    QString error;
    const QJsonObject found = writeAndRead(book, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray sheets = found["sheets"].toArray();
    QCOMPARE(sheets.size(), names.size());
    // Runs on across the sheets instead of starting again at each one, so a row lost, doubled or
    // moved at a sheet boundary breaks the comparison. At the end it must equal the number of rows
    // added.
    int next = 0;
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        QCOMPARE(sheets[s]["name"].toString(), names[s]);
        QCOMPARE(book.sheetName(int(s)), names[s]);
        const QJsonArray sheet = sheets[s]["rows"].toArray();
        QCOMPARE(sheet.size(), sheetRows[s]);
        QCOMPARE(sheet[0].toArray(), (QJsonArray{text("序号"), text("名称")}));
        // Starts at 1 because row 0 of each sheet is the repeated header.
        for (qsizetype r = 1; r < sheet.size(); ++r, ++next)
            QCOMPARE(sheet[r].toArray(), (QJsonArray{number(QStringLiteral("%1.0").arg(next)),
                                                     text(QStringLiteral("第%1行").arg(next))}));
    }
    QCOMPARE(next, rows);
}

// The limit of 256 columns holds for the captions and for the data rows separately. A rowCells of
// 0 means that no row is added, so the header alone must cause the refusal.
void tst_ExcelWorkbook::columnLimit_data()
{
    QTest::addColumn<int>("headerColumns");
    QTest::addColumn<int>("rowCells");
    QTest::addColumn<bool>("written");
    QTest::newRow("256 columns") << 256 << 256 << true;
    QTest::newRow("257 captions") << 257 << 0 << false;
    QTest::newRow("a row wider than 256") << 1 << 257 << false;
}

void tst_ExcelWorkbook::columnLimit()
{
    QFETCH(int, headerColumns);
    QFETCH(int, rowCells);
    QFETCH(bool, written);
    QStringList header;
    for (int c = 1; c <= headerColumns; ++c)
        header << QStringLiteral("列%1").arg(c);
    ExcelWorkbook book(header);
    if (rowCells > 0)
        book.addRow(QVariantList(rowCells, 7));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QCOMPARE(book.write(&buffer), written);
    if (!written) {
        // A refused workbook must leave the device untouched, so the width has to be checked
        // before the first byte goes out.
        QVERIFY(buffer.data().isEmpty());
        return;
    }
    // The same workbook is written a second time here, now to a file, so write must not use up its
    // contents.
    QString error;
    const QJsonObject found = writeAndRead(book, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray rows = found["sheets"][0]["rows"].toArray();
    QCOMPARE(rows[0].toArray().size(), 256);
    QCOMPARE(rows[0][255].toArray(), text("列256"));
    QCOMPARE(rows[1][255].toArray(), number("7.0"));
}

void tst_ExcelWorkbook::sheetNames_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("first");
    QTest::newRow("lone sheet keeps the name") << "入库汇总" << 0 << "入库汇总";
    QTest::newRow("characters a sheet name may not hold") << "a/b:c[1]*?\\" << 0 << "a_b_c_1____";
    // Cells get a question mark for such a character, but a sheet name may not contain one, so an
    // underscore takes its place.
    QTest::newRow("character outside GBK") << QString::fromUtf8("库\U0001F600") << 0 << "库_";
    // Fifteen characters take 30 bytes; a sixteenth would end at byte 32, past the limit of 31.
    QTest::newRow("cut to 31 bytes") << repeated("库", 20) << 0 << repeated("库", 15);
    // 16384 rows force a second sheet and with it a number. The base is cut so that the number
    // still fits: 30 bytes plus "1" make 31.
    QTest::newRow("cut leaves room for the number")
        << repeated("库", 20) << 16384 << repeated("库", 15) + "1";
    QTest::newRow("number after a cut ASCII name") << repeated("x", 40) << 16384 << repeated("x", 30) + "1";
}

// Empty rows are enough here, since they count towards the sheet split like filled ones. The name
// is asked for without writing the workbook.
void tst_ExcelWorkbook::sheetNames()
{
    QFETCH(QString, baseName);
    QFETCH(int, rows);
    QFETCH(QString, first);
    ExcelWorkbook book({"名称"}, baseName);
    for (int i = 0; i < rows; ++i)
        book.addRow({});
    QCOMPARE(book.sheetName(0), first);
}

QTEST_GUILESS_MAIN(tst_ExcelWorkbook)
#include "tst_excelworkbook.moc"
