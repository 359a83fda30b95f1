/*
 * Exports a small grid through toExcel() as .xls, .xlsx and .csv and reads the files back with
 * Python to compare them cell by cell. For every test and data row init() builds a new cursor,
 * window, grid, filter box and scripted presenter; the presenter answers the save dialog and
 * records the messages. exportTo() ties these together: it queues the answer, runs the export and
 * returns the path for the reader. The temporary folder and the settings in app() are shared by
 * the whole class, so files written by one test are still there for the next.
 */
#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "support/ScriptedPresenter.h"
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/xpgrid.h"

#include "ui/classlib/ExportReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// The export of what a grid shows: its visible columns, the rows passing its filter in the order of its sort
// mark, over several sheets when long, and a file that cannot be replaced left as it was.
class tst_toExcel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingToExport();
    void cancelledDialog();
    void columnsAndCells();
    void rowsAndOrder_data();
    void rowsAndOrder();
    void longTableOverSeveralSheets();
    void replacesAnExistingFile();
    void unreplaceableFileStays_data();
    void unreplaceableFileStays();
    void otherFormats_data();
    void otherFormats();
    void textsThatLookLikeFormulas();

private:
    // The result is optional for tests that only read the file back. An empty filter leaves the
    // format to the suffix of the name.
    QString exportTo(const QString& name, std::optional<bool>* result = nullptr, const QString& filter = {});

    QTemporaryDir m_dir;
    // The grid holds a plain pointer to this cursor, so it has to outlive m_window.
    std::unique_ptr<MemoryCursor> m_cursor;
    std::unique_ptr<QWidget> m_window;
    // Grid and filter line are children of m_window and deleted with it; after cleanup() these
    // pointers must not be used until init() has set them again.
    xpgrid* m_grid = nullptr;
    QLineEdit* m_filter = nullptr;
    std::unique_ptr<ScriptedPresenter> m_messages;
};

namespace {

// The values must stand in the order of the field list in init(). Amounts are counted in
// ten-thousandths: 52500 is 5.25, and the fixed price of 15000 is 1.5.
MemoryCursor::Values row(const char* name, const char* key, qint64 countTicks, const QDate& day, int seq,
                         const char* memo)
{
    return {QString::fromUtf8(name), QString::fromUtf8(key), countTicks, qint64(15000), day, seq,
            QString::fromUtf8(memo)};
}

// The start of the success note, with its closing blank; the tests add a line break and the path
// in native form.
const QString Saved = QStringLiteral("当前内容已保存为Excel格式文件，文件存放位置及文件名为 ");

} // namespace

void tst_toExcel::initTestCase()
{
    // A skip here skips the whole class, not just this function.
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    QVERIFY(m_dir.isValid());
    app().folder = m_dir.path();
    // Gives 库存量 its "0.00" format, checked in otherFormats(). Stored values may have more digits,
    // such as 1.0001, which shows that only the display is rounded.
    app().AmountDec = 2;
}

