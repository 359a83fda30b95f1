/*
 * Runs NumberMask through tables of masks, amounts and typed texts. Amounts are given as Currency
 * ticks of one ten-thousandth, so 12345 means 1.2345. The pattern is the text form of a mask and
 * must survive a round trip through fromPattern, while parse and inputExpression must agree on
 * what may be typed.
 */
#include "core/proc/NumberMask.h"

#include <QRegularExpression>
#include <QTest>

// The quantity and price masks of grids and boxes: their construction, how they show values and how typed
// text is read back.
class tst_NumberMask : public QObject
{
    Q_OBJECT
private slots:
    void construction_data();
    void construction();
    void format_data();
    void format();
    void parse_data();
    void parse();
};

void tst_NumberMask::construction_data()
{
    QTest::addColumn<NumberMask>("mask");
    QTest::addColumn<QString>("pattern");
    // Grid masks are 15 characters wide in all, and the point counts: two decimals leave 15 - 1 -
    // 2 = 12 integer places, four leave 10.
    QTest::newRow("grid, 0 decimals: 15 integer places, no point")
        << NumberMask::grid(0) << QString(15, u'9');
    QTest::newRow("grid, 2 decimals") << NumberMask::grid(2) << QStringLiteral("999999999999.99");
    QTest::newRow("grid, 4 decimals") << NumberMask::grid(4) << QStringLiteral("9999999999.9999");
    // The box patterns agree with one character per 7 pixels: 70 px give 10 characters, here 7 + 1
    // + 2. For 76 px the quotient is 10.86, and the part of a place is dropped.
    QTest::newRow("box 70 px, 2 decimals") << NumberMask::box(70, 2) << QStringLiteral("9999999.99");
    // Unlike a grid mask, a box mask keeps its point even with no decimals, which leaves nine
    // integer places out of ten.
    QTest::newRow("box 70 px, 0 decimals: point in the last place")
        << NumberMask::box(70, 0) << QStringLiteral("999999999.");
    QTest::newRow("box 76 px rounds the places down")
        << NumberMask::box(76, 1) << QStringLiteral("99999999.9");
    QTest::newRow("text form read back") << NumberMask::fromPattern(u"9999.99") << QStringLiteral("9999.99");
    // Text that is no numeric mask gives the same null mask as empty text, and its pattern is
    // empty.
    QTest::newRow("not a numeric mask") << NumberMask::fromPattern(u"!!XX") << QString();
    QTest::newRow("empty") << NumberMask::fromPattern(u"") << QString();
}

void tst_NumberMask::construction()
{
    QFETCH(NumberMask, mask);
    QFETCH(QString, pattern);
    QCOMPARE(mask.pattern(), pattern);
    QCOMPARE(mask.isNull(), pattern.isEmpty());
    // Holds for null masks too: their empty pattern reads back as empty.
    QCOMPARE(NumberMask::fromPattern(pattern).pattern(), pattern);
}

void tst_NumberMask::format_data()
{
    QTest::addColumn<NumberMask>("mask");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("text");
    const NumberMask price = NumberMask::grid(2);
    const NumberMask whole = NumberMask::grid(0);
    // 12345000 ticks are 1234.50, seven characters, so eight blanks fill the width of 15.
    QTest::newRow("right-aligned in 15 places")
        << price << qint64(12345000) << QStringLiteral("        1234.50");
    // 50 ticks are 0.005, exactly half a cent, and give 0.01.
    QTest::newRow("rounded half away from zero") << price << qint64(50) << QStringLiteral("           0.01");
    QTest::newRow("negative, sign in an integer place")
        << price << qint64(-50000) << QStringLiteral("          -5.00");
    QTest::newRow("twelve integer digits fit")
        << price << qint64(999999999999) * 10000 << QStringLiteral("999999999999.00");
    // A value that does not fit fills the whole width with asterisks, so a shortened number is
    // never shown.
    QTest::newRow("thirteen do not") << price << qint64(1000000000000) * 10000 << QString(15, u'*');
    // Twelve digits fit without a sign, but the minus needs an integer place of its own and none
    // is left.
    QTest::newRow("sign overflows a full mask")
        << price << qint64(-999999999999) * 10000 << QString(15, u'*');
    QTest::newRow("0 decimals: whole numbers of 15 digits")
        << whole << qint64(123456789012345) * 10000 << QStringLiteral("123456789012345");
    QTest::newRow("0 decimals: rounded") << whole << qint64(25000) << QStringLiteral("              3");
    QTest::newRow("box with point last")
        << NumberMask::box(70, 0) << qint64(70000) << QStringLiteral("        7.");
    // Without a mask there is no width to fill, so the text has no leading blanks.
    QTest::newRow("no mask: four decimals") << NumberMask() << qint64(12345) << QStringLiteral("1.2345");
}

