/*
 * Checks the printing of a grid on two levels. Some tests build a report definition straight from
 * a list of columns and compare positions, in units of 1/10000 inch. The others go the whole way:
 * init() fills a cursor and a grid, openDialog() opens the print dialog on it, printed() clicks
 * its print button, and the PDF that takes the printer's place is read back as text. The printer
 * settings are shared between tests, so init() sets output file, paper and orientation again
 * before each one, and cleanup() takes the objects down in order of dependence.
 */
#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "core/proc/Clock.h"
#include "core/proc/NumberMask.h"
#include "support/PdfReader.h"
#include "support/ScriptedPresenter.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"
#include "ui/report/GridReport.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/ReportPreview.h"
#include "ui/report/print80.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace report;

// The grid print: which columns print where (the geometry of the generated report), and the dialog through
// its controls into a PDF file standing in for the printer, read back as printed.
class tst_print80 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titleWidth_data();
    void titleWidth();
    void columnsOfTheGrid();
    void geometry();
    void columnsCutAtTheRightMargin();
    void longPrintShowsEveryFigureWhole();
    void printedReport();
    void withoutTotalsAndFooter();
    void landscape();
    void copiesAndPageRange();
    void previewKeepsTheDialog();
    void setupOpensThePageSetup();
    void everyInputIsNamed();
    void noPrinter();
    void notAGrid();

private:
    print80* openDialog(const QString& title = QStringLiteral("库存清单"));
    QString printed();

    // Holds the PDFs and serves as the program's folder; QTemporaryDir deletes it with its
    // contents when the test object goes.
    QTemporaryDir m_dir;
    QString m_pdf;
    // The grid is handed a plain pointer to this cursor, so the cursor has to outlive the window
    // that holds the grid.
    std::unique_ptr<MemoryCursor> m_cursor;
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window as its child widget, so it is not deleted here; it dangles from
    // cleanup() until the next init().
    xpgrid* m_grid = nullptr;
    // Created with m_window as its parent and owned here too, so it has to be reset before the
    // window; otherwise the window would delete it first and this pointer a second time.
    std::unique_ptr<print80> m_dialog;
    // Never passed to the dialog, yet what the dialog says and the file names it asks for end up
    // here, so it has to exist before a dialog is started.
    std::unique_ptr<ScriptedPresenter> m_messages;
};

namespace {

const int Rows = 80; // three A4 pages of 34 rows with the default margins

// Matches the corner exactly, so a position that is one unit off gives null. If two objects share
// kind and corner, the first in the band wins. The result points into the band and is good only as
// long as the definition lives.
ReportObject const* find(const ReportBand& band, ObjectKind kind, int left, int top)
{
    for (const ReportObject& o : band.objects)
        if (o.kind == kind && o.left == left && o.top == top)
            return &o;
    return nullptr;
}

// A null band counts as zero, so a test need not care whether a band was left out or is present
// but empty.
int count(const ReportBand* band, ObjectKind kind)
{
    return band ? int(std::count_if(band->objects.begin(), band->objects.end(),
                                    [kind](const ReportObject& o) { return o.kind == kind; }))
                : 0;
}

// 10,000 goods of one code, amount and remark: 295 pages with the default margins.
class LongList : public ReportData
{
public:
    int rowCount() const override { return 10000; }
    QVariant field(int row, const QString& name) const override
    {
        // Zero-padded to five digits: the keys run from A00000 to A09999.
        if (name == QLatin1String("GoodsKey"))
            return QStringLiteral("A%1").arg(row, 5, 10, QLatin1Char('0'));
        if (name == QLatin1String("GoodsCode"))
            return QStringLiteral("6901234500011");
        if (name == QLatin1String("GoodsAmount"))
            return QVariant::fromValue(Currency::fromTicks(628674258)); // 62,867.4258
        if (name == QLatin1String("GoodsMemo"))
            return QStringLiteral("太阳能双电源供电说明");
        if (name == QLatin1String("GoodsStorage"))
            return QVariant::fromValue(Currency::fromTicks(12345000)); // 1,234.5
        return {};
    }
    QStringList fieldNames() const override
    {
        return {"GoodsKey", "GoodsCode", "GoodsAmount", "GoodsMemo", "GoodsStorage"};
    }
};

// A PDF is measured in points, 72 to the inch: A4's 82677 units across become 595.3 points.
double points(int units)
{
    return units * 72.0 / UnitsPerInch;
}

} // namespace

