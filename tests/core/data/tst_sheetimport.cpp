/*
 * Drives SheetImport from a table of cells to the rows it leaves in the database, and checks both.
 * A table is either built in memory by sheet() or written to disk by a Python script and read back
 * through SheetTable::read. SheetImport finds the header and maps its columns, check() reports
 * problems per row, and write() stores goods or partners. The tests then query the tables with SQL
 * and, in places, look at the shared cursors of app() and the changes announced through its
 * Events. Each test function, and each data row of one, gets its own folder from init() and loses
 * it in cleanup(), so ids and document numbers start afresh.
 */
#include "core/data/AppState.h"
#include "core/data/DataEvents.h"
#include "core/data/SheetImport.h"
#include "core/proc/Clock.h"
#include "support/RefusedWrite.h"
#include "support/StockInvariants.h"
#include "support/StoredRows.h"
#include "support/TestFolder.h"

#include "core/proc/PythonReader.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

// Goods and partners from sheets: every row checked before anything is written, the import in one
// transaction, categories created by name, initial-stock documents, and stored item numbers skipped or
// updated.
class tst_SheetImport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, and init() and cleanup() around each test
    // function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending and
    // runs that one once per row, so the two must be renamed together.
    void faultyRows_data();
    void faultyRows();
    void numberTexts_data();
    void numberTexts();
    void headerUnderATitleBlock();
    void rowsInErrorStopOrAreSkipped();
    void goodsFromAnotherProgramsWorkbook();
    void headerOverTwoRows_data();
    void headerOverTwoRows();
    void storedItemNumbers_data();
    void storedItemNumbers();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void partnersOfTheirDirection();
    void goodsImportAnnouncesItsRows();
    void partnerImportAnnouncesItsRows();
    void twentyThousandRows();

private:
    QVariant stored(const QString& sql, const QVariantList& binds = {})
    {
        return StoredRows::value(sql, binds);
    }
    // The first column of every row, joined by commas.
    QString joined(const QString& sql) { return StoredRows::column(sql).join(QLatin1Char(',')); }
    // Gives the path of the file the script wrote, or an empty string when the script failed.
    // Callers verify the path before reading it.
    QString writePython(const QString& name, const QString& script);

    // A pointer, so that the folder can be destroyed and made anew between tests while the test
    // object lives on.
    std::unique_ptr<TestFolder> m_folder;
    // Lives as long as the test object and is shared by all tests, so the files written into it
    // carry different names.
    QTemporaryDir m_dir;
};

namespace {

using Outcome = SheetImport::Summary::Outcome;

// The rows given to sheet() follow this order by position: name, unit, item number, category,
// purchase price, opening stock, cost, memo. A row may stop early, and the columns after its last
// cell then have no cell at all.
const QStringList GoodsHeader = {"品名规格",   "单位",     "编号",   "货品类别",
                                 "参考入库价", "初始库存", "成本价", "备注"};

// Builds a table as a reader would deliver it: the header is row 1 and the data follow from row 2,
// so the second data row is reported as row 3.
SheetTable sheet(const QStringList& header, const QList<QStringList>& rows)
{
    SheetTable t;
    QVariantList cells;
    for (const QString& c : header)
        cells << c;
    t.append(1, cells);
    int number = 2;
    for (const QStringList& r : rows) {
        QVariantList row;
        // An empty string stands for an empty cell and becomes an invalid QVariant. A string of
        // blanks stays text, which lets a test tell the two apart.
        for (const QString& c : r)
            row << (c.isEmpty() ? QVariant() : QVariant(c));
        t.append(number++, row);
    }
    return t;
}

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// What the commits announce, table by table, and whether the shared cursor of a category table already held
// every category announced as added when its change arrived (the lists that follow read it there).
struct Announced
{
    // Kept in order of arrival, which the tests compare as well.
    QList<DataChange> changes;
    QStringList categoriesMissing;

    // Listens from construction on, so it is created after the preparing import and before the one
    // under test. The lambda holds this, so the object has to stay where it was built.
    Announced()
    {
        QObject::connect(&app().Events, &DataEvents::changed, &receiver, [this](const DataChange& change) {
            changes << change;
            // The lookup may give no cursor for a table, hence the null test before it is used.
            ca* shared = app().adapter(change.table);
            // The key column is named after the table: for GoodsType the row is sought by
            // GoodsTypeId. The look happens inside the signal handler, because a cursor refreshed
            // later would hide a wrong order.
            if (change.table.endsWith(QLatin1String("Type")) && shared)
                for (const int id : change.added)
                    if (!shared->storedRow(change.table + QStringLiteral("Id"), id))
                        categoriesMissing << change.table + QString::number(id);
        });
    }
    // A table announced twice appears twice here, so comparing the whole list also proves that
    // each was announced once.
    QStringList tables() const
    {
        QStringList names;
        for (const DataChange& c : changes)
            names << c.table;
        return names;
    }
    // Takes the first change of the table. A table not announced gives an empty DataChange, which
    // then fails the comparison with the expected ids.
    DataChange of(const QString& table) const
    {
        for (const DataChange& c : changes)
            if (c.table == table)
                return c;
        return {};
    }
    // Context object of the connection, which ends when it is destroyed. Being the last member it
    // goes first, before the lists the lambda writes to.
    QObject receiver;
};

// Keeps the order of the query, so a statement that can return several rows needs an ORDER BY when
// its result is compared as a list.
QList<int> ids(const QString& sql)
{
    QList<int> found;
    for (const QString& id : StoredRows::column(sql))
        found << id.toInt();
    return found;
}

} // namespace

