/*
 * Checks the report engine from single expressions to finished pages, without any dialog. Small
 * in-memory data classes supply the rows and listDefinition() the bands; ReportLayout divides the
 * rows into pages, and ReportPainter writes them to a PDF that is read back as text or, for
 * barcodes, decoded again. Layout tests compare page counts and positions worked out by hand from
 * the paper size, in units of 1/10000 inch. Fitting text into a box and encoding barcodes are also
 * tested directly, without a layout.
 */
#include "core/proc/Currency.h"
#include "support/PdfReader.h"
#include "support/SymbolReader.h"
#include "ui/report/BarcodeSymbol.h"
#include "ui/report/ReportExpression.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPainter.h"
#include "ui/report/TextFit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Rows of a name, an amount and a count, and two named values.
class Rows : public ReportData
{
public:
    explicit Rows(int n) : m_n(n) {}
    int rowCount() const override { return m_n; }
    // Row 0 reads 物品1, 1.2345 and 1, and row r is r + 1 times that. An unknown name gives an
    // invalid variant, which an expression turns into empty text.
    QVariant field(int row, const QString& name) const override
    {
        if (name == QStringLiteral("名称"))
            return QStringLiteral("物品%1").arg(row + 1);
        if (name == QLatin1String("amount"))
            return QVariant::fromValue(Currency::fromTicks(12345 * (row + 1)));
        if (name == QLatin1String("qty"))
            return row + 1;
        return {};
    }
    QVariant named(const QString& name) const override
    {
        if (name == QStringLiteral("单号"))
            return QStringLiteral("RK001");
        // The same name exists as a field. The different value here shows which lookup comes
        // first: the "field first" case expects 3, not this text.
        if (name == QLatin1String("qty"))
            return QStringLiteral("named");
        return {};
    }
    QStringList fieldNames() const override { return {"名称", "amount", "qty"}; }

private:
    int m_n;
};

// The expression doubles as the object's name. total makes it a sum over the rows instead of one
// row's value, and an empty mask leaves the figure unformatted.
ReportObject field(const QString& expr, int left, int top = 0, bool total = false, const QString& mask = {})
{
    ReportObject o;
    o.kind = ObjectKind::Field;
    o.name = expr;
    o.text = expr;
    o.left = left;
    o.top = top;
    o.width = 30000;
    o.height = 1700;
    o.total = total;
    o.format = mask;
    return o;
}

// A4 portrait, 1 inch bands of header and footer, 0.25 inch rows.
ReportDefinition listDefinition(bool withSummary)
{
    ReportDefinition d;
    d.title = QStringLiteral("测试");
    d.topMargin = 5000;
    d.bottomMargin = 5000;
    ReportObject title;
    title.text = QStringLiteral("物品清单");
    title.left = 10000;
    title.width = 30000;
    title.height = 4000;
    title.firstPageOnly = true;
    // 单号 is no field of the rows; it is found through named() and so can stand in a header,
    // outside any row.
    d.addBand(BandKind::PageHeader, 10000).objects = {title, field("单号", 50000)};
    d.addBand(BandKind::Detail, 2500).objects = {field("名称 + \"：\" + format(amount, \"99999.99\")", 10000)};
    if (withSummary)
        d.addBand(BandKind::Summary, 2500).objects = {field("amount", 10000, 300, true, "999999.99")};
    d.addBand(BandKind::PageFooter, 10000).objects = {field("\"第\" + page() + \"页 共\" + pages() + \"页\"", 10000)};
    return d;
}

} // namespace

class tst_reportengine : public QObject
{
    Q_OBJECT
private slots:
    void expressions_data();
    void expressions();
    void parseErrorsAreReported();
    void pagesAndSummary_data();
    void pagesAndSummary();
    void pdfShowsEveryPart();
    void landscapeSwapsThePaper();
    void totalPastTheRangeIsMarked();
    void textIntoANarrowBox_data();
    void textIntoANarrowBox();
    void labelSheetPlaces_data();
    void labelSheetPlaces();
    void barcodesDecodeToTheirCodes();
    void codesASymbologyCannotHold_data();
    void codesASymbologyCannotHold();
};