void tst_print80::initTestCase()
{
    QVERIFY(m_dir.isValid());
    app().folder = m_dir.path();
    // The figures expected below carry two decimals, such as 80.25, 1.50 and 2938.00.
    app().AmountDec = 2;
    app().PriceDec = 2;
    // With the clock held still, the print time that printedReport() works out is the same one the
    // footer prints.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    m_pdf = m_dir.filePath(QStringLiteral("printer.pdf"));
}

void tst_print80::init()
{
    // landscape() turns the shared printer and noPrinter() clears the output file; setting
    // everything again here keeps a test independent of the one before it.
    PrinterSettings::setOutputFile(m_pdf);
    PrinterSettings::printer().setPageSize(QPageSize(QPageSize::A4));
    PrinterSettings::printer().setPageOrientation(QPageLayout::Portrait);
    // A PDF left by an earlier test would break the checks that nothing was printed, and could be
    // read as the result of this one.
    QFile::remove(m_pdf);
    m_cursor = std::make_unique<MemoryCursor>(FieldList{{"GoodsName", FieldType::Text, 50},
                                                        {"GoodsKey", FieldType::Text, 20},
                                                        {"GoodsStorage", FieldType::Currency, 0},
                                                        {"GoodsPrice", FieldType::Currency, 0}});
    QVector<MemoryCursor::Values> rows;
    // Amounts are loaded as ticks of 1/10000: row 80 gets 802500, which prints as 80.25, and every
    // price is 15000, which prints as 1.50.
    for (int i = 1; i <= Rows; ++i)
        rows.append({QStringLiteral("物品%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("K%1").arg(i),
                     qint64(i * 10000 + 2500), qint64(15000)});
    m_cursor->load(rows);
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("storagecount"));
    m_grid = new xpgrid(m_window.get());
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setautosavesetting(false);
    m_grid->setautototal(true);
    m_grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 120);
    m_grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 60);
    // The one column added with "T", and the one that columnsOfTheGrid() expects to be totalled.
    m_grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 100, QStringLiteral("T"),
                      QStringLiteral("amount"));
    m_grid->addColumn(QStringLiteral("单价"), QStringLiteral("Goods.GoodsPrice"), 80, {}, QStringLiteral("price"));
    m_grid->setRecordSource(m_cursor.get());
    m_grid->Init();
    m_messages = std::make_unique<ScriptedPresenter>();
}

void tst_print80::cleanup()
{
    // Users go before what they use: the dialog, then the window with its grid, then the cursor
    // the grid reads.
    m_dialog.reset();
    m_messages.reset();
    m_window.reset();
    m_cursor.reset();
}

// Gives null, with nothing shown, if the dialog refuses to start, which is why callers wrap the
// call in QVERIFY. m_dialog keeps the ownership. A second call in one test replaces the earlier
// dialog, as landscape() does.
print80* tst_print80::openDialog(const QString& title)
{
    m_dialog = std::make_unique<print80>(m_grid, title, m_window.get());
    if (!m_dialog->start())
        return nullptr;
    m_dialog->show();
    return m_dialog.get();
}

// Needs a dialog opened by openDialog(). The PDF is read as soon as the click returns, so the
// print has to be finished within the click. Callers split the text at form feeds to get the
// single pages.
QString tst_print80::printed()
{
    QTest::mouseClick(m_dialog->Command1, Qt::LeftButton);
    return PdfReader::text(m_pdf);
}

void tst_print80::titleWidth_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("width");
    // Each Chinese character counts as two bytes of 1562.5 units and each digit as 5000 / 3: 6250
    // + 5000 = 11250.
    QTest::newRow("two Chinese and three digits") << "库存001" << 4 * 1562.5 + 3 * 5000.0 / 3;
    QTest::newRow("two Chinese and two digits") << "库存01" << 4 * 1562.5 + 2 * 5000.0 / 3;
    QTest::newRow("Latin") << "AB" << 2 * 5000.0 / 3;
    // The rule goes by bytes, not by script: a full-width A takes 3125 units, a plain one about
    // 1667.
    QTest::newRow("full-width letter is double-byte") << "Ａ" << 2 * 1562.5;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_print80::titleWidth()
{
    QFETCH(QString, title);
    QFETCH(double, width);
    // QCOMPARE allows doubles a small relative difference, which the thirds in these widths need.
    QCOMPARE(GridReport::titleWidth(title), width);
}