void tst_SheetImport::initTestCase()
{
    // Document codes contain the date, so the clock is fixed. The expected code QC20261225001
    // depends on this day.
    Clock::setNow(QDateTime(QDate(2026, 12, 25), QTime(9, 0)));
}

void tst_SheetImport::init()
{
    m_folder = std::make_unique<TestFolder>();
    // When this fails, Qt Test does not run the test function, so no test works on a folder that
    // did not open.
    QVERIFY(m_folder->open());
}

void tst_SheetImport::cleanup()
{
    m_folder.reset();
}

QString tst_SheetImport::writePython(const QString& name, const QString& script)
{
    const QString path = m_dir.filePath(name);
    QString error;
    // The script finds the path in sys.argv[1]. Success is judged by the error text alone; the
    // script's output, here just {}, is not looked at.
    PythonReader::run(script + QStringLiteral("\nprint('{}')\n"), {path}, &error);
    return error.isEmpty() ? path : QString();
}

void tst_SheetImport::faultyRows_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("reason");
    const QString name26 = QString(26, QChar(0x7B14)); // 52 GBK bytes
    // The name consists of two blanks, which count as no name.
    QTest::newRow("no name") << QStringList{"  ", "支", "", "笔类"} << "请输入品名规格！";
    // The row ends after the unit, so the category has no cell, and no default category is set to
    // take its place.
    QTest::newRow("no category, none by default") << QStringList{"铅笔", "支"} << "请选择货品类别！";
    QTest::newRow("name wider than 50 bytes")
        << QStringList{name26, "支", "", "笔类"} << "“品名规格”最多50个字节（一个汉字两个字节）";
    // Eleven Chinese characters take 2 bytes each in GBK: 22 bytes against the limit of 20, where
    // ten would just fit. The category name below uses the same text.
    QTest::newRow("unit wider than 20 bytes") << QStringList{"铅笔", "一二三四五六七八九十一", "", "笔类"}
                                              << "“单位”最多20个字节（一个汉字两个字节）";
    QTest::newRow("category name wider than a category holds")
        << QStringList{"铅笔", "支", "", "一二三四五六七八九十一"}
        << "“货品类别”最多20个字节（一个汉字两个字节）";
    QTest::newRow("price not a number")
        << QStringList{"铅笔", "支", "", "笔类", "两元"} << "“参考入库价”不是数字：两元";
    QTest::newRow("price beyond the price mask") << QStringList{"铅笔", "支", "", "笔类", "1000000000000"}
                                                 << "“参考入库价”超出了可以保存的范围：1000000000000";
    QTest::newRow("stock beyond the quantity mask")
        << QStringList{"铅笔", "支", "", "笔类", "", "1000000000000000"}
        << "“初始库存”超出了可以保存的范围：1000000000000000";
    // Both numbers pass their own limits, but their product is about 1e26. A Currency counts
    // ten-thousandths in 64 bits and ends near 9.2e14, so the fault shows up only when stock is
    // multiplied by cost.
    QTest::newRow("opening amount beyond a Currency")
        << QStringList{"铅笔", "支", "", "笔类", "", "99999999999999", "999999999999"}
        << "数量或金额超出了可以保存的范围，不能保存！";
    // One row gives one problem, with its reasons joined by a full-width semicolon. The unreadable
    // number comes first, then the missing name and category.
    QTest::newRow("two faults in one row") << QStringList{"", "支", "", "", "x"}
                                           << "“参考入库价”不是数字：x；请输入品名规格！；请选择货品类别！";
}

void tst_SheetImport::faultyRows()
{
    QFETCH(QStringList, row);
    QFETCH(QString, reason);
    // The sound row comes first, so the faulty one is sheet row 3, and the check must still count
    // two rows and blame just that one.
    const SheetTable t = sheet(GoodsHeader, {{"钢笔", "支", "", "笔类"}, row});
    SheetImport import(SheetImport::Target::Goods, t, app());
    const SheetImport::Check check = import.check();
    QCOMPARE(check.rows, 2);
    QCOMPARE(check.problems.size(), 1);
    QCOMPARE(check.problems[0].row, 3);
    QCOMPARE(check.problems[0].reason, reason);
}