void tst_reportengine::expressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("field first") << "qty" << "3";
    QTest::newRow("named value") << "单号" << "RK001";
    QTest::newRow("text joins") << "\"数量\" + qty" << "数量3";
    // 3.7035 + 0.0001 is 3.7036, doubled 7.4072, less one 6.4072: four decimals, with no error of
    // binary fractions.
    QTest::newRow("exact arithmetic") << "(amount + 0.0001) * 2 - 1" << "6.4072";
    QTest::newRow("division") << "10 / 4" << "2.5000";
    QTest::newRow("division by zero is nothing") << "10 / 0" << "";
    // The first product, 3.7035 times 10 to the 14th, still fits into 64-bit ticks of 1/10000; the
    // second factor of 100 takes it past the range.
    QTest::newRow("overflow is nothing") << "amount * 100000000000000 * 100" << "";
    QTest::newRow("unknown name is nothing") << "nosuch" << "";
    // Arithmetic gives four decimals even for whole numbers, whereas a bare qty prints as 3.
    QTest::newRow("unary minus") << "-qty + 1" << "-2.0000";
    QTest::newRow("format") << "format(amount, \"9999.99\")" << "3.70";
    QTest::newRow("trim") << "trim(\"  a b  \")" << "a b";
    QTest::newRow("capital amount") << "numtomoney(amount)" << "叁元柒角";
    QTest::newRow("capital whole amount") << "numtomoney(1005)" << "壹仟零伍元";
    QTest::newRow("quote in text") << "\"a\"\"b\"" << "a\"b";
    QTest::newRow("sum over every row") << "sum(amount)" << "18.5175";
    // The sum 18.5175 is rounded to 18.52 before it is spelled out.
    QTest::newRow("capital sum") << "numtomoney(sum(amount))" << "壹拾捌元伍角贰分";
    QTest::newRow("sum of texts is zero") << "sum(名称)" << "0.0000";
    QTest::newRow("page of pages") << "page() + \"/\" + pages()" << "2/7";
}

void tst_reportengine::expressions()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    const Rows rows(5);
    const ReportExpression e(expression);
    QVERIFY2(e.isValid(), qPrintable(e.error()));
    // Row index 2 is the third row, so qty is 3 and amount 3.7035. The page is 2 of 7, as the last
    // case expects.
    const ReportExpression::Context cx{&rows, 2, 2, 7, QDateTime::currentDateTime()};
    QCOMPARE(ReportExpression::toText(e.evaluate(cx)), text);
}

void tst_reportengine::parseErrorsAreReported()
{
    // In order: an operand missing, an argument missing, an unknown function, an open quote, an
    // open bracket, two operands without an operator, and a malformed number. An unknown function
    // is an error on parsing, while an unknown name parses and evaluates to nothing.
    for (const char* bad : {"a +", "format(a)", "nosuch(1)", "\"open", "(a", "a b", "1..2"}) {
        const ReportExpression e(QString::fromUtf8(bad));
        QVERIFY2(!e.isValid() && !e.error().isEmpty(), bad);
        // The context is empty here, so an invalid expression has to give up before it looks at
        // any data.
        QVERIFY(!e.evaluate({}).isValid());
    }
    ReportDefinition d = listDefinition(false);
    // Band 1 is the detail band, because listDefinition() adds the page header first.
    d.bands[1].objects.push_back(field("amount +", 0));
    d.bands[1].objects.back().name = QStringLiteral("金额");
    const Rows rows(3);
    const ReportLayout layout(d, rows);
    QCOMPARE(layout.errors().size(), 1);
    QVERIFY(layout.errors().first().contains(QStringLiteral("金额")));
    QVERIFY(layout.errors().first().contains(QStringLiteral("amount +")));
}

void tst_reportengine::pagesAndSummary_data()
{
    // A4 is 116929 high: 106929 - 10000 header - 10000 footer - 5000 margin = 86929 of room, 34 rows a page.
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("lastPageRows");
    // Even without rows there is one page, which carries header, footer and the summary.
    QTest::newRow("no rows") << 0 << true << 1 << 0;
    QTest::newRow("one page") << 34 << false << 1 << 34;
    QTest::newRow("next page") << 35 << false << 2 << 1;
    // 33 rows and the summary take 34 times 2500 = 85000 of the 86929 units.
    QTest::newRow("summary fits") << 33 << true << 1 << 33;
    // One row more would need 87500, so the summary moves on to a page without rows.
    QTest::newRow("summary on a page of its own") << 34 << true << 2 << 0;
    // 2941 full pages hold 99994 rows, and the last six go on page 2942.
    QTest::newRow("large") << 100000 << true << 2942 << 6;
}