void tst_print80::columnsOfTheGrid()
{
    m_grid->setColumnWidth(0, 10);  // too narrow to print
    m_grid->setColumnWidth(1, 11);  // just wide enough
    m_grid->setColumnHidden(3, true);
    m_grid->horizontalHeader()->moveSection(2, 0); // 库存量 dragged to the front
    // The snapshot follows the order seen on screen, not the order of creation, and drops the
    // narrow and the hidden column, so two of the four remain.
    const GridInfo info(m_grid->snapshot());
    QCOMPARE(info.count(), 2);
    QCOMPARE(info.items().at(0).FieldCaption, QStringLiteral("库存量"));
    // The column was added as Goods.GoodsStorage; the part before the dot is gone, so the report
    // looks the field up by its bare name.
    QCOMPARE(info.items().at(0).field, QStringLiteral("GoodsStorage"));
    QCOMPARE(info.items().at(0).FieldWidth, 100);
    // In whole numbers 100 / 9 + 1 is 12, and "999999999.99" has just 12 characters.
    QCOMPARE(info.items().at(0).FieldInputMask, QStringLiteral("999999999.99")); // the last 100 / 9 + 1 places
    QVERIFY(info.items().at(0).FieldAutoTotal);
    QCOMPARE(info.items().at(1).FieldCaption, QStringLiteral("编号"));
    QCOMPARE(info.items().at(1).FieldInputMask, QString());
    QVERIFY(!info.items().at(1).FieldAutoTotal);
    // Here 20 / 9 + 1 leaves three characters. The mask is cut from the left, so the integer
    // places go first and the decimals last.
    QCOMPARE(GridInfo::printMask(QStringLiteral("999999999999.99"), 20), QStringLiteral(".99"));
}