void tst_SheetImport::numberTexts_data()
{
    // Into 参考入库价 (two decimals), 初始库存 (whole numbers) or 成本价 (the program's four): what the
    // cell holds becomes the value stored (in ten-thousandths), or the row is refused with the reason.
    QTest::addColumn<QString>("field");
    // A QVariant, because a cell may arrive as text, as a double or as the mark of a formula
    // without a saved result.
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("reason");
    const QString in = QStringLiteral("参考入库价"), stock = QStringLiteral("初始库存"),
                  cost = QStringLiteral("成本价");
    // 1,234.5 is 1234.5, times 10,000 gives 12,345,000 ticks. A comma counts as a separator when
    // exactly three digits follow it, so 12,5 below is refused and not read as 12.5 or 125.
    QTest::newRow("thousands separators") << in << QVariant("1,234.5") << qint64(12345000) << "";
    QTest::newRow("comma without three digits")
        << in << QVariant("12,5") << qint64(0) << "“参考入库价”不是数字：12,5";
    QTest::newRow("comma before four digits")
        << in << QVariant("1,2345") << qint64(0) << "“参考入库价”不是数字：1,2345";
    QTest::newRow("exponent") << in << QVariant("1e3") << qint64(10000000) << "";
    // The exponent is worked out before decimals are counted: 5E-2 is 0.05, which has two decimals
    // and passes, and is stored as 500.
    QTest::newRow("negative exponent") << in << QVariant("5E-2") << qint64(500) << "";
    // Too large even for a double, yet it is reported as out of range and not as something other
    // than a number.
    QTest::newRow("exponent beyond any value")
        << in << QVariant("1e400") << qint64(0) << "“参考入库价”超出了可以保存的范围：1e400";
    QTest::newRow("yuan signs and 元") << in << QVariant("￥12.5元") << qint64(125000) << "";
    QTest::newRow("half-width yen sign") << in << QVariant(" ¥ 3") << qint64(30000) << "";
    QTest::newRow("full-width digits and point") << in << QVariant("１２．５") << qint64(125000) << "";
    // Four decimals are written, but after dropping the zeros two remain, which is what the price
    // setting allows.
    QTest::newRow("trailing zeros are no decimals") << in << QVariant("12.3400") << qint64(123400) << "";
    QTest::newRow("more decimals than the settings")
        << in << QVariant("12.345") << qint64(0) << "“参考入库价”最多2位小数：12.345";
    // Rounding to four decimals would turn this into 0, so the row has to be refused for its
    // decimals and not stored as a free item.
    QTest::newRow("a number cell below 0.0001")
        << in << QVariant(0.00001) << qint64(0) << "“参考入库价”最多2位小数：1e-05";
    QTest::newRow("a number cell beyond a price")
        << in << QVariant(1e20) << qint64(0) << "“参考入库价”超出了可以保存的范围：1e+20";
    QTest::newRow("whole opening stock") << stock << QVariant("40") << qint64(400000) << "";
    QTest::newRow("decimals in a whole-number stock")
        << stock << QVariant("2.5") << qint64(0) << "“初始库存”不能有小数：2.5";
    QTest::newRow("negative opening stock")
        << stock << QVariant(-3.0) << qint64(0) << "“初始库存”不能是负数：-3";
    // The price setting of two decimals does not apply to the cost. 22.3008 has no exact double,
    // so the conversion must still arrive at 223008 and not one tick beside it.
    QTest::newRow("a cost keeps four decimals") << cost << QVariant(22.3008) << qint64(223008) << "";
    // Of the 40 characters the reason quotes the first 24 and an ellipsis.
    QTest::newRow("a long text cut in the reason")
        << in << QVariant(QString(40, QChar(u'价'))) << qint64(0)
        << QStringLiteral("“参考入库价”不是数字：") + QString(24, QChar(u'价')) + QStringLiteral("…");
    // The reason names column C because numberTexts() puts the tested field into the third column.
    QTest::newRow("a formula without its result")
        << in << QVariant::fromValue(SheetTable::UnsavedResult()) << qint64(0)
        << "“参考入库价”（C列）是公式，文件中没有保存它的结果：请在电子表格程序中把公式转为数值后保存，再导"
           "入";
}