void tst_toExcel::init()
{
    m_cursor = std::make_unique<MemoryCursor>(FieldList{{"GoodsName", FieldType::Text, 50},
                                                        {"GoodsKey", FieldType::Text, 20},
                                                        {"GoodsStorage", FieldType::Currency, 0},
                                                        {"GoodsPrice", FieldType::Currency, 0},
                                                        {"TransDate", FieldType::Date, 0},
                                                        {"GoodsId", FieldType::Integer, 0},
                                                        {"GoodsMemo", FieldType::Text, 250}});
    // Natural order; the two 铅笔 rows tie on the name.
    m_cursor->load({row("铅笔", "A3", 52500, QDate(2024, 3, 15), 1, "黑色"),
                    row("文件夹", "A1", -20000, QDate(2024, 1, 2), 2, ""),
                    row("铅笔", "A2", 0, QDate(2023, 12, 31), 3, "红色"),
                    row("便签", "B1", 10001, QDate(2024, 2, 29), 4, "100张"),
                    row("中性笔", "C1", 1230000, QDate(2024, 3, 1), 5, "0.5mm")});

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("goods"));
    m_window->setWindowTitle(QStringLiteral("货品资料"));
    m_filter = new QLineEdit(m_window.get());
    m_grid = new xpgrid(m_window.get());
    m_grid->setObjectName(QStringLiteral("Xpgrid1"));
    m_grid->setautosavesetting(false);
    m_grid->addColumn(QStringLiteral("品名"), QStringLiteral("Goods.GoodsName"), 120);
    m_grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 60);
    m_grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 80, {},
                      QStringLiteral("amount"));
    m_grid->addColumn(QStringLiteral("单价"), QStringLiteral("Goods.GoodsPrice"), 80, {},
                      QStringLiteral("price"));
    m_grid->addColumn(QStringLiteral("日期"), QStringLiteral("Goods.TransDate"), 80);
    m_grid->addColumn(QStringLiteral("序号"), QStringLiteral("Goods.GoodsId"), 40);
    xpgrid::Column state{QStringLiteral("状态"), QStringLiteral("state(Goods.GoodsStorage)"), 50, {}, {}, {}};
    // The function gets the raw stock count and returns the text to show: 52500 gives 有货, while 0
    // and -20000 give 缺货. The exported cell must hold this text, not the number.
    state.function = [](const QVariant& ticks) {
        return QVariant(ticks.toLongLong() > 0 ? QStringLiteral("有货") : QStringLiteral("缺货"));
    };
    m_grid->addColumn(state);
    m_grid->addColumn(QStringLiteral("备注"), QStringLiteral("Goods.GoodsMemo"), 120);
    m_grid->setRecordSource(m_cursor.get());
    m_grid->Init();
    // Two fields are searched: 笔 is found in the names, 色 only in the memos.
    new QuickFilterBox(m_filter, m_grid, {"GoodsName", "GoodsMemo"});
    // Column 3 is 单价 and column 5 is 序号. One is hidden, the other has no width, and neither may be
    // exported, which leaves six of the eight columns.
    m_grid->setColumnHidden(3, true); // as a column hidden through the grid settings
    m_grid->setColumnWidth(5, 0);
    m_messages = std::make_unique<ScriptedPresenter>();
}

void tst_toExcel::cleanup()
{
    // The window goes before the cursor, because its grid still refers to the cursor's rows.
    m_messages.reset();
    m_window.reset();
    m_cursor.reset();
}

// Exports to a new file of the test folder, answering the save dialog; the file's path.
QString tst_toExcel::exportTo(const QString& name, std::optional<bool>* result, const QString& filter)
{
    const QString path = m_dir.filePath(name);
    // The answer has to be queued first, since toExcel() asks for the file name while it runs.
    m_messages->answerFile(path, filter);
    const std::optional<bool> r = toExcel(m_grid, QStringLiteral("货品资料"));
    if (result)
        *result = r;
    return path;
}