void tst_print80::geometry()
{
    GridInfo info;
    info.additem(QStringLiteral("a"), QStringLiteral("甲"), 100, {}, false);
    info.additem(QStringLiteral("b"), QStringLiteral("乙"), 50, QStringLiteral("9999.99"), true);
    GridReport::Options o;
    // The blanks at both ends have to be gone before the title is measured and placed; the text
    // expected below has none.
    o.title = QStringLiteral(" 库存001 ");
    o.leftMm = 10;
    o.rightMm = 20;
    o.bottomMm = 15;
    o.printSum = true;
    // 210 by 297 mm at 10000 units to the inch.
    const QSize a4(82677, 116929);
    const ReportDefinition d = GridReport::definition(info, o, a4);
    // The margins of 10 and 20 mm in the same units: 10 / 25.4 of an inch is 3937. The body
    // between them is 70866 wide.
    const int L = 3937, R = 7874, W = 82677 - L - R;
    const ReportBand* header = d.band(BandKind::PageHeader);
    const ReportBand* detail = d.band(BandKind::Detail);
    const ReportBand* summary = d.band(BandKind::Summary);
    const ReportBand* footer = d.band(BandKind::PageFooter);
    QVERIFY(header && detail && summary && footer);
    QCOMPARE(header->height, 15000);
    QCOMPARE(detail->height, 2500);
    QCOMPARE(summary->height, 2500);
    // The footer is as high as the bottom margin: 15 mm is 5905.5 units, rounded up.
    QCOMPARE(footer->height, 5906);
    QCOMPARE(d.topMargin, 7874);

    // The title's box: the byte rule's width, or more where the face drawn needs it, about the body's centre.
    const double tw = 4 * 1562.5 + 3 * 5000.0 / 3;
    const ReportObject* title = nullptr;
    // Looked up by name because its left edge depends on the width of the font drawn, so find()
    // has no fixed corner to go by.
    for (const ReportObject& o : header->objects)
        if (o.name == QLatin1String("title"))
            title = &o;
    QVERIFY(title);
    QCOMPARE(title->text, QStringLiteral("库存001"));
    QVERIFY(title->width >= int(std::lround(tw)));
    QVERIFY(title->width >= ReportPainter::textWidth(title->font, title->text));
    // The midpoint expected is 74803 / 2 = 37401.5; one unit of slack covers the rounding of left
    // edge and width.
    QVERIFY(qAbs(title->left + title->width / 2.0 - (L + W) / 2.0) <= 1);
    QCOMPARE(title->top, 7500);
    QCOMPARE(title->height, 4000);
    QVERIFY(title->firstPageOnly);
    QCOMPARE(title->font, (ReportFont{QStringLiteral("黑体"), 22, true}));

    // Cells: 甲 from L + 200, 乙 from L + 200 + 10400; one separator between them in each row.
    const int x1 = L + 200, x2 = x1 + 100 * 104;
    // One grid pixel is 104 units, so 甲 with its 100 pixels runs from 4137 to 14537, where 乙
    // begins. Text starts 400 units inside its cell and is that much narrower: 5200 - 400 = 4800.
    const ReportObject* caption = find(*header, ObjectKind::Text, x2 + 400, 13000);
    QVERIFY(caption && caption->text == QStringLiteral("乙") && caption->width == 50 * 104 - 400 && caption->font.bold);
    const ReportObject* cell = find(*detail, ObjectKind::Field, x1 + 400, 400);
    QVERIFY(cell && cell->text == QStringLiteral("a") && cell->height == 1700 && !cell->font.bold);
    const ReportObject* total = find(*summary, ObjectKind::Field, x2 + 400, 300);
    // A total takes the whole mask of its decimals: the sum of many rows needs more places than one row.
    QVERIFY(total && total->total && total->format == QStringLiteral("999999999999.99"));
    QVERIFY(!find(*summary, ObjectKind::Field, x1 + 400, 300)); // 甲 is not totalled
    // The separators start at -100, above their own band, to meet the rule of the row before: that
    // one lies at 2400 in a row 2500 high, which is 100 above the next row.
    QVERIFY(find(*header, ObjectKind::Line, x2, 12500) && find(*detail, ObjectKind::Line, x2, -100) &&
            find(*summary, ObjectKind::Line, x2, -100));
    QVERIFY(!find(*detail, ObjectKind::Line, x2 + 50 * 104, -100)); // none after the last column

    // The frame: thick outer lines, hairline rules inside; line 10 closes the totals row thick.
    const ReportObject* top = find(*header, ObjectKind::Line, L, 12500);
    QVERIFY(top && top->width == W - 100 && top->penPoints == 1);
    QVERIFY(find(*header, ObjectKind::Line, L, 14900)->penPoints == 0);
    QVERIFY(find(*header, ObjectKind::Line, L + W, 12500)->penPoints == 1);
    QVERIFY(find(*detail, ObjectKind::Line, L, 2400)->penPoints == 0);
    QVERIFY(find(*summary, ObjectKind::Line, L, 2400)->penPoints == 1);
    QVERIFY(find(*header, ObjectKind::Line, 10, 7500)); // the title's prop
    QCOMPARE(find(*summary, ObjectKind::Text, L + 400, 300)->text, QStringLiteral("合计"));
    QCOMPARE(find(*footer, ObjectKind::Field, L, 0)->width, 22000);
    // The page number ends at the right margin, right-aligned, with room for 第99999页 共99999页.
    const ReportObject* pageNumber = &footer->objects.back();
    QCOMPARE(pageNumber->name, QStringLiteral("pageno"));
    QCOMPARE(pageNumber->left + pageNumber->width, 82677 - R);
    QVERIFY(pageNumber->alignment & Qt::AlignRight);
    QVERIFY(pageNumber->width >=
            ReportPainter::textWidth(pageNumber->font, QStringLiteral("第99999页 共99999页")));

    // An empty title prints a single blank, 1000 units wide, at the left edge of a title of no width.
    o.title = QStringLiteral("  ");
    o.printSum = false;
    o.printTime = false;
    o.printPage = false;
    const ReportDefinition bare = GridReport::definition(info, o, a4);
    // With no width the title starts on the midpoint itself, 37401.5 rounded to 37402.
    const ReportObject* blank = find(*bare.band(BandKind::PageHeader), ObjectKind::Text, int(std::lround((L + W) / 2.0)), 7500);
    QVERIFY(blank && blank->text == QStringLiteral(" ") && blank->width == 1000);
    // Without totals the summary band is left out altogether, not kept empty.
    QVERIFY(!bare.band(BandKind::Summary));
    QCOMPARE(count(bare.band(BandKind::PageFooter), ObjectKind::Field), 0);
}