void tst_SheetImport::numberTexts()
{
    QFETCH(QString, field);
    QFETCH(QVariant, cell);
    QFETCH(qint64, ticks);
    QFETCH(QString, reason);
    const QString stock = QStringLiteral("初始库存"), cost = QStringLiteral("成本价");
    // These two settings set the decimals accepted for prices (two) and for stock (none), on which
    // the expected reasons rest.
    app().PriceDec = 2;
    app().AmountDec = 0;
    SheetTable t;
    t.append(1, {QStringLiteral("品名规格"), QStringLiteral("货品类别"), field});
    t.append(2, {QStringLiteral("铅笔"), QStringLiteral("笔类"), cell});
    SheetImport import(SheetImport::Target::Goods, t, app());
    const SheetImport::Check check = import.check();
    // A refused cell must give exactly one problem, and the test ends there. An accepted one goes
    // on to be written and read back.
    QCOMPARE(check.problems.size(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty()) {
        QCOMPARE(check.problems[0].row, 2);
        QCOMPARE(check.problems[0].reason, reason);
        return;
    }
    QCOMPARE(import.write(SheetImport::Existing::Skip, false).outcome, Outcome::Imported);
    // Translates the caption into the column that stores it. The purchase price is the case left
    // over, so a field added to the data needs its own branch here.
    const QString column = field == stock  ? QStringLiteral("GoodsStorage")
                           : field == cost ? QStringLiteral("GoodsCost")
                                           : QStringLiteral("GoodsInPrice");
    // The column holds the amount as a whole number of ten-thousandths, so it is compared with
    // ticks directly and no rounding can hide a difference.
    QCOMPARE(stored(QStringLiteral("SELECT %1 FROM Goods").arg(column)).toLongLong(), ticks);
}

void tst_SheetImport::headerUnderATitleBlock()
{
    // Eleven rows of title, address and notes above the header on row 12.
    SheetTable t;
    for (int r = 1; r <= 11; ++r)
        t.append(r, {QStringLiteral("某某单位办公用品清单，第%1行说明").arg(r)});
    t.append(12, {QStringLiteral("品名规格"), QStringLiteral("货品类别"), QStringLiteral("参考入库价")});
    t.append(13, {QStringLiteral("铅笔"), QStringLiteral("笔类"), QStringLiteral("1.5")});
    SheetImport import(SheetImport::Target::Goods, t, app());
    // headerRow() counts from 0 while sheet rows count from 1: the header on row 12 has index 11.
    QCOMPARE(import.headerRow(), 11);
    const SheetImport::Check check = import.check();
    // The eleven rows above the header are not counted as data, nor checked as goods without a
    // category.
    QCOMPARE(check.rows, 1);
    QVERIFY(check.problems.isEmpty());
}

void tst_SheetImport::rowsInErrorStopOrAreSkipped()
{
    const SheetTable t = sheet(GoodsHeader, {{"钢笔", "支", "G1", "笔类", "3", "2"},
                                             {"", "支", "G2", "新类"},
                                             {"铅笔", "支", "G3", "笔类", "1.5"}});
    SheetImport import(SheetImport::Target::Goods, t, app());
    // The faulty row's category is none to create.
    QCOMPARE(import.check().newCategories, QStringList{"笔类"});
    // With false as second argument one faulty row stops the whole import: the two sound rows are
    // not written, nor is their category, and the shared cursor keeps no pending change.
    SheetImport::Summary s = import.write(SheetImport::Existing::Skip, false);
    QCOMPARE(s.outcome, Outcome::RowsInError);
    QCOMPARE(s.rejected, 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 0);
    QVERIFY(!app().Goods->hasChanges());

    // The same object writes again, now leaving out faulty rows. Of three rows two are added and
    // one rejected. G1 and G3 share 笔类, so one category is created, and 新类 of the faulty row is
    // not.
    s = import.write(SheetImport::Existing::Skip, true);
    QCOMPARE(s.outcome, Outcome::Imported);
    QCOMPARE(s.added, 2);
    QCOMPARE(s.rejected, 1);
    QCOMPARE(s.categories, 1);
    QCOMPARE(joined(QStringLiteral("SELECT GoodsKey FROM Goods ORDER BY GoodsId")), QStringLiteral("G1,G3"));
}

void tst_SheetImport::goodsFromAnotherProgramsWorkbook()
{
    if (!PythonReader::hasModule(QStringLiteral("xlwt")))
        QSKIP("python3-xlwt is not installed");
    // A title merged above the header, captions with colons and blanks, numbers and a date as cells, an
    // empty row; the category 文具 is stored with its reference unit and limits.
    QSqlQuery q(app().ODBCConn->db());
    // Quantities are stored in ten-thousandths too: the limits are 100 and 2.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName, GoodsTypeUnits, "
                                  "GoodsTypeUpStorage, GoodsTypeDownStorage, GoodsTypeParentId) "
                                  "VALUES (1, '文具', '个', 1000000, 20000, 0)")));
    // Setting keeps the last key given out for a table. A category inserted by hand must be
    // entered here too, so that the next one created gets 2.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES ('GoodsType', '1')")));
    // The title is in the first row, the header in the second, the goods in the third and fifth.
    // The item number 1001 is a number cell, and the second item has neither unit, barcode nor
    // opening stock.
    const QString path = writePython(QStringLiteral("goods.xls"), QStringLiteral(R"(
import datetime, sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
ws = book.add_sheet('货品')
ws.write_merge(0, 0, 0, 7, '办公用品清单 2026')
for c, v in enumerate(['品名规格：', '单位', '编 号', '条码', '货品类别', '参考入库价', '初始库存', '备注']):
    ws.write(1, c, v)
ws.write(2, 0, '得力中性笔 0.5mm'); ws.write(2, 1, '支'); ws.write(2, 2, 1001); ws.write(2, 3, '6921734900012')
ws.write(2, 4, '笔类'); ws.write(2, 5, 1.25); ws.write(2, 6, 40)
ws.write(4, 0, '订书机'); ws.write(4, 2, 'D-2'); ws.write(4, 4, '文具'); ws.write(4, 5, 18)
ws.write(4, 7, datetime.date(2026, 12, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
book.save(sys.argv[1])
)"));
    QVERIFY(!path.isEmpty());
    SheetTable t;
    QString error;
    QVERIFY2(t.read(path, &error), qPrintable(error));
    SheetImport import(SheetImport::Target::Goods, t, app());
    QCOMPARE(import.headerRow(), 1);
    const SheetImport::Check check = import.check();
    // The empty row between the two goods is not counted and gives no problem.
    QCOMPARE(check.rows, 2);
    QVERIFY(check.problems.isEmpty());
    QCOMPARE(check.newCategories, QStringList{"笔类"});

    const SheetImport::Summary s = import.write(SheetImport::Existing::Skip, false);
    QCOMPARE(s.outcome, Outcome::Imported);
    QCOMPARE(s.added, 2);
    // Only the first item has an opening stock, so there is one document for two goods.
    QCOMPARE(s.documents, 1);
    QSqlQuery goods(app().ODBCConn->db());
    QVERIFY(goods.exec(QStringLiteral(
        "SELECT g.GoodsName, GoodsPinYin, GoodsUnits, GoodsKey, GoodsCode, t.GoodsTypeName, GoodsInPrice, "
        "GoodsCost, GoodsStorage, GoodsUpStorage, GoodsDownStorage, GoodsMemo FROM Goods g JOIN GoodsType t "
        "ON t.GoodsTypeId = g.GoodsTypeId ORDER BY GoodsId")));
    QStringList rows;
    // What the rows must show: the number cell 1001 becomes 1001 without decimals, 1.25 is stored
    // as 12500, the cost takes over the purchase price as the sheet has no cost column, and the
    // date cell becomes text of the form 2026-12-01.
    while (goods.next()) {
        QStringList cells;
        for (int c = 0; c < 12; ++c)
            cells << goods.value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // The new category has no reference values; the stored one gives unit and limits where the sheet has
    // none.
    QCOMPARE(rows,
             (QStringList{"得力中性笔 0.5mm|DLZXB 0.5mm|支|1001|6921734900012|笔类|12500|12500|400000|0|0|",
                          "订书机|DSH|个|D-2||文具|180000|180000|0|1000000|20000|2026-12-01"}));
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeId FROM GoodsType WHERE GoodsTypeName = '笔类'")).toInt(),
             2);
    // The amounts are 40, 1.25 and their product 50, each times 10,000. The join gives a single
    // row, as the one document has one line.
    QCOMPARE(stored(QStringLiteral(
                        "SELECT TransCode || '|' || TransTypeId || '|' || CustId || '|' || TransMemo || "
                        "'|' || ListCount || '|' || ListPrice || '|' || ListTotal FROM Trans JOIN List "
                        "USING (TransId)"))
                 .toString(),
             QStringLiteral("QC20261225001|-3|-1|系统-初始库存|400000|12500|500000"));
    // Gives the rules found broken, so an empty list means the stored data agree.
    QCOMPARE(brokenFolderInvariants(m_folder->path()), QStringList());
}

void tst_SheetImport::headerOverTwoRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("module");
    QTest::newRow("xls: a merged cell's text in its first cell only") << "two.xls"
                                                                      << "xlwt";
    QTest::newRow("xlsx: merged ranges filled") << "two.xlsx"
                                                << "xlsxwriter";
}

void tst_SheetImport::headerOverTwoRows()
{
    // 品名规格 and 货品类别 merged down over both header rows, 价格 across the two prices below it.
    QFETCH(QString, name);
    QFETCH(QString, module);
    // Each data row needs a different writer module, so a missing one skips its own row and leaves
    // the other to run.
    if (!PythonReader::hasModule(module))
        QSKIP("the Python writer is not installed");
    // One script writes both formats with the same content and picks the library by the file's
    // extension.
    const QString path = writePython(name, QStringLiteral(R"(
import sys
path = sys.argv[1]
if path.endswith('.xls'):
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    ws = book.add_sheet('a')
    ws.write_merge(0, 1, 0, 0, '品名规格'); ws.write_merge(0, 0, 1, 2, '价格'); ws.write_merge(0, 1, 3, 3, '货品类别')
    ws.write(1, 1, '参考入库价'); ws.write(1, 2, '参考出库价')
    ws.write(2, 0, '剪刀'); ws.write(2, 1, 3); ws.write(2, 2, 4.5); ws.write(2, 3, '文具')
    book.save(path)
else:
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    ws = book.add_worksheet()
    ws.merge_range('A1:A2', '品名规格'); ws.merge_range('B1:C1', '价格'); ws.merge_range('D1:D2', '货品类别')
    ws.write('B2', '参考入库价'); ws.write('C2', '参考出库价')
    ws.write_row('A3', ['剪刀', 3, 4.5, '文具'])
    book.close()
)"));
    QVERIFY(!path.isEmpty());
    SheetTable t;
    QString error;
    QVERIFY2(t.read(path, &error), qPrintable(error));
    SheetImport import(SheetImport::Target::Goods, t, app());
    // Of two header rows the lower one counts, index 1, so the goods begin directly below it.
    QCOMPARE(import.headerRow(), 1);
    // Per column the lower caption wins and the upper one fills in where the lower cell is empty.
    // So 价格 disappears behind the two prices, while 品名规格 is kept even when it stands in the upper
    // cell alone.
    QCOMPARE(import.headerCaptions(), (QStringList{"品名规格", "参考入库价", "参考出库价", "货品类别"}));
    QStringList mapped;
    // mapping() has one entry per sheet column, an index into fields(). value() gives an entry
    // with an empty name for an unknown index, so an unmapped column fails the comparison below
    // without reading out of range.
    for (int f : import.mapping())
        mapped << import.fields().value(f).name;
    QCOMPARE(mapped, (QStringList{"GoodsName", "GoodsInPrice", "GoodsOutPrice", "GoodsTypeId"}));
    const SheetImport::Check check = import.check();
    QCOMPARE(check.rows, 1);
    QVERIFY(check.problems.isEmpty());
}

void tst_SheetImport::storedItemNumbers_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("goods");
    // Stock 7 and cost 3 come from the first import, where the empty cost cell took the purchase
    // price.
    QTest::newRow("skipped") << int(SheetImport::Existing::Skip) << "笔记本|本|70000|30000|旧";
    // Name and unit are replaced and the memo is emptied, since the second sheet has no memo for
    // this item. Its stock of 100 and cost of 9 are ignored: stored stock has to keep matching its
    // documents.
    QTest::newRow("updated, never its stock or cost")
        << int(SheetImport::Existing::Update) << "笔记本 A5|册|70000|30000|";
}

void tst_SheetImport::storedItemNumbers()
{
    QFETCH(int, existing);
    QFETCH(QString, goods);
    const SheetTable first = sheet(GoodsHeader, {{"笔记本", "本", "N-1", "本册", "3", "7", "", "旧"}});
    // write() is called without check() before it, so it has to check the rows itself.
    QCOMPARE(
        SheetImport(SheetImport::Target::Goods, first, app()).write(SheetImport::Existing::Skip, false).added,
        1);

    // The blanks around N-1 must not hide that the number is already stored; otherwise a second
    // item would be added.
    const SheetTable second = sheet(GoodsHeader, {{"笔记本 A5", "册", " N-1 ", "本册", "4", "100", "9"},
                                                  {"便签", "本", "N-2", "本册", "1", "5"}});
    SheetImport import(SheetImport::Target::Goods, second, app());
    QCOMPARE(import.check().existing, 1);
    const SheetImport::Summary s = import.write(SheetImport::Existing(existing), false);
    QCOMPARE(s.outcome, Outcome::Imported);
    QCOMPARE(s.added, 1);
    // The data row decides whether the stored item counts as updated or skipped, so the test takes
    // the sum.
    QCOMPARE(s.updated + s.skipped, 1);
    QCOMPARE(s.documents, 1);
    QCOMPARE(stored(QStringLiteral("SELECT GoodsName || '|' || GoodsUnits || '|' || GoodsStorage || '|' || "
                                   "GoodsCost || '|' || GoodsMemo FROM Goods WHERE GoodsKey = 'N-1'"))
                 .toString(),
             goods);
    // One document from the first import and one for 便签. The stock of 100 given for the stored
    // item makes none.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), 2);
    QCOMPARE(brokenFolderInvariants(m_folder->path()), QStringList());
}

void tst_SheetImport::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("the 500th goods") << "BEFORE INSERT ON Goods WHEN NEW.GoodsKey = 'K500'";
    // Fails after categories and goods have gone in, so these have to be taken back as well.
    QTest::newRow("an initial-stock line in the middle") << "BEFORE INSERT ON List WHEN NEW.GoodsId = 700";
    // The first document was numbered 001 and 999 follow, so the code ending in 1000 belongs to
    // the last one, when nearly all else is written.
    QTest::newRow("the last document header") << "BEFORE INSERT ON Trans WHEN NEW.TransCode LIKE '%1000'";
    // K1 is stored already, so its row in the sheet leads to an UPDATE and not an INSERT.
    QTest::newRow("an update of a stored goods") << "BEFORE UPDATE ON Goods";
}

