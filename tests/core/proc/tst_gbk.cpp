/*
 * Checks how Gbk measures, cuts and orders text by its encoded bytes instead of by its QChars.
 * Each test has a table of cases, and the cutting test also uses width to confirm that what left
 * returns stays within the limit.
 */
#include "core/proc/Gbk.h"

#include <QTest>

class tst_Gbk : public QObject
{
    Q_OBJECT
private slots:
    void width_data();
    void width();
    void left_data();
    void left();
    void order_data();
    void order();
};

void tst_Gbk::width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << "A4 paper" << 8;
    QTest::newRow("chinese") << "办公用品" << 8;
    QTest::newRow("mixed") << "A4纸" << 4;
    QTest::newRow("full-width bracket") << "（）" << 4;
    // The first character takes two bytes and the emoji four in GB18030, which makes 6.
    QTest::newRow("outside GBK counts its GB18030 width") << QString::fromUtf8("笔\U0001F600") << 6;
    QTest::newRow("empty") << "" << 0;
}

void tst_Gbk::width()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Gbk::width(text), bytes);
}

void tst_Gbk::left_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("head");
    QTest::newRow("fits") << "订书机" << 6 << "订书机";
    QTest::newRow("cut between characters") << "订书机" << 4 << "订书";
    // Two characters use 4 of the 5 bytes; the fifth stays unused because the next character needs
    // two.
    QTest::newRow("never half a character") << "订书机" << 5 << "订书";
    QTest::newRow("mixed") << "A4纸张" << 4 << "A4纸";
    QTest::newRow("mixed odd") << "A4纸张" << 3 << "A4";
    // The letter and the emoji need 1 + 4 = 5 bytes, so with 4 the whole emoji goes and no lone
    // surrogate is left behind.
    QTest::newRow("surrogate pair kept whole") << QString::fromUtf8("a\U0001F600b") << 4 << "a";
    QTest::newRow("zero") << "abc" << 0 << "";
}

void tst_Gbk::left()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, head);
    QCOMPARE(Gbk::left(text, bytes), head);
    QVERIFY(Gbk::width(Gbk::left(text, bytes)) <= bytes);
}

void tst_Gbk::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("ignoreBlanks");
    QTest::addColumn<int>("result");
    // 啊 is B0A1 and 八 B0CB in GBK, while their Unicode order is the other way round.
    QTest::newRow("by GBK code, not Unicode") << "啊" << "八" << false << -1;
    QTest::newRow("ascii before chinese") << "Z" << "啊" << false << -1;
    QTest::newRow("prefix first") << "文件" << "文件夹" << false << -1;
    QTest::newRow("equal") << "笔" << "笔" << false << 0;
    QTest::newRow("trailing blanks count") << "ab " << "ab" << false << 1;
    QTest::newRow("trailing blanks ignored") << "ab  " << "ab" << true << 0;
}

// Swapping the arguments must flip the sign exactly, so compare has to return -1, 0 or 1 and not
// just some negative or positive number.
void tst_Gbk::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, ignoreBlanks);
    QFETCH(int, result);
    QCOMPARE(Gbk::compare(a, b, ignoreBlanks), result);
    QCOMPARE(Gbk::compare(b, a, ignoreBlanks), -result);
}

QTEST_GUILESS_MAIN(tst_Gbk)
#include "tst_gbk.moc"