void tst_toExcel::nothingToExport()
{
    // Two outcomes are told apart: without a grid or a record source there is no value at all,
    // while a grid with rows but no visible column gives false.
    m_grid->setRecordSource(nullptr);
    QVERIFY(!toExcel(m_grid, QStringLiteral("货品资料")).has_value());
    QVERIFY(!toExcel(nullptr, QStringLiteral("货品资料")).has_value());

    // The source is put back so that the next case fails for its columns alone.
    m_grid->setRecordSource(m_cursor.get());
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnHidden(c, c != 5); // left: the column of width 0
    QCOMPARE(toExcel(m_grid, QStringLiteral("货品资料")), std::optional<bool>(false));
    // Both lists are empty: the export gave up before asking for a file name, and without a
    // message.
    QVERIFY(m_messages->fileRequests.isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
}

void tst_toExcel::cancelledDialog()
{
    // No answer was queued, which the presenter treats as a cancelled dialog. The result is false
    // as for a grid without columns, but here one request was made.
    QCOMPARE(toExcel(m_grid, QStringLiteral("货品资料")), std::optional<bool>(false));
    QCOMPARE(m_messages->fileRequests.size(), 1);
    const Msg::FileRequest& asked = m_messages->fileRequests.first();
    QCOMPARE(asked.kind, Msg::FileRequest::Kind::Save);
    QCOMPARE(asked.prompt, QStringLiteral("文件名："));
    // The proposed name is the title handed to toExcel() with .xls added, without a folder.
    QCOMPARE(asked.proposedPath, QStringLiteral("货品资料.xls"));
    QVERIFY(asked.filter.contains(QStringLiteral("*.xls")));
    QVERIFY(m_messages->shown.isEmpty());
    // Needs a folder that no test has written to yet. Qt Test runs the slots in the order they are
    // declared, so this one must stay ahead of those that export.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void tst_toExcel::columnsAndCells()
{
    std::optional<bool> result;
    const QString path = exportTo(QStringLiteral("货品.xls"), &result);
    QCOMPARE(result, std::optional<bool>(true));
    QCOMPARE(m_messages->texts(), QStringList{Saved + QLatin1Char('\n') + QDir::toNativeSeparators(path)});
    QCOMPARE(m_messages->shown[0].title, QStringLiteral("提示"));
    QCOMPARE(m_messages->shown[0].icon, Msg::Icon::Information);

    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    // The header and the five rows of init().
    QCOMPARE(sheets[0].rows.size(), 6);
    // The reader puts the kind of cell before its text: t for text, n for a number, d for a date.
    // A number stored as text would therefore fail, even if it looked the same.
    QCOMPARE(sheets[0].rows[0], (QStringList{"t:品名", "t:编号", "t:库存量", "t:日期", "t:状态", "t:备注"}));
    QCOMPARE(sheets[0].rows[1],
             (QStringList{"t:铅笔", "t:A3", "n:5.25", "d:2024-03-15", "t:有货", "t:黑色"}));
    // -20000 counts as -2.0 and so as 缺货; the empty memo comes back without a mark.
    QCOMPARE(sheets[0].rows[2], (QStringList{"t:文件夹", "t:A1", "n:-2.0", "d:2024-01-02", "t:缺货", ""}));
    // Row 4 is the fourth record, as row 0 is the header. Its 10001 must arrive as 1.0001, not cut
    // to the two decimals shown.
    QCOMPARE(sheets[0].rows[4],
             (QStringList{"t:便签", "t:B1", "n:1.0001", "d:2024-02-29", "t:有货", "t:100张"}));
}

void tst_toExcel::rowsAndOrder_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("clicks"); // header clicks on 品名: 1 ascending, 2 descending
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("natural order") << "" << 0 << QStringList{"t:A3", "t:A1", "t:A2", "t:B1", "t:C1"};
    // GBK order: 便签 B1E3, 铅笔 C7A6, 文件夹 CEC4, 中性笔 D6D0; ties keep their order, descending reverses.
    QTest::newRow("ascending") << "" << 1 << QStringList{"t:B1", "t:A3", "t:A2", "t:A1", "t:C1"};
    QTest::newRow("descending") << "" << 2 << QStringList{"t:C1", "t:A1", "t:A2", "t:A3", "t:B1"};
    // 中性笔 contains the character too, so C1 stays beside the two 铅笔 rows.
    QTest::newRow("quick filter") << "笔" << 0 << QStringList{"t:A3", "t:A2", "t:C1"};
    QTest::newRow("quick filter on a second field") << "色" << 0 << QStringList{"t:A3", "t:A2"};
    // The blanks around the text must not count: the rows are those of the plain 笔, here in
    // reverse order.
    QTest::newRow("quick filter, descending") << " 笔 " << 2 << QStringList{"t:C1", "t:A2", "t:A3"};
}

void tst_toExcel::rowsAndOrder()
{
    QFETCH(QString, filter);
    QFETCH(int, clicks);
    QFETCH(QStringList, keys);

    // The filter is set before the header clicks, and both must show in the export.
    m_filter->setText(filter);
    for (int i = 0; i < clicks; ++i)
        m_grid->headerclick(0);
    const QString path = exportTo(QStringLiteral("order.xls"));
    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // value(0) gives an empty sheet if there is none, so the comparison fails instead of reading
    // past the list. Column 1 is 编号; the expected keys leave out the header.
    QCOMPARE(ExportReader::column(sheets.value(0), 1), keys);
}

void tst_toExcel::longTableOverSeveralSheets()
{
    // A sheet takes 16384 rows, one of them the header. This makes 32771 records: two full sheets
    // of 16383 and 5 left for a third.
    constexpr int Rows = 2 * (16384 - 1) + 5;
    QVector<MemoryCursor::Values> rows;
    // The keys are padded to six digits so that sorting them as text gives the order of the
    // numbers. The stock of record i is i × 10000, which reads as the amount i.
    for (int i = 0; i < Rows; ++i)
        rows.append({QStringLiteral("货品%1").arg(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                     qint64(i) * 10000, qint64(0), QDate(2024, 1, 1).addDays(i % 365), i, QString()});
    m_cursor->load(std::move(rows));
    m_grid->headerclick(1);
    m_grid->headerclick(1); // descending by 编号: the last row comes first

    std::optional<bool> result;
    const QString path = exportTo(QStringLiteral("long.xls"), &result);
    QCOMPARE(result, std::optional<bool>(true));
    // The line about the sheets is added when there are several; columnsAndCells() expects the
    // note without it.
    QCOMPARE(m_messages->lastText(), Saved + QLatin1Char('\n') + QDir::toNativeSeparators(path) +
                                         QStringLiteral("\n共 3 个工作表，每个工作表最多 16384 行。"));

    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 3);
    const QStringList header{"t:品名", "t:编号", "t:库存量", "t:日期", "t:状态", "t:备注"};
    // The last sheet has its header and the 5 remaining records.
    const QList<int> counts{16384, 16384, 6};
    // The first row of each sheet: counting down from the last key, 16383 rows a sheet.
    const QList<int> first{Rows - 1, Rows - 1 - 16383, Rows - 1 - 2 * 16383};
    for (int s = 0; s < 3; ++s) {
        // The first keys work out as 032770, 016387 and 000004, so no record is lost or repeated
        // where one sheet ends and the next begins.
        QCOMPARE(sheets[s].rowCount, counts[s]);
        QCOMPARE(sheets[s].rows[0], header);
        QCOMPARE(sheets[s].rows[1].value(1), QStringLiteral("t:%1").arg(first[s], 6, 10, QLatin1Char('0')));
    }
    QCOMPARE(sheets[2].rows.last().value(1), QStringLiteral("t:000000"));
    // The first sheet ends 16382 records below 32770, at 16388, and its amount is the same number.
    QCOMPARE(sheets[0].rows.last().value(2), QStringLiteral("n:%1.0").arg(Rows - 16383));
}

void tst_toExcel::replacesAnExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("old.xls"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Not readable as a workbook, so the read below succeeds only if the file was really replaced.
    old.write("not a workbook");
    old.close();
    std::optional<bool> result;
    exportTo(QStringLiteral("old.xls"), &result);
    QCOMPARE(result, std::optional<bool>(true));
    QCOMPARE(m_messages->shown.size(), 1); // the note of success; no question before replacing
    QString error;
    QCOMPARE(ExportReader::read(path, &error).value(0).rowCount, 6);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_toExcel::unreplaceableFileStays_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder of that name") << true;
    QTest::newRow("a read-only file") << false;
}

void tst_toExcel::unreplaceableFileStays()
{
    QFETCH(bool, folder);
    // A folder of its own, so that the listing at the end shows nothing from other tests.
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("货品.xls"));
    // The file whose content must survive: the target itself, or a file inside the folder that has
    // the target's name.
    const QString kept = folder ? path + QStringLiteral("/inside.txt") : path;
    if (folder)
        QVERIFY(QDir().mkdir(path));
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    if (!folder) {
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Permissions do not bind every user; root, for one, writes to read-only files, and the
        // case cannot be set up then.
        if (QFileInfo(path).isWritable())
            QSKIP("this user may write read-only files");
    }

    // Queued directly, because exportTo() puts its files into the shared folder.
    m_messages->answerFile(path);
    // False as after a cancelled dialog; the error message is what tells the user the difference.
    QCOMPARE(toExcel(m_grid, QStringLiteral("货品资料")), std::optional<bool>(false));
    QCOMPARE(m_messages->texts(), QStringList{"无法覆盖指定文件，请关闭相关程序再试！"});
    QCOMPARE(m_messages->shown[0].title, QStringLiteral("错误"));
    QCOMPARE(m_messages->shown[0].icon, Msg::Icon::Error);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old content"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(place.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"货品.xls"});
}