void tst_SheetImport::failedWriteLeavesNothing()
{
    QFETCH(QString, trigger);
    // One item, one category and one document exist beforehand, so the test can see that a failed
    // import leaves older rows alone.
    QCOMPARE(SheetImport(SheetImport::Target::Goods,
                         sheet(GoodsHeader, {{"旧货品", "个", "K1", "旧类", "1", "2"}}), app())
                 .write(SheetImport::Existing::Skip, false)
                 .outcome,
             Outcome::Imported);
    // Key counters are part of the state that must come back. The list is sorted so that it can be
    // compared as one string.
    const QString counters =
        joined(QStringLiteral("SELECT SettingId || '=' || SettingValue FROM Setting ORDER BY SettingId"));
    QList<QStringList> rows;
    for (int i = 1; i <= 1000; ++i)
        rows << QStringList{QStringLiteral("货品%1").arg(i), "个", QStringLiteral("K%1").arg(i),
                            i % 2 ? "新类一" : "新类二",     "2",  "3"};
    // Added after the first import, which would otherwise run into the trigger itself.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"), trigger,
                              QStringLiteral("disk full")));

    const SheetTable t = sheet(GoodsHeader, rows);
    SheetImport import(SheetImport::Target::Goods, t, app());
    QCOMPARE(import.write(SheetImport::Existing::Update, false).outcome, Outcome::Failed);
    // Each count is back to the single row of the first import, and the item still has its old
    // name although the sheet renames K1.
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Goods")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT GoodsName FROM Goods")).toString(), QStringLiteral("旧货品"));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);
    QCOMPARE(
        joined(QStringLiteral("SELECT SettingId || '=' || SettingValue FROM Setting ORDER BY SettingId")),
        counters);
    // Rolling back the database is not enough: changes left pending in the shared cursors would go
    // out with the next save.
    QVERIFY(!app().Goods->hasChanges());
    QVERIFY(!app().Trans->hasChanges());
    QVERIFY(!app().List->hasChanges());
    QCOMPARE(app().Goods->count(), 1);

    // Once the fault is gone, the same import goes through whole.
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("refuse")));
    // The same object is used again, so a failed write must not leave it holding ids or categories
    // that were rolled back.
    const SheetImport::Summary s = import.write(SheetImport::Existing::Update, false);
    QCOMPARE(s.outcome, Outcome::Imported);
    // K1 is updated and K2 to K1000 are added. With the document of the first import that makes 1
    // + 999 = 1000 documents.
    QCOMPARE(s.added, 999);
    QCOMPARE(s.updated, 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Trans")).toInt(), 1000);
    QCOMPARE(brokenFolderInvariants(m_folder->path()), QStringList());
}

