/*
 * Checks amounts held as whole ticks of one ten-thousandth: reading them from text, printing them,
 * and plain and checked arithmetic. Each data function feeds the test of the same name. The
 * arithmetic rows are turned from text into amounts and the results compared as printed text, so
 * these tests also depend on the parsing and printing tested before them. In parsing, printing and
 * products alike, a half is rounded away from zero.
 */
#include "core/proc/Currency.h"

#include <QTest>

class tst_Currency : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void arithmetic_data();
    void arithmetic();
    void checkedArithmetic_data();
    void checkedArithmetic();
};

void tst_Currency::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qlonglong>("ticks");
    QTest::newRow("integer") << "12" << true << 120000LL;
    QTest::newRow("blanks and sign") << "  -3.5 " << true << -35000LL;
    QTest::newRow("four decimals") << "0.0001" << true << 1LL;
    // 2.33335 is 23333.5 ticks and becomes 23334; with a minus sign it becomes -23334, so both
    // signs round alike.
    QTest::newRow("fifth decimal rounds up") << "2.33335" << true << 23334LL;
    QTest::newRow("fifth decimal rounds away from zero") << "-2.33335" << true << -23334LL;
    QTest::newRow("fifth decimal below half") << "2.33334" << true << 23333LL;
    QTest::newRow("thousands separators") << "1,234.5" << true << 12345000LL;
    QTest::newRow("leading point") << ".5" << true << 5000LL;
    // In the refused rows from here on, the ticks are a filler that is not compared.
    QTest::newRow("empty") << "" << false << 0LL;
    QTest::newRow("letters") << "12a" << false << 0LL;
    // Unicode counts these characters as digits too, so a check by character class alone would let
    // them in.
    QTest::newRow("full-width digits") << "１２" << false << 0LL;
    QTest::newRow("lone sign") << "-" << false << 0LL;
    // Nearly 1e17 units are about 1e21 ticks, while a signed 64-bit integer ends near 9.2e18.
    QTest::newRow("too large") << "99999999999999999" << false << 0LL;
}

void tst_Currency::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qlonglong, ticks);
    const auto c = Currency::parse(text);
    QCOMPARE(c.has_value(), valid);
    // A refused text gives an empty optional, and reading ticks through it would be undefined
    // behaviour.
    if (valid)
        QCOMPARE(qlonglong(c->ticks()), ticks);
}

void tst_Currency::format_data()
{
    QTest::addColumn<qlonglong>("ticks");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << 23333LL << 2 << "2.33";
    // 2.5 gives 3; rounding halves to even would give 2.
    QTest::newRow("half rounds away from zero") << 25000LL << 0 << "3";
    QTest::newRow("negative half") << -25000LL << 0 << "-3";
    // The whole part is 0 and can carry no sign, so the minus must be taken from the amount
    // itself.
    QTest::newRow("negative fraction") << -5000LL << 2 << "-0.50";
    QTest::newRow("four decimals") << 1LL << 4 << "0.0001";
    // An amount that rounds to nothing loses its minus sign.
    QTest::newRow("rounds to zero") << -1LL << 2 << "0.00";
    QTest::newRow("large") << 9000000000000000000LL << 4 << "900000000000000.0000";
}

void tst_Currency::format()
{
    QFETCH(qlonglong, ticks);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Currency::fromTicks(ticks).toString(decimals), text);
}

void tst_Currency::arithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("quotient");
    QTest::newRow("average cost") << "35" << "15" << "525.0000" << "2.3333";
    QTest::newRow("thirds round up") << "2" << "3" << "6.0000" << "0.6667";
    QTest::newRow("negative") << "-2" << "3" << "-6.0000" << "-0.6667";
    // Half a tick is the exact product, and it rounds up to one tick.
    QTest::newRow("small product rounds") << "0.0001" << "0.5" << "0.0001" << "0.0002";
    // The tick counts 1234567891234 and 100000000 multiply to about 1.2e20, too large for 64 bits,
    // before the scale of 10000 is divided out. The product must be exact all the same.
    QTest::newRow("large exact") << "123456789.1234" << "10000" << "1234567891234.0000" << "12345.6789";
}

void tst_Currency::arithmetic()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);
    QFETCH(QString, quotient);
    const Currency x = Currency::fromText(a), y = Currency::fromText(b);
    QCOMPARE((x * y).toString(), product);
    QCOMPARE((x / y).toString(), quotient);
}

// The largest amount is 922,337,203,685,477.5807; "" stands for a result out of range.
void tst_Currency::checkedArithmetic_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("product");
    const QString max = QStringLiteral("922337203685477.5807");
    QTest::newRow("in range") << "35"
                              << "15"
                              << "50.0000"
                              << "20.0000"
                              << "525.0000";
    // The product of 1e15 lies above the limit of about 9.2e14, although both factors, their sum
    // and their difference fit.
    QTest::newRow("stock 100,000,000 at cost 10,000,000") << "100000000"
                                                          << "10000000"
                                                          << "110000000.0000"
                                                          << "90000000.0000"
                                                          << "";
    // This product ends 7 ticks below the largest amount and must still be accepted.
    QTest::newRow("product at the limit") << "92233720368547.7580"
                                          << "10"
                                          << "92233720368557.7580"
                                          << "92233720368537.7580"
                                          << "922337203685477.5800";
    QTest::newRow("sum past the limit") << max << "0.0001"
                                        << ""
                                        << "922337203685477.5806"
                                        << "92233720368.5478";
    // It takes two ticks to leave the range of the integer: the lowest 64-bit value is one tick
    // below -max, so subtracting 0.0001 would still fit.
    QTest::newRow("difference past the limit") << "-" + max << "0.0002"
                                               << "-922337203685477.5805"
                                               << ""
                                               << "-184467440737.0955";
}

void tst_Currency::checkedArithmetic()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, sum);
    QFETCH(QString, difference);
    QFETCH(QString, product);
    const Currency x = Currency::fromText(a), y = Currency::fromText(b);
    // An empty optional becomes an empty string, which compares equal to the "" in the rows.
    auto shown = [](std::optional<Currency> c) { return c ? c->toString() : QString(); };
    QCOMPARE(shown(Currency::checkedSum(x, y)), sum);
    QCOMPARE(shown(Currency::checkedDifference(x, y)), difference);
    QCOMPARE(shown(Currency::checkedProduct(x, y)), product);
    // Adding nothing and dividing by one must give the plain product, and must also fail where the
    // product is out of range.
    QCOMPARE(shown(Currency::checkedMulAddDiv(x, y, Currency(), Currency::fromInt(1))), product);
}

QTEST_GUILESS_MAIN(tst_Currency)
#include "tst_currency.moc"