void tst_reportengine::pagesAndSummary()
{
    QFETCH(int, rows);
    QFETCH(bool, summary);
    QFETCH(int, pages);
    QFETCH(int, lastPageRows);
    const Rows data(rows);
    const ReportLayout layout(listDefinition(summary), data);
    QCOMPARE(layout.pageCount(), pages);
    const ReportLayout::Page last = layout.page(pages - 1);
    QCOMPARE(last.rowCount, lastPageRows);
    // Holds for a last page without rows too: its firstRow is then the row count itself.
    QCOMPARE(last.firstRow + last.rowCount, rows);
    QCOMPARE(last.summaryTop >= 0, summary);
    // The summary follows the last row directly; on a page of its own it starts where the rows
    // would.
    if (summary)
        QCOMPARE(last.summaryTop, layout.detailTop() + lastPageRows * 2500);
    // -1 marks a page without a summary; only the last page has one.
    if (pages > 1)
        QCOMPARE(layout.page(0).summaryTop, -1);
}

void tst_reportengine::pdfShowsEveryPart()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const Rows data(40);
    ReportLayout layout(listDefinition(true), data);
    ReportPainter painter(layout);
    QVERIFY(painter.writePdf(pdf));
    QCOMPARE(PdfReader::pages(pdf), 2);
    const QString first = PdfReader::text(pdf, 1);
    const QString second = PdfReader::text(pdf, 2);
    QVERIFY2(first.contains(QStringLiteral("物品清单")), qPrintable(first));
    QVERIFY(!second.contains(QStringLiteral("物品清单")));
    QVERIFY2(first.contains(QStringLiteral("RK001")) && second.contains(QStringLiteral("RK001")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("第1页 共2页")), qPrintable(first));
    QVERIFY(second.contains(QStringLiteral("第2页 共2页")));
    QVERIFY(first.contains(QStringLiteral("物品1：1.23")));
    // 34 times 1.2345 is 41.973, printed as 41.97. The colon in these texts keeps 物品1 from
    // matching 物品10.
    QVERIFY(first.contains(QStringLiteral("物品34：41.97")));
    QVERIFY(!first.contains(QStringLiteral("物品35：")));
    QVERIFY(second.contains(QStringLiteral("物品40：49.38")));
    // 1.2345 × (1 + ... + 40) = 1012.29, summed exactly before it is rounded.
    QVERIFY(second.contains(QStringLiteral("1012.29")));

    const QString some = dir.filePath(QStringLiteral("some.pdf"));
    // Page index 1 three times over. Each copy still reads page 2 of 2, since the numbers come
    // from the whole report and not from the selection.
    QVERIFY(painter.writePdf(some, {1}, 3));
    QCOMPARE(PdfReader::pages(some), 3);
    QVERIFY(PdfReader::text(some, 3).contains(QStringLiteral("第2页 共2页")));
    QVERIFY(!painter.writePdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
}

void tst_reportengine::landscapeSwapsThePaper()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    ReportDefinition d = listDefinition(false);
    d.landscape = true;
    const Rows data(3);
    ReportLayout layout(d, data);
    // No paper size was given, so this is the default A4 with its sides exchanged.
    QCOMPARE(layout.paper(), QSize(116929, 82677));
    QVERIFY(ReportPainter(layout).writePdf(pdf));
    const QSizeF size = PdfReader::pageSize(pdf);
    QVERIFY2(qAbs(size.width() - 841.9) < 1 && qAbs(size.height() - 595.3) < 1, qPrintable(PdfReader::info(pdf)));
    // A landscape QPageLayout already gives the wide side first, so the sides are not to be
    // exchanged again.
    QCOMPARE(ReportLayout::paperUnits(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {})),
             QSize(116929, 82677));
}

void tst_reportengine::totalPastTheRangeIsMarked()
{
    class Huge : public ReportData
    {
    public:
        int rowCount() const override { return 3; }
        QVariant field(int, const QString&) const override
        {
            // Two of these add up to one tick below the largest value; the third takes the sum
            // past the range.
            return QVariant::fromValue(Currency::fromTicks(std::numeric_limits<int64_t>::max() / 2));
        }
        QStringList fieldNames() const override { return {"v"}; }
    } huge;
    ReportDefinition d;
    d.addBand(BandKind::Detail, 2500);
    d.addBand(BandKind::Summary, 2500).objects = {field("v", 0, 0, true, "999999999.99"), field("v", 0, 0, true)};
    const ReportLayout layout(d, huge);
    // Band 1, object 0 and then object 1. With a mask there are as many stars as the mask has
    // characters, 12 here; without one there are ten.
    QCOMPARE(layout.totalText(1, 0), QStringLiteral("************"));
    QCOMPARE(layout.totalText(1, 1), QStringLiteral("**********"));
}