void tst_print80::columnsCutAtTheRightMargin()
{
    // Body from 7874 to 74803: cells of 250 pixels (26000 units) end at 34074, 60074, 86074: the third passes
    // the margin and is the last printed.
    GridInfo info;
    for (const char* c : {"a", "b", "c", "d"})
        info.additem(QLatin1String(c), QLatin1String(c), 250, {}, false);
    const ReportDefinition d = GridReport::definition(info, GridReport::Options{}, QSize(82677, 116929));
    const ReportBand* detail = d.band(BandKind::Detail);
    QCOMPARE(count(detail, ObjectKind::Field), 3);
    QCOMPARE(detail->objects.back().text, QStringLiteral("c"));
    // Separators after a and b only; the frame's right line stays at the margin.
    QCOMPARE(count(detail, ObjectKind::Line), 3 + 2);
    // Landscape paper holds all four.
    const ReportDefinition wide = GridReport::definition(info, GridReport::Options{}, QSize(116929, 82677));
    // The right margin now lies at 109055. The fourth column begins at 86074, before it, and so is
    // printed, though it ends at 112074: the same rule that let the third one through on portrait
    // paper.
    QCOMPARE(count(wide.band(BandKind::Detail), ObjectKind::Field), 4);
}

void tst_print80::longPrintShowsEveryFigureWhole()
{
    // The columns as the goods grids give them: a 13-digit code in 110 pixels, the amount's mask cut to 90
    // pixels (8 integer places, which the total of 628,674,258.00 passes), a remark in 60 pixels, and a stock
    // of 1,234.50 in 50 pixels, whose cut mask has 3 integer places but whose cell holds the figure.
    GridInfo info;
    info.additem(QStringLiteral("GoodsKey"), QStringLiteral("编号"), 70, {}, false);
    info.additem(QStringLiteral("GoodsCode"), QStringLiteral("条码"), 110, {}, false);
    info.additem(QStringLiteral("GoodsAmount"), QStringLiteral("库存金额"), 90,
                 GridInfo::printMask(NumberMask::grid(2).pattern(), 90), true);
    info.additem(QStringLiteral("GoodsMemo"), QStringLiteral("备注"), 60, {}, false);
    info.additem(QStringLiteral("GoodsStorage"), QStringLiteral("库存"), 50,
                 GridInfo::printMask(NumberMask::grid(2).pattern(), 50), false);
    GridReport::Options o;
    o.title = QStringLiteral("库存123");
    o.printSum = true;
    const QSize a4(82677, 116929);
    const LongList rows;
    const ReportLayout layout(GridReport::definition(info, o, a4), rows, a4);
    // 294 full pages of 34 rows take 9996 rows, which leaves four for the last page.
    QCOMPARE(layout.pageCount(), 295);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    // Page indexes count from zero: the first, the hundredth and the last page are written, not
    // all 295.
    QVERIFY(ReportPainter(layout).writePdf(pdf, {0, 99, 294}));

    const int L = GridReport::units(20), R = GridReport::units(20);
    // Right edge of the second cell: the 70 pixels of the key and the 110 of the code, after the
    // left margin and 200 units.
    const double codeRight = points(L + 200 + 70 * 104 + 110 * 104);
    // The remark follows 70 + 110 + 90 = 270 pixels of other columns and is 60 wide.
    const double memoLeft = points(L + 200 + 270 * 104), memoRight = points(L + 200 + 330 * 104);
    // The first number is the page within this PDF, the second the number printed on it: the PDF's
    // second page is page 100 of the report.
    for (const auto& [page, number] : {std::pair{1, 1}, std::pair{2, 100}, std::pair{3, 295}}) {
        const QList<PdfReader::Word> words = PdfReader::words(pdf, page);
        QString line;
        for (const PdfReader::Word& w : words)
            line += w.text + QLatin1Char(' ');
        // The page number whole, its right edge at the right margin.
        const QString pageNumber = QStringLiteral("第%1页").arg(number);
        // The blank in the printed page number splits it into two words; the second one marks the
        // right edge.
        const auto numberWord = std::find_if(words.begin(), words.end(),
                                             [](const PdfReader::Word& w) { return w.text == QStringLiteral("共295页"); });
        QVERIFY2(line.contains(pageNumber + QStringLiteral(" 共295页")), qPrintable(line));
        QVERIFY(numberWord != words.end());
        QVERIFY(qAbs(numberWord->box.right() - points(a4.width() - R)) < 2);
        // Every code whole inside its cell; the remark cut at a character, with the mark, inside its cell.
        int codes = 0, memos = 0;
        for (const PdfReader::Word& w : words) {
            if (w.text.startsWith(QStringLiteral("690"))) {
                QCOMPARE(w.text, QStringLiteral("6901234500011"));
                QVERIFY2(w.box.right() <= codeRight, qPrintable(QString::number(w.box.right())));
                ++codes;
            }
            if (w.text.startsWith(QStringLiteral("太阳"))) {
                QVERIFY2(w.text.endsWith(QStringLiteral("…")) &&
                             QStringLiteral("太阳能双电源供电说明").startsWith(w.text.chopped(1)),
                         qPrintable(w.text));
                QVERIFY(w.box.left() >= memoLeft && w.box.right() <= memoRight);
                ++memos;
            }
        }
        QCOMPARE(codes, page == 3 ? 10000 - 294 * 34 : 34);
        // A remark is counted only if its first two characters survived the cut, so equal counts
        // show that no row lost its remark.
        QCOMPARE(memos, codes);
        // The blanks on both sides ask for the figure as a word of its own, one for each row.
        QCOMPARE(line.count(QStringLiteral(" 1234.50 ")), codes);
        QVERIFY(!line.contains(QStringLiteral("***")));
        // 10,000 times 62,867.4258 is 628,674,258.00. Adding amounts already rounded to 62,867.43
        // would give 628,674,300.00, so this also shows that the sum is taken before rounding.
        if (page == 3) // the most important figure of the report, whole
            QVERIFY2(line.contains(QStringLiteral("合计 ")) && line.contains(QStringLiteral(" 628674258.00")),
                     qPrintable(line));
    }
}

