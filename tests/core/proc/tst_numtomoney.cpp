/*
 * Checks numtomoney, which turns an amount held in a QVariant into Chinese capital money text, by
 * comparing it with a table of amounts and expected texts. capitals_data fills the table and
 * QtTest runs capitals once for each row. The type inside the QVariant matters as much as the
 * number, so the rows keep int, unsigned, long long, float and double apart. Three outcomes are
 * told apart: an amount in words, an empty text for zero, and one fixed refusal text.
 */
#include "core/proc/Currency.h"
#include "core/proc/numtomoney.h"

#include <QDate>
#include <QTest>

#include <limits>

class tst_Numtomoney : public QObject
{
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
};

void tst_Numtomoney::capitals_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QString>("result");

    QTest::newRow("1") << QVariant(1) << "壹元";
    QTest::newRow("10") << QVariant(10) << "壹拾元";
    QTest::newRow("101") << QVariant(101) << "壹佰零壹元";
    QTest::newRow("110") << QVariant(110) << "壹佰壹拾元";
    QTest::newRow("1005.5") << QVariant(1005.5) << "壹仟零伍元伍角";
    QTest::newRow("1234.56") << QVariant(1234.56) << "壹仟贰佰叁拾肆元伍角陆分";
    // With no 角 digit, 零 fills its place before the 分 digit. With no yuan at all, as in 0.5, the 元
    // part is left out.
    QTest::newRow("10.05") << QVariant(10.05) << "壹拾元零伍分";
    QTest::newRow("0.5") << QVariant(0.5) << "伍角";
    QTest::newRow("0.05") << QVariant(0.05) << "零伍分";
    QTest::newRow("0") << QVariant(0) << "";
    QTest::newRow("100000") << QVariant(100000) << "壹拾万元";
    QTest::newRow("100010") << QVariant(100010) << "壹拾万零壹拾元";
    QTest::newRow("1010101.01") << QVariant(1010101.01) << "壹佰零壹万零壹佰零壹元零壹分";
    QTest::newRow("123456789") << QVariant(123456789) << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元";

    // Rounding to fen, half away from zero, on the decimal value as written.
    QTest::newRow("1.005 rounds up") << QVariant(1.005) << "壹元零壹分";
    // The double nearest 2.675 is slightly below it, about 2.67499999999999982, so rounding the
    // binary value would give 2.67. The expected 2.68 needs the short decimal form to be rounded.
    QTest::newRow("2.675 rounds up") << QVariant(2.675) << "贰元陆角捌分";
    QTest::newRow("0.005 rounds up") << QVariant(0.005) << "零壹分";
    QTest::newRow("0.0049 rounds down") << QVariant(0.0049) << "";
    // 9.995 becomes 10.00: the carry runs through fen and jiao into yuan, and no fraction text
    // remains.
    QTest::newRow("carry into yuan") << QVariant(9.995) << "壹拾元";
    QTest::newRow("float") << QVariant(0.1f) << "壹角";

    QTest::newRow("negative") << QVariant(-5) << "负伍元";
    QTest::newRow("negative fraction") << QVariant(-1234.565) << "负壹仟贰佰叁拾肆元伍角柒分";
    QTest::newRow("negative fen only") << QVariant(-0.05) << "负零伍分";
    // The sign has to be judged after rounding, or a lone 负 would be left in front of nothing.
    QTest::newRow("negative rounding to zero") << QVariant(-0.001) << "";

    // An empty ten-thousands group after 亿 leaves no 万 behind.
    QTest::newRow("100000000") << QVariant(100000000) << "壹亿元";
    QTest::newRow("100000001") << QVariant(100000001) << "壹亿零壹元";
    QTest::newRow("100001000") << QVariant(100001000) << "壹亿零壹仟元";
    QTest::newRow("100010000") << QVariant(100010000) << "壹亿零壹万元";

    QTest::newRow("11 digits") << QVariant(12345678901LL) << "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元";
    QTest::newRow("10^12") << QVariant(1000000000000LL) << "壹万亿元";
    QTest::newRow("10^13 + 1") << QVariant(10000000000001LL) << "壹拾万亿零壹元";
    // The largest accepted amount. It must stay an integer, because as a double it would round to
    // 10^16, which the next group refuses.
    QTest::newRow("16 digits") << QVariant(9999999999999999LL)
                               << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元";
    QTest::newRow("unsigned") << QVariant(42u) << "肆拾贰元";

    const QString notANumber = QStringLiteral("不是数值！");
    QTest::newRow("10^16") << QVariant(10000000000000000LL) << notANumber;
    QTest::newRow("largest unsigned") << QVariant(std::numeric_limits<qulonglong>::max()) << notANumber;
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qlonglong>::min()) << notANumber;
    QTest::newRow("huge double") << QVariant(1e300) << notANumber;
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << notANumber;
    QTest::newRow("infinity") << QVariant(-std::numeric_limits<double>::infinity()) << notANumber;
    // From here the refusal depends on the type held, not on whether it could be converted: text
    // "12", a date, a bool and a Currency are all refused.
    QTest::newRow("numeric text") << QVariant(QStringLiteral("12")) << notANumber;
    QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << notANumber;
    QTest::newRow("logical") << QVariant(true) << notANumber;
    QTest::newRow("currency") << QVariant::fromValue(Currency::fromInt(12)) << notANumber;
    // This QVariant has the type double but holds no value. Read as a plain double it would be 0
    // and give the empty text of zero.
    QTest::newRow("null number") << QVariant(QMetaType::fromType<double>()) << notANumber;
    QTest::newRow("invalid") << QVariant() << notANumber;
}

void tst_Numtomoney::capitals()
{
    QFETCH(QVariant, amount);
    QFETCH(QString, result);
    QCOMPARE(numtomoney(amount), result);
}

QTEST_APPLESS_MAIN(tst_Numtomoney)
#include "tst_numtomoney.moc"