void tst_reportengine::textIntoANarrowBox_data()
{
    // Widths in multiples of the text's own advance: 1 fits, 0.8 is condensed, 0.5 is past the narrowest.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("room");
    QTest::addColumn<bool>("figure");
    QTest::addColumn<QString>("printed"); // "*" for stars, "…" for a cut text
    QTest::newRow("fits") << "6901234500011" << 1.0 << false << "6901234500011";
    QTest::newRow("condensed, never cut") << "6901234500011" << 0.8 << false << "6901234500011";
    QTest::newRow("figure past the narrowest") << "628674258.00" << 0.5 << true << "*";
    QTest::newRow("text past the narrowest") << "太阳能双电源供电" << 0.5 << false << "…";
    // Each of these characters is two QChars, so a cut that counted QChars could leave half a
    // character.
    QTest::newRow("a pair of surrogates stays whole") << "𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀" << 0.5 << false << "…";
}

void tst_reportengine::textIntoANarrowBox()
{
    QFETCH(QString, text);
    QFETCH(double, room);
    QFETCH(bool, figure);
    QFETCH(QString, printed);
    const QFontMetricsF metrics(ReportPainter::font(ReportFont{}));
    const double width = metrics.horizontalAdvance(text) * room;
    const TextFit fit = TextFit::into(text, metrics, width, figure);
    QVERIFY(fit.scale >= TextFit::NarrowestScale && fit.scale <= 1);
    // The text may be shortened, condensed or both, but its drawn width has to stay within the
    // box; the hundredth allows for rounding.
    QVERIFY2(metrics.horizontalAdvance(fit.text) * fit.scale <= width + 0.01, qPrintable(fit.text));
    if (printed == QLatin1String("*")) {
        // A figure with digits cut off would read as another amount, so it becomes all stars
        // instead.
        QVERIFY(!fit.text.isEmpty() && fit.text.count(QLatin1Char('*')) == fit.text.size());
    } else if (printed == QStringLiteral("…")) {
        QVERIFY2(fit.text.endsWith(printed) && fit.text.size() > 1, qPrintable(fit.text));
        const QString kept = fit.text.chopped(1);
        QVERIFY(text.startsWith(kept));
        // A high surrogate at the end would mean that a pair was split.
        QVERIFY(!kept.back().isHighSurrogate());
    } else {
        QCOMPARE(fit.text, printed);
        // The text is condensed only if the box is narrower than the text.
        QCOMPARE(fit.scale < 1, room < 1);
    }
}

void tst_reportengine::labelSheetPlaces_data()
{
    // 3 across, 8 down: 24 places a sheet; the first places of a used sheet stay free.
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("firstPlace");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("firstPageLabels");
    QTest::newRow("one sheet") << 24 << 0 << 1 << 24;
    QTest::newRow("one past a sheet") << 25 << 0 << 2 << 24;
    // Five places are used up, so 19 labels go on the first sheet and 11 on the second.
    QTest::newRow("used sheet finished first") << 30 << 5 << 2 << 19;
    QTest::newRow("last place of a used sheet") << 1 << 23 << 1 << 1;
    // 40 is cut back to 23, the last place: one label there, the other on a fresh sheet.
    QTest::newRow("place past the sheet taken as its last") << 2 << 40 << 2 << 1;
}

void tst_reportengine::labelSheetPlaces()
{
    QFETCH(int, labels);
    QFETCH(int, firstPlace);
    QFETCH(int, pages);
    QFETCH(int, firstPageLabels);
    ReportDefinition d;
    d.topMargin = 197;
    d.columns = 3;
    // Three columns fill the A4 width exactly: 3 times 27559 is 82677. Downwards, 116929 - 197
    // leaves room for eight rows of 14567, 116536 in all.
    d.columnWidth = 27559;
    d.addBand(BandKind::Detail, 14567).objects = {field("名称", 1000)};
    const Rows rows(labels);
    const ReportLayout layout(d, rows, {}, firstPlace);
    QCOMPARE(layout.slotsPerPage(), 24);
    QCOMPARE(layout.pageCount(), pages);
    const ReportLayout::Page first = layout.page(0);
    QCOMPARE(first.rowCount, firstPageLabels);
    QCOMPARE(first.firstSlot, std::min(firstPlace, 23));
    const ReportLayout::Page last = layout.page(pages - 1);
    QCOMPARE(last.firstRow + last.rowCount, labels);
    // The free places apply to the first sheet only; later sheets start at place 0.
    if (pages > 1)
        QCOMPARE(last.firstSlot, 0);
    // Across, then down.
    QCOMPARE(layout.slotOffset(4), QPoint(27559, 14567));
}