void tst_print80::printedReport()
{
    m_grid->headerclick(2);
    m_grid->headerclick(2); // 库存量 descending: 物品080 first
    // Column 0 is the name. Of the 80 rows this hides the eight that end in 5, from 005 to 075.
    m_grid->view()->setFilter([this](int rowId) { return !m_cursor->textAt(rowId, 0).endsWith(u'5'); });
    QVERIFY(openDialog());
    QVERIFY(m_dialog->PrintSum->isChecked()); // the grid has a totals row
    const QString text = printed();
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->lastText()));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(PdfReader::pages(m_pdf), 3);
    // The reader puts a form feed between pages, so the index here is the page number less one.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.at(0).contains(QStringLiteral("库存清单")));
    const QString time = QStringLiteral("打印时间：") + ReportExpression::timeText(Clock::now());
    for (int p = 0; p < 3; ++p) {
        const QString& page = pages.at(p);
        QVERIFY2(page.contains(QStringLiteral("品名规格")) && page.contains(QStringLiteral("库存量")) &&
                     page.contains(QStringLiteral("单价")),
                 qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("第%1页 共3页").arg(p + 1)));
        QVERIFY2(page.contains(time), qPrintable(page));
        if (p > 0)
            QVERIFY(!page.contains(QStringLiteral("库存清单")));
    }
    // Rows in the grid's order and filter: 72 rows, 34 on the first page.
    QVERIFY(pages.at(0).indexOf(QStringLiteral("物品080")) < pages.at(0).indexOf(QStringLiteral("物品079")));
    QVERIFY(!text.contains(QStringLiteral("物品075")));
    // From 080 down to 043 there are 38 names, less the hidden 075, 065, 055 and 045: 34 rows, a
    // full page.
    QVERIFY(pages.at(0).contains(QStringLiteral("物品043")) && !pages.at(0).contains(QStringLiteral("物品042")));
    // From 042 to 006 there are 37 names less three hidden ones, again 34; 005 is hidden, so 004
    // opens the last page.
    QVERIFY(pages.at(1).contains(QStringLiteral("物品006")) && !pages.at(1).contains(QStringLiteral("物品004")));
    QVERIFY(pages.at(2).contains(QStringLiteral("物品004")) && pages.at(2).contains(QStringLiteral("物品001")));
    QVERIFY(pages.at(0).contains(QStringLiteral("80.25")) && pages.at(0).contains(QStringLiteral("1.50")));
    // The totals row: the sum of the 72 rows shown, 合计 only on the last page.
    QVERIFY(!pages.at(0).contains(QStringLiteral("合计")) && pages.at(2).contains(QStringLiteral("合计")));
    // The whole numbers 1 to 80 add up to 3240, less 320 for the hidden rows, plus 72 quarters,
    // which are 18: 2938.00.
    QVERIFY2(pages.at(2).contains(QStringLiteral("2938.00")), qPrintable(pages.at(2)));
}