void tst_SheetImport::partnersOfTheirDirection()
{
    // A GBK file as older spreadsheet programs save it; 供货 is a recipient category as well.
    QSqlQuery q(app().ODBCConn->db());
    // CustType tells the directions apart: -1 marks recipients, and the category created for
    // suppliers below carries -2.
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO CustType (CustTypeId, CustTypeName, CustType) VALUES (1, '供货', -1)")));
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Cust (CustId, CustName, CustTypeId) VALUES (1, '晨光文具', 1)")));
    // The counters go with the rows inserted by hand, so the supplier written later gets CustId 2.
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO Setting (SettingId, SettingValue) VALUES ('CustType', '1'), ('Cust', '1')")));
    const QString path = writePython(QStringLiteral("suppliers.csv"), QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], 'w', newline='', encoding='gbk') as f:
    w = csv.writer(f)
    w.writerow(['名称', '类别', '联系人', '邮编', '网址', '开户银行'])
    w.writerow(['晨光文具', '供货', '王芳', '200001', 'www.mg-pen.com', '中国银行, 上海分行'])
    w.writerow([])
    w.writerow(['得力集团', '供货', '李强', '3150000', '', ''])
    w.writerow(['得力集团', '', '', '315000', '', ''])
)"));
    QVERIFY(!path.isEmpty());
    SheetTable t;
    QString error;
    QVERIFY2(t.read(path, &error), qPrintable(error));
    SheetImport import(SheetImport::Target::Suppliers, t, app());
    const SheetImport::Check check = import.check();
    QCOMPARE(check.problems.size(), 2);
    // The blank line counts as row 3, so the reported number is the one the user sees in the file.
    // 3150000 has seven digits where six fit.
    QCOMPARE(check.problems[0].row, 4);
    QCOMPARE(check.problems[0].reason, QStringLiteral("“邮编”最多6个字节（一个汉字两个字节）"));
    QCOMPARE(check.problems[1].row, 5);
    QCOMPARE(check.problems[1].reason, QStringLiteral("请选择类别！"));
    // The recipient of the same name is not a supplier: nothing exists among suppliers yet.
    QCOMPARE(check.existing, 0);
    // 供货 exists for recipients alone, so it is still new for suppliers.
    QCOMPARE(check.newCategories, QStringList{"供货"});

    const SheetImport::Summary s = import.write(SheetImport::Existing::Update, true);
    QCOMPARE(s.outcome, Outcome::Imported);
    QCOMPARE(s.added, 1);
    QCOMPARE(s.rejected, 2);
    // The bank holds a comma inside quotes and must stay one field. The category joined to the row
    // is the new one, of direction -2.
    QCOMPARE(
        stored(QStringLiteral("SELECT CustName || '|' || CustPinYin || '|' || CustContName || '|' || "
                              "CustPostCode || '|' || CustWeb || '|' || CustBank || '|' || t.CustType FROM "
                              "Cust c JOIN CustType t USING (CustTypeId) WHERE CustId = 2"))
            .toString(),
        QStringLiteral("晨光文具|CGWJ|王芳|200001|www.mg-pen.com|中国银行, 上海分行|-2"));
    // Even with Update the recipient of the same name stays without the contact person, as it
    // belongs to the other direction.
    QCOMPARE(stored(QStringLiteral("SELECT CustContName FROM Cust WHERE CustId = 1")).toString(), QString());
}

