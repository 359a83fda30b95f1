#include "core/datalib/CursorColumns.h"

#include <QDate>
#include <QTest>

// The column store of the editing cursor: texts decoded straight from UTF-8 into its blocks, including
// characters outside the basic plane, malformed bytes and texts longer than a block; values in their
// storage form in and out.
class tst_CursorColumns : public QObject
{
    Q_OBJECT
private slots:
    void decodesTextsAsQtDoes_data();
    void decodesTextsAsQtDoes();
    void keepsValuesInStorageForm();
};

void tst_CursorColumns::decodesTextsAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("A4-70g");
    QTest::newRow("chinese") << QStringLiteral("得力复印纸").toUtf8();
    QTest::newRow("outside the basic plane") << QStringLiteral("笔\U0001F58A").toUtf8();
    QTest::newRow("cut in a character") << QStringLiteral("复印").toUtf8().left(4);
    QTest::newRow("stray continuation") << QByteArray("a\x80z");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("longer than a block") << QByteArray(40000, 'x') + QStringLiteral("尾").toUtf8();
}

void tst_CursorColumns::decodesTextsAsQtDoes()
{
    QFETCH(QByteArray, utf8);
    CursorColumns columns;
    columns.reset({{QStringLiteral("Name"), FieldType::Text}, {QStringLiteral("Id"), FieldType::Integer}});
    for (int row = 0; row < 3; ++row) {
        columns.appendText(0, utf8.constData(), utf8.size());
        columns.appendNumber(1, row);
        columns.finishRow();
    }
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(columns.text(row, 0).toString(), QString::fromUtf8(utf8));
        QCOMPARE(columns.number(row, 1), row);
    }
}

void tst_CursorColumns::keepsValuesInStorageForm()
{
    CursorColumns columns;
    columns.reset({{QStringLiteral("Name"), FieldType::Text},
                   {QStringLiteral("Count"), FieldType::Currency},
                   {QStringLiteral("Day"), FieldType::Date},
                   {QStringLiteral("Id"), FieldType::Integer}});
    const CursorColumns::Values row = {QStringLiteral("尺"), qlonglong(-12345), QDate(2026, 12, 25), 7};
    const int id = columns.append(row);
    QCOMPARE(columns.row(id), row);
    QCOMPARE(columns.value(id, 1).metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(columns.value(id, 3).metaType(), QMetaType::fromType<int>());
    // No date is day 0; a text set again is read back whole, the other cells untouched.
    columns.set(id, 2, QDate());
    columns.set(id, 0, QStringLiteral("直尺 30cm"));
    QCOMPARE(columns.value(id, 2).toDate(), QDate());
    QCOMPARE(columns.number(id, 2), 0);
    QCOMPARE(columns.text(id, 0), u"直尺 30cm");
    QCOMPARE(columns.number(id, 1), -12345);
    // Fewer values than fields leave the rest empty.
    const int short_ = columns.append({QStringLiteral("纸")});
    QCOMPARE(columns.row(short_), (CursorColumns::Values{QStringLiteral("纸"), qlonglong(0), QDate(), 0}));
}

QTEST_GUILESS_MAIN(tst_CursorColumns)
#include "tst_cursorcolumns.moc"