void tst_print80::withoutTotalsAndFooter()
{
    QVERIFY(openDialog(QString()));
    m_dialog->PrintSum->setChecked(false);
    m_dialog->PrintTime->setChecked(false);
    QTest::mouseClick(m_dialog->PrintPage, Qt::LeftButton);
    QVERIFY(!m_dialog->PrintPage->isChecked());
    const QString text = printed();
    QVERIFY(text.contains(QStringLiteral("物品001")));
    QVERIFY(!text.contains(QStringLiteral("合计")));
    QVERIFY(!text.contains(QStringLiteral("打印时间")));
    QVERIFY(!text.contains(QStringLiteral("共3页")));
    // All 80 rows are printed here, as 34 + 34 + 12, so there are three pages even without the
    // totals row.
    QCOMPARE(PdfReader::pages(m_pdf), 3);
}

void tst_print80::landscape()
{
    PrinterSettings::printer().setPageOrientation(QPageLayout::Landscape);
    // 品名规格 and 编号 take 72800 units: 编号 passes a portrait page's right margin and is its last column.
    m_grid->setColumnWidth(0, 500);
    m_grid->setColumnWidth(1, 200);
    QVERIFY(openDialog());
    const QString text = printed();
    const QSizeF size = PdfReader::pageSize(m_pdf);
    QVERIFY2(size.width() > size.height() && qAbs(size.width() - 841.9) < 1, qPrintable(PdfReader::info(m_pdf)));
    QVERIFY(text.contains(QStringLiteral("单价")));

    PrinterSettings::printer().setPageOrientation(QPageLayout::Portrait);
    // Removed so that the text read next can only come from the second print.
    QFile::remove(m_pdf);
    QVERIFY(openDialog());
    const QString portrait = printed();
    QVERIFY(portrait.contains(QStringLiteral("编号")));
    QVERIFY(!portrait.contains(QStringLiteral("库存量")));
}

void tst_print80::copiesAndPageRange()
{
    QVERIFY(openDialog());
    QVERIFY(!m_dialog->Text1->isEnabled());
    QTest::mouseClick(m_dialog->Optiongroup2->option(2), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(m_dialog->Text1->isEnabled());
    // The report has three pages, so this range lies wholly past its end. The dialog says so,
    // stays open and prints nothing.
    m_dialog->Text1->setText(QStringLiteral("4-9"));
    QTest::mouseClick(m_dialog->Command1, Qt::LeftButton);
    QVERIFY(m_messages->lastText().contains(QStringLiteral("打印页码有误")));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!QFile::exists(m_pdf));

    // Pages come in the order typed, and the second copy starts after the first is complete: 3, 1,
    // then 3 again, four in all.
    m_dialog->Text1->setText(QStringLiteral("3,1-1"));
    m_dialog->Spinner5->setValue(2);
    const QString text = printed();
    QCOMPARE(PdfReader::pages(m_pdf), 4);
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.at(0).contains(QStringLiteral("第3页 共3页")));
    QVERIFY(pages.at(1).contains(QStringLiteral("第1页 共3页")));
    QVERIFY(pages.at(2).contains(QStringLiteral("第3页 共3页")));
}