// An import announces every row it wrote by its key, with the fields it changed, once the shared cursors hold
// them: the categories it created, the goods added and updated and their initial-stock documents.
void tst_SheetImport::goodsImportAnnouncesItsRows()
{
    QCOMPARE(SheetImport(SheetImport::Target::Goods, sheet(GoodsHeader, {{"旧笔", "支", "K1", "文具", "1"}}),
                         app())
                 .write(SheetImport::Existing::Skip, false)
                 .added,
             1);
    // The categories window has typed a change and not saved it: it stays pending beside the new category.
    ca& types = *app().GoodsType;
    // Edits the shared cursor and does not save. The import has to bring its new category into
    // this cursor without losing or storing the edit.
    types.setText(QStringLiteral("GoodsTypeMemo"), QStringLiteral("未存"), 0);

    Announced announced;
    const SheetTable t = sheet(GoodsHeader, {{"钢笔", "支", "K1", "文具", "3"},
                                             {"铅笔", "支", "K2", "笔类", "1", "5"},
                                             {"橡皮", "块", "K3", "笔类", "0.5"}});
    SheetImport import(SheetImport::Target::Goods, t, app());
    QCOMPARE(import.write(SheetImport::Existing::Update, false).outcome, Outcome::Imported);

    // Tables come in the order in which rows refer to each other: categories before goods,
    // documents before their lines.
    QCOMPARE(announced.tables(), (QStringList{"GoodsType", "Goods", "Trans", "List"}));
    const QList<int> created =
        ids(QStringLiteral("SELECT GoodsTypeId FROM GoodsType WHERE GoodsTypeName = '笔类'"));
    QCOMPARE(announced.of(QStringLiteral("GoodsType")), (DataChange{"GoodsType", created, {}, {}, {}}));
    const DataChange goods = announced.of(QStringLiteral("Goods"));
    QCOMPARE(goods.added,
             ids(QStringLiteral("SELECT GoodsId FROM Goods WHERE GoodsKey IN ('K2', 'K3') ORDER BY "
                                "GoodsId")));
    QCOMPARE(goods.changed, ids(QStringLiteral("SELECT GoodsId FROM Goods WHERE GoodsKey = 'K1'")));
    QVERIFY(goods.removed.isEmpty());
    QStringList fields = goods.fields;
    fields.sort();
    // Only fields whose value differs are named. K1 has a new name, the pinyin that follows from
    // it and a new price, while unit and category are the same as before. Sorted first, so their
    // order does not matter.
    QCOMPARE(fields, (QStringList{"GoodsInPrice", "GoodsName", "GoodsPinYin"}));
    // K2 is the only item with an opening stock in either import, so the whole table is this one
    // document.
    QCOMPARE(announced.of(QStringLiteral("Trans")).added, ids(QStringLiteral("SELECT TransId FROM Trans")));
    QCOMPARE(announced.of(QStringLiteral("List")).added, ids(QStringLiteral("SELECT ListId FROM List")));
    QCOMPARE(announced.categoriesMissing, QStringList());
    // The edit is still pending, and the cursor knows both stored categories, 文具 and 笔类.
    QVERIFY(types.hasChanges());
    QCOMPARE(types.storedRowIds().size(), 2);
    // Drops the edit, so that nothing is pending when cleanup() destroys the folder.
    types.discard();
}