void tst_NumberMask::format()
{
    QFETCH(NumberMask, mask);
    QFETCH(qint64, ticks);
    QFETCH(QString, text);
    QCOMPARE(mask.format(Currency::fromTicks(ticks)), text);
}

void tst_NumberMask::parse_data()
{
    QTest::addColumn<NumberMask>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("ticks");
    const NumberMask box = NumberMask::box(70, 2); // 9999999.99
    QTest::newRow("seven integer digits and two decimals")
        << box << "1234567.89" << true << qint64(12345678900);
    QTest::newRow("eight integer digits") << box << "12345678" << false << qint64(0);
    QTest::newRow("three decimals") << box << "1.234" << false << qint64(0);
    QTest::newRow("blanks around") << box << "  12.5 " << true << qint64(125000);
    QTest::newRow("blank is zero") << box << "   " << true << qint64(0);
    // The sign uses up one of the seven integer places: minus and seven digits make eight and are
    // refused, while minus and six digits fit.
    QTest::newRow("sign takes a place") << box << "-1234567" << false << qint64(0);
    QTest::newRow("sign within the places") << box << "-123456.5" << true << qint64(-1234565000);
    QTest::newRow("letters") << box << "12a" << false << qint64(0);
    // Unicode classes these as digits too, so a check by character class alone would let them
    // through.
    QTest::newRow("full-width digits") << box << QStringLiteral("１２") << false << qint64(0);
    QTest::newRow("a point alone") << box << "." << false << qint64(0);
    QTest::newRow("thousands separator") << box << "1,234" << false << qint64(0);
    // The mask has a point in its last place, so one may be typed as long as no decimals follow. A
    // grid mask with 0 decimals has no point and refuses even "3.0".
    QTest::newRow("0 decimals: trailing point") << NumberMask::box(70, 0) << "12." << true << qint64(120000);
    QTest::newRow("0 decimals: no decimals") << NumberMask::box(70, 0) << "12.5" << false << qint64(0);
    QTest::newRow("grid without point refuses one") << NumberMask::grid(0) << "3.0" << false << qint64(0);
    QTest::newRow("no mask: up to four decimals") << NumberMask() << "-1.2345" << true << qint64(-12345);
}

void tst_NumberMask::parse()
{
    QFETCH(NumberMask, mask);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, ticks);
    const std::optional<Currency> value = mask.parse(text);
    QCOMPARE(value.has_value(), valid);
    // A refused text yields an empty optional, which has no ticks to compare.
    if (valid)
        QCOMPARE(value->ticks(), ticks);
    // Whatever parses is also accepted on the way there by the box's validator.
    const QRegularExpression input(mask.inputExpression());
    QVERIFY(input.isValid());
    // The agreement is tested both ways: accepted texts must match the expression and refused ones
    // must not. A lone point is exempt, because it is no number yet but may be the start of one
    // while typing.
    if (valid)
        QVERIFY2(input.match(text).hasMatch(), qPrintable(mask.inputExpression()));
    else if (text != QLatin1String("."))
        QVERIFY2(!input.match(text).hasMatch(), qPrintable(mask.inputExpression()));
}

QTEST_GUILESS_MAIN(tst_NumberMask)
#include "tst_numbermask.moc"