void tst_print80::previewKeepsTheDialog()
{
    QVERIFY(openDialog());
    // Alt+P works as a shortcut of the dialog, and Qt delivers shortcuts only to the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QPointer<ReportPreview> seen;
    int pages = 0;
    int shown = -1;
    const QString saved = m_dir.filePath(QStringLiteral("saved"));
    // The preview is modal, so the key click below does not return while it is open. Whatever is
    // to happen inside it has to be queued beforehand; the timer fires in the preview's own event
    // loop. The locals taken by reference are still alive then, because this function is waiting
    // in the click.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        QTest::mouseClick(seen->Last, Qt::LeftButton);
        // currentPage() counts from zero: the last of three pages is 2, and Page Up leads to 1.
        pages = seen->currentPage() + 1;
        QTest::keyClick(seen, Qt::Key_PageUp);
        shown = seen->currentPage();
        // The answer has to be in place before the click, which asks for the file name at once.
        m_messages->answerFile(saved);
        QTest::mouseClick(seen->SavePdf, Qt::LeftButton);
        // Closes the preview; if it stayed open, the waiting key click would not come back.
        QTest::keyClick(seen, Qt::Key_Escape);
    });
    QTest::keyClick(m_dialog.get(), Qt::Key_P, Qt::AltModifier); // 预览(P)
    QVERIFY(seen.isNull()); // closed and gone
    QCOMPARE(pages, 3);
    QCOMPARE(shown, 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!QFile::exists(m_pdf));
    // 保存为PDF: the file the dialog layer answered, with its suffix, holding every page.
    QCOMPARE(m_messages->fileRequests.size(), 1);
    // The name proposed is the report's title with the suffix added.
    QCOMPARE(QFileInfo(m_messages->fileRequests.first().proposedPath).fileName(), QStringLiteral("库存清单.pdf"));
    QCOMPARE(PdfReader::pages(saved + QStringLiteral(".pdf")), 3);
    QVERIFY(m_messages->lastText().startsWith(QStringLiteral("已保存为PDF文件")));
}

void tst_print80::setupOpensThePageSetup()
{
    QVERIFY(openDialog());
    QString title;
    // As with the preview, the handler is queued first because the click waits for the modal
    // dialog. If none opens, the title stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&] {
        if (auto* setup = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = setup->windowTitle();
            setup->reject();
        }
    });
    QTest::mouseClick(m_dialog->Command2, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("页面设置"));
    QVERIFY(m_dialog->isVisible());
}

void tst_print80::everyInputIsNamed()
{
    QVERIFY(openDialog());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // Looks at each visible input and button, passing over the inner parts of line edits and spin
    // boxes, such as a spin box's own editor, whose outer control carries the name. A caption in
    // the text property counts as a name too.
    for (QWidget* w : m_dialog->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w))
            if (w->isVisibleTo(m_dialog.get()) && !qobject_cast<QLineEdit*>(w->parentWidget()) &&
                !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                QVERIFY2(!w->accessibleName().isEmpty() || !w->property("text").toString().isEmpty(),
                         qPrintable(w->objectName()));
    QCOMPARE(m_dialog->bodyLeft->accessibleName(), QStringLiteral("左边"));
    QCOMPARE(m_dialog->Spinner5->accessibleName(), QStringLiteral("打印份数"));
    QCOMPARE(m_dialog->TitleCaption->accessibleName(), QStringLiteral("标题"));
}

void tst_print80::noPrinter()
{
    // Without an output file the dialog depends on the printers installed, so the test makes sense
    // only on a machine that has none.
    PrinterSettings::setOutputFile({});
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer installed");
    print80 dialog(m_grid, QStringLiteral("x"));
    QVERIFY(!dialog.start());
    QCOMPARE(m_messages->lastText(), QStringLiteral("没有找到打印机，请先安装打印机再试！"));
    QCOMPARE(m_messages->shown.last().title, QStringLiteral("错误"));
    QVERIFY(!dialog.isVisible());
}

void tst_print80::notAGrid()
{
    // Without a grid the start fails silently, unlike the missing printer, which brings up a
    // message.
    print80 dialog(nullptr, QStringLiteral("x"));
    QVERIFY(!dialog.start());
    QVERIFY(m_messages->shown.isEmpty());
    // The title is passed as a variant; a number is not taken as text and leaves a single blank.
    print80 untitled(m_grid, QVariant(42));
    QCOMPARE(untitled.TitleCaption->text(), QStringLiteral(" "));
}

// QTEST_MAIN supplies the application object that widgets need. The moc output is included because
// the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(tst_print80)
#include "tst_print80.moc"
