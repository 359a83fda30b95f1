/*
 * Checks TOPY, which replaces Chinese characters by a letter found from their GBK code and lets
 * other characters through. Each letter owns the codes from its threshold up to the next one.
 * initials tries whole texts and values of other types, and thresholds tests both sides of each
 * border by building characters from their codes.
 */
#include "core/proc/Gbk.h"
#include "core/proc/TOPY.h"

#include <QDate>
#include <QTest>

class tst_Topy : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void thresholds_data();
    void thresholds();
};

void tst_Topy::initials_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("result");
    QTest::newRow("words") << QVariant("办公用品") << "BGYP";
    QTest::newRow("digit between") << QVariant("A4纸") << "A4Z";
    QTest::newRow("signs and lower case pass") << QVariant("签字笔0.5mm") << "QZB0.5mm";
    // The code range decides, not the sound: 机 lies below the J threshold 0xBCA5 and so takes H,
    // the letter before.
    QTest::newRow("below the J threshold") << QVariant("订书机") << "DSH";
    QTest::newRow("below the A threshold") << QVariant("啊") << "啊";
    QTest::newRow("L and O") << QVariant("廓哦") << "LO";
    QTest::newRow("full-width brackets") << QVariant("（红）") << "（H）";
    // Codes above the last threshold all fall to Z, whatever their sound.
    QTest::newRow("second level gives Z") << QVariant("亍") << "Z";
    QTest::newRow("GBK extension below the table") << QVariant("丂") << "丂";
    // The emoji is a surrogate pair in UTF-16, and both halves have to come through together.
    QTest::newRow("outside GBK passes whole") << QVariant(QString::fromUtf8("笔\U0001F600Ā")) << QString::fromUtf8("B\U0001F600Ā");
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(123) << "123";
    QTest::newRow("double") << QVariant(0.5) << "0.5";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 1)) << "2024-03-01";
}

void tst_Topy::initials()
{
    QFETCH(QVariant, input);
    QFETCH(QString, result);
    const QString text = input.toString();
    QCOMPARE(TOPY(input), result);
    // Measured by Gbk::width, the result may never be wider than the text it was made from.
    QVERIFY(Gbk::width(TOPY(input)) <= Gbk::width(text));
}

// Each threshold character takes its own letter, the character one code below it the letter before.
void tst_Topy::thresholds_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("below");
    // The rows must stay in ascending order, because the loop takes the letter of the row above as
    // the one expected just below a threshold. There are none for I, U and V, so the code below
    // 0xBCA5 gives H and the one below 0xCDDB gives T.
    const struct {
        int code;
        char letter;
    } table[] = {{0xB0A2, 'A'}, {0xB0CB, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EF, 'E'}, {0xB7A2, 'F'},
                 {0xB8C2, 'G'}, {0xB9FE, 'H'}, {0xBCA5, 'J'}, {0xBFA7, 'K'}, {0xC0AA, 'L'}, {0xC2E8, 'M'},
                 {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BF, 'P'}, {0xC6DF, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
                 {0xCBFB, 'T'}, {0xCDDB, 'W'}, {0xCFA6, 'X'}, {0xD1BE, 'Y'}, {0xD4D1, 'Z'}};
    QString previous;
    for (const auto& row : table) {
        const QString letter(QLatin1Char(row.letter));
        QTest::newRow(qPrintable(letter)) << row.code << letter << previous;
        previous = letter;
    }
}

void tst_Topy::thresholds()
{
    QFETCH(int, code);
    QFETCH(QString, letter);
    QFETCH(QString, below);
    const auto character = [](int c) {
        // High byte first, as GBK stores a pair: 0xB0A2 becomes B0 A2. The array has no closing
        // zero, so its length must be given.
        const char bytes[] = {char(c >> 8), char(c & 0xFF)};
        return Gbk::decode(QByteArray(bytes, 2));
    };
    QCOMPARE(TOPY(character(code)), letter);
    // The low bytes in the table are all A2 or higher, so subtracting one never reaches into the
    // high byte: 0xB7A2 gives 0xB7A1.
    const QString under = character(code - 1);
    // Only A has no letter before it, and there the character must come back unchanged.
    QCOMPARE(TOPY(under), below.isEmpty() ? under : below);
}

QTEST_APPLESS_MAIN(tst_Topy)
#include "tst_topy.moc"