void tst_reportengine::barcodesDecodeToTheirCodes()
{
    // Each symbology in a label-sized box; a reader that is not ours finds each code as stored.
    class Codes : public ReportData
    {
    public:
        int rowCount() const override { return 4; }
        QVariant field(int row, const QString&) const override
        {
            return QStringList{"6901234500011", "96385074", "RK20240314001", "订书机 A10"}.at(row);
        }
        QStringList fieldNames() const override { return {"code"}; }
    } codes;
    ReportDefinition d;
    d.topMargin = 5000;
    ReportObject symbol;
    symbol.kind = ObjectKind::Barcode;
    symbol.text = QStringLiteral("code");
    symbol.left = 3000;
    symbol.width = 17000;
    symbol.height = 8000;
    symbol.font.pointSize = 8;
    ReportBand& band = d.addBand(BandKind::Detail, 12000);
    // The symbols start 19000 apart and are 17000 wide, so there is a gap of 2000 between
    // neighbours and the last ends at 77000, inside the paper's 82677.
    for (Symbology kind : {Symbology::Ean13, Symbology::Ean8, Symbology::Code128, Symbology::QrCode}) {
        symbol.symbology = kind;
        band.objects.push_back(symbol);
        symbol.left += 19000;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
    // Row r prints its code in all four symbologies; only the one that holds it may show a symbol.
    const ReportLayout layout(d, codes);
    QVERIFY(ReportPainter(layout).writePdf(pdf));
    QStringList found = SymbolReader::decode(pdf, 1);
    // Sorted so that the comparison does not depend on the order in which the reader finds the
    // symbols.
    found.sort();
    // Nine of the sixteen combinations hold: the QR code takes all four codes, Code 128 the three
    // without Chinese, and each EAN only the code with its own number of digits.
    QCOMPARE(found, (QStringList{"CODE-128:6901234500011", "CODE-128:96385074", "CODE-128:RK20240314001",
                                 "EAN-13:6901234500011",
                                 "EAN-8:96385074", "QR-Code:6901234500011", "QR-Code:96385074",
                                 "QR-Code:RK20240314001", "QR-Code:订书机 A10"}));
    // The digits under the bars, and the codes no symbol could hold written as text.
    const QString text = PdfReader::text(pdf, 1);
    for (const char* shown : {"6901234500011", "96385074", "RK20240314001", "订书机 A10"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
}

void tst_reportengine::codesASymbologyCannotHold_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("held");
    // The twelve digits, weighted 1 and 3 in turn, add up to 69; the check digit 1 brings them to
    // 70.
    QTest::newRow("EAN-13") << int(Symbology::Ean13) << "6901234500011" << true;
    QTest::newRow("EAN-13 with a wrong check digit") << int(Symbology::Ean13) << "6901234500012" << false;
    QTest::newRow("EAN-13 without its check digit") << int(Symbology::Ean13) << "690123450001" << false;
    QTest::newRow("EAN-13 with a letter") << int(Symbology::Ean13) << "690123450001X" << false;
    // For eight digits the weights begin with 3: the first seven give 86, and 4 brings them to 90.
    QTest::newRow("EAN-8") << int(Symbology::Ean8) << "96385074" << true;
    QTest::newRow("EAN-8 with a wrong check digit") << int(Symbology::Ean8) << "96385075" << false;
    QTest::newRow("Code 128 of Chinese") << int(Symbology::Code128) << "订书机" << false;
    QTest::newRow("Code 128 with a tab") << int(Symbology::Code128) << "A\t1" << false;
    QTest::newRow("empty") << int(Symbology::QrCode) << "" << false;
}

void tst_reportengine::codesASymbologyCannotHold()
{
    // The symbology travels through the data table as an int and is cast back for encoding.
    QFETCH(int, symbology);
    QFETCH(QString, code);
    QFETCH(bool, held);
    const BarcodeSymbol symbol = BarcodeSymbol::encode(Symbology(symbology), code);
    QCOMPARE(!symbol.isNull(), held);
    if (held && Symbology(symbology) == Symbology::Ean13)
        QCOMPARE(symbol.width(), 95); // guards, 12 digits of 7 modules and the centre
}

// QTEST_MAIN sets up the application object before the tests run; the fonts measured and painted
// here depend on it.
QTEST_MAIN(tst_reportengine)
#include "tst_reportengine.moc"