// The same for partners; the current row of the shared categories stays where a window put it.
void tst_SheetImport::partnerImportAnnouncesItsRows()
{
    // The category stands before the name here, so columns must be found by caption and not by
    // position.
    const QStringList header = {"类别", "名称", "联系人"};
    QCOMPARE(SheetImport(SheetImport::Target::Recipients, sheet(header, {{"部门", "办公室"}}), app())
                 .write(SheetImport::Existing::Skip, false)
                 .added,
             1);
    ca& types = *app().CustType;
    // Puts the shared cursor on a row, as a window would. The import adds a category to this
    // cursor and must not move it.
    QVERIFY(types.locate(QStringLiteral("CustTypeName"), QStringLiteral("部门")));

    Announced announced;
    const SheetTable t = sheet(header, {{"部门", "办公室", "王芳"}, {"后勤", "仓库"}});
    SheetImport import(SheetImport::Target::Recipients, t, app());
    QCOMPARE(import.write(SheetImport::Existing::Update, false).outcome, Outcome::Imported);

    QCOMPARE(announced.tables(), (QStringList{"CustType", "Cust"}));
    const QList<int> created =
        ids(QStringLiteral("SELECT CustTypeId FROM CustType WHERE CustTypeName = '后勤'"));
    QCOMPARE(announced.of(QStringLiteral("CustType")), (DataChange{"CustType", created, {}, {}, {}}));
    // 办公室 differs from the stored row by its contact person alone, so that is the one field named;
    // 仓库 is listed as added.
    QCOMPARE(announced.of(QStringLiteral("Cust")),
             (DataChange{"Cust",
                         ids(QStringLiteral("SELECT CustId FROM Cust WHERE CustName = '仓库'")),
                         ids(QStringLiteral("SELECT CustId FROM Cust WHERE CustName = '办公室'")),
                         {},
                         {"CustContName"}}));
    QCOMPARE(announced.categoriesMissing, QStringList());
    QCOMPARE(types.count(), 2);
    QCOMPARE(types.text(QStringLiteral("CustTypeName")).trimmed(), QStringLiteral("部门"));
}

void tst_SheetImport::twentyThousandRows()
{
    if (!PythonReader::hasModule(QStringLiteral("xlsxwriter")))
        QSKIP("python3-xlsxwriter is not installed");
    // Values follow from the row number, so the totals can be worked out: i % 7 gives seven
    // categories, i % 3 a stock of 0, 1 or 2.
    const QString path = writePython(QStringLiteral("many.xlsx"), QStringLiteral(R"(
import sys, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1], {'constant_memory': True})
ws = book.add_worksheet()
ws.write_row(0, 0, ['品名规格', '单位', '编号', '货品类别', '参考入库价', '初始库存'])
for i in range(1, 20001):
    ws.write_row(i, 0, ['办公用品%05d' % i, '个', 'P%05d' % i, '类别%d' % (i % 7), i % 100 + 0.25, i % 3])
book.close()
)"));
    QVERIFY(!path.isEmpty());
    QElapsedTimer timer;
    timer.start();
    SheetTable t;
    QString error;
    QVERIFY2(t.read(path, &error), qPrintable(error));
    SheetImport import(SheetImport::Target::Goods, t, app());
    QList<int> reported; // in percent
    // The callback runs while write() is working and adds to a local list by reference. done * 100
    // / total is whole-number division, so 100 appears only when done has reached total.
    const SheetImport::Summary s = import.write(SheetImport::Existing::Skip, false,
                                                [&](int done, int total) { reported << done * 100 / total; });
    // The time is printed and not tested, as it depends on the machine.
    qInfo("read, checked and imported 20,000 rows in %lld ms", timer.elapsed());
    QCOMPARE(s.outcome, Outcome::Imported);
    QCOMPARE(s.added, 20000);
    QCOMPARE(s.categories, 7);
    // 6,666 of the 20,000 numbers are divisible by 3 and have no stock, which leaves 13,334
    // documents.
    QCOMPARE(s.documents, 13334);
    // The bar moves forward only, and is full only once the rows are stored: the writes and the commit
    // have their share of it.
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.constLast(), 100);
    // The size is tested first, so the index of the last report but one is valid. That report may
    // be at most 75, which keeps the last quarter for the end of the write.
    QVERIFY2(reported.size() > 2 && reported[reported.size() - 2] <= 75,
             qPrintable(QString::number(reported.size())));
    // 6,667 rows have a stock of 1 and 6,667 a stock of 2, together 20,001, stored in
    // ten-thousandths.
    QCOMPARE(stored(QStringLiteral("SELECT sum(GoodsStorage) FROM Goods")).toLongLong(), 20001LL * 10000);
    // 19999 % 100 is 99, plus 0.25 gives 99.25.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsInPrice FROM Goods WHERE GoodsKey = 'P19999'")).toLongLong(),
             money("99.25").ticks());
    QCOMPARE(brokenFolderInvariants(m_folder->path()), QStringList());
}

// Starts a QCoreApplication without a GUI, so the tests need no display. The moc file is included
// below because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(tst_SheetImport)
#include "tst_sheetimport.moc"