void tst_toExcel::otherFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QStringList>>("rows");
    // openpyxl gives numbers and dates as values, the CSV reader every field as its text.
    QTest::newRow("xlsx") << "货品.xlsx"
                          << QList<QStringList>{{"品名", "编号", "库存量", "日期", "状态", "备注"},
                                                {"铅笔", "A3", "5.25", "2024-03-15", "有货", "黑色"},
                                                {"文件夹", "A1", "-2.0", "2024-01-02", "缺货", ""},
                                                {"铅笔", "A2", "0.0", "2023-12-31", "缺货", "红色"},
                                                {"便签", "B1", "1.0001", "2024-02-29", "有货", "100张"},
                                                {"中性笔", "C1", "123.0", "2024-03-01", "有货", "0.5mm"}};
    // CSV holds the number as written, -2 or 123, whereas the script turns an .xlsx number into a
    // Python float, -2.0 or 123.0. Hence two sets of expected rows.
    const QList<QStringList> texts{{"品名", "编号", "库存量", "日期", "状态", "备注"},
                                   {"铅笔", "A3", "5.25", "2024-03-15", "有货", "黑色"},
                                   {"文件夹", "A1", "-2", "2024-01-02", "缺货", ""},
                                   {"铅笔", "A2", "0", "2023-12-31", "缺货", "红色"},
                                   {"便签", "B1", "1.0001", "2024-02-29", "有货", "100张"},
                                   {"中性笔", "C1", "123", "2024-03-01", "有货", "0.5mm"}};
    QTest::newRow("csv") << "货品.csv" << texts;
    QTest::newRow("csv in GBK") << "货品-gbk.csv" << texts;
}

void tst_toExcel::otherFormats()
{
    QFETCH(QString, name);
    QFETCH(QList<QStringList>, rows);
    if (!PythonReader::hasModule(QStringLiteral("openpyxl")))
        QSKIP("python3-openpyxl is not installed");
    std::optional<bool> result;
    // The script looks for the same "gbk" in the path to choose its decoding, so the names in the
    // data rows have to keep it.
    const bool gbk = name.contains(QLatin1String("gbk"));
    // Both CSV forms end in .csv, so only the filter chosen in the dialog can ask for GBK.
    const QString path =
        exportTo(name, &result, gbk ? QStringLiteral("CSV 文件，GBK 编码 (*.csv)") : QString());
    QCOMPARE(result, std::optional<bool>(true));
    QCOMPARE(m_messages->texts(), QStringList{Saved + QLatin1Char('\n') + QDir::toNativeSeparators(path)});

    QString error;
    // Brings each cell to text: nothing becomes an empty string, a date its ISO form, a number its
    // float form. The formats are read from row 2, the first record, since the header has none of
    // interest.
    const QJsonObject read = PythonReader::run(QStringLiteral(R"(
import csv, datetime, json, sys
path = sys.argv[1]
def text(v):
    if v is None: return ''
    if isinstance(v, datetime.datetime): return v.date().isoformat()
    if isinstance(v, (int, float)): return repr(float(v))
    return str(v)
formats = []
if path.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = [[text(c) for c in r] for r in ws.iter_rows(values_only=True)]
    formats = [c.number_format for c in ws[2]]
    bom = False
else:
    bom = open(path, 'rb').read(3) == b'\xef\xbb\xbf'
    with open(path, newline='', encoding='gbk' if 'gbk' in path else 'utf-8-sig') as f:
        rows = list(csv.reader(f))
print(json.dumps({'rows': rows, 'bom': bom, 'formats': formats}))
)"),
                                               {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<QStringList> found;
    for (const QJsonValue& r : read[QStringLiteral("rows")].toArray()) {
        QStringList cells;
        for (const QJsonValue& c : r.toArray())
            cells << c.toString();
        found << cells;
    }
    // The whole table is compared at once, so a missing or extra row or column fails as well.
    QCOMPARE(found, rows);
    // UTF-8 is marked as such; GBK is what a spreadsheet takes unmarked text for.
    QCOMPARE(read[QStringLiteral("bom")].toBool(), name.endsWith(QLatin1String(".csv")) && !gbk);
    // Numbers show as the grid shows them (库存量 with its two decimals), their values unrounded.
    if (name.endsWith(QLatin1String(".xlsx")))
        QCOMPARE(read[QStringLiteral("formats")].toVariant().toStringList(),
                 (QStringList{"General", "General", "0.00", "yyyy-mm-dd", "General", "General"}));
}

void tst_toExcel::textsThatLookLikeFormulas()
{
    // Texts a spreadsheet would run as formulas: .csv gives them a leading apostrophe, .xlsx keeps them
    // as text cells; a sign inside a text, and numbers, stay as they are.
    if (!PythonReader::hasModule(QStringLiteral("openpyxl")))
        QSKIP("python3-openpyxl is not installed");
    // Each text but the last begins with =, +, -, @, a tab or a carriage return. In "a=b" the sign
    // comes later, so it must pass unchanged.
    const QStringList names{"=1+1",
                            "=HYPERLINK(\"http://example.com\",\"点击\")",
                            "=WEBSERVICE(\"http://x\")",
                            "+1",
                            "-1",
                            "@SUM(A1)",
                            "\t=1",
                            "\r=1",
                            "a=b"};
    QList<MemoryCursor::Values> rows;
    // -10000 is the amount -1, set beside the text "-1" in the names to tell numbers from texts.
    // The first memo checks that columns after the first are treated too.
    for (int i = 0; i < names.size(); ++i)
        rows << MemoryCursor::Values{names[i],
                                     QStringLiteral("K"),
                                     qint64(-10000),
                                     qint64(15000),
                                     QDate(2024, 1, 1),
                                     i + 1,
                                     i == 0 ? QStringLiteral("=cmd|' /C calc'!A0") : QString()};
    m_cursor->load(rows);
    m_grid->setRecordSource(m_cursor.get());
    QString error;
    // Both files are written while the argument list is built. A braced list is evaluated from
    // left to right, so each export uses up its own queued answer, and the script gets the .csv
    // first and the .xlsx second.
    const QJsonObject read = PythonReader::run(
        QStringLiteral(R"(
import csv, json, sys, openpyxl
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))[1:]
ws = openpyxl.load_workbook(sys.argv[2]).worksheets[0]
cells = [[c.value, c.data_type] for c in ws['A'][1:]]
print(json.dumps({'csv': [[r[0], r[2], r[5]] for r in rows], 'xlsx': cells}))
)"),
        {exportTo(QStringLiteral("公式.csv"), nullptr), exportTo(QStringLiteral("公式.xlsx"), nullptr)},
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray csvRows = read[QStringLiteral("csv")].toArray();
    const QJsonArray xlsxCells = read[QStringLiteral("xlsx")].toArray();
    QCOMPARE(csvRows.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        // "=1+1" is expected as "'=1+1", and "a=b" as it is.
        const QString expected = names[i] == QLatin1String("a=b") ? names[i] : QLatin1Char('\'') + names[i];
        QCOMPARE(csvRows[i][0].toString(), expected);
        QCOMPARE(csvRows[i][1].toString(), QStringLiteral("-1")); // a negative number is no formula
        // (The XML writes a carriage return as _x000D_, which openpyxl leaves so.)
        if (!names[i].contains(QLatin1Char('\r')))
            QCOMPARE(xlsxCells[i][0].toString(), names[i]);
        // Type s is a text cell. A formula would read as f, and "+1" or "-1" turned into a number
        // as n.
        QCOMPARE(xlsxCells[i][1].toString(), QStringLiteral("s"));
    }
    // Field 2 of the script's triple is 备注, the sixth exported column.
    QCOMPARE(csvRows[0][2].toString(), QStringLiteral("'=cmd|' /C calc'!A0"));
}

QTEST_MAIN(tst_toExcel)
#include "tst_toexcel.moc"
