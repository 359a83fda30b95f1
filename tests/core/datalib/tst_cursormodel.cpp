/*
 * Sets a CursorModel over a MemoryCursor of two rows and four typed fields and looks at one side
 * after a change to the other. Changes made to the cursor or through a RowView are followed by
 * counting the model's signals, and edits through setData() by reading the cursor back. init()
 * builds the cursor anew before each test function, so row numbers and values start from those
 * given there. setCursor() gets a plain pointer and ownership stays with the fixture, which lets
 * one test destroy the cursor under a living model.
 */
#include "core/datalib/CursorModel.h"
#include "core/datalib/RowView.h"
#include "core/datalib/MemoryCursor.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The table model over a cursor: what its cells show and accept, and that it follows the cursor's changes
// row by row in a way views can trust.
class tst_CursorModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cellsShowTypedValues();
    void followsCursorRowByRow();
    void editsOnlyWhenAllowed();

private:
    std::unique_ptr<MemoryCursor> m_cursor;
};

void tst_CursorModel::init()
{
    m_cursor = std::make_unique<MemoryCursor>(FieldList{{"Name", FieldType::Text, 10},
                                                        {"Qty", FieldType::Currency, 0},
                                                        {"Day", FieldType::Date, 0},
                                                        {"Id", FieldType::Integer, 0}});
    // Currency goes in as ticks, 10000 to the unit: 12345 is shown as 1.2345. The second row has
    // no date, which has to show as an empty cell.
    m_cursor->load({{QStringLiteral("纸"), qint64(12345), QDate(2024, 3, 5), 7},
                    {QStringLiteral("笔"), qint64(-20000), QDate(), 8}});
}

void tst_CursorModel::cellsShowTypedValues()
{
    CursorModel model;
    model.setCursor(m_cursor.get());
    // No columns were set, so the model shows the cursor's own four fields in their order.
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("纸"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("1.2345"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
    QCOMPARE(model.data(model.index(0, 1), Qt::UserRole).value<Currency>(), Currency::fromTicks(12345));
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
             int(Qt::AlignLeft));

    // A grid's own columns: a field twice, once through a mask and once computed.
    model.setColumns({{"qty", NumberMask::grid(2), {}},
                      {"Name", {}, [](const QVariant& v) { return v.toString() + QStringLiteral("!"); }},
                      {"Missing", {}, {}}});
    // Field names match without regard to case, as qty finds Qty. A name the cursor lacks still
    // keeps its column, with empty cells and the field index -1.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("-2.00"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("笔!"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString());
    QCOMPARE(model.fieldIndex(2), -1);

}

void tst_CursorModel::followsCursorRowByRow()
{
    CursorModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCursor(m_cursor.get());
    // The spies start after setCursor(), so a reset by that call is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    m_cursor->append();
    // append() makes the new row current, so the text lands in row 2 and a single dataChanged
    // names that row.
    m_cursor->setText(QStringLiteral("Name"), QStringLiteral("尺"));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("尺"));

    m_cursor->remove(0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("笔"));
    QCOMPARE(resets.size(), 0);

    // Over a grid's view, a filter and a refill each reset the model once.
    RowView view;
    view.setSource(m_cursor.get());
    model.setCursor(&view);
    const qsizetype before = resets.size();
    view.setFilter([this](int id) { return m_cursor->rowValues(id).at(0) != QStringLiteral("尺"); });
    QCOMPARE(resets.size(), before + 1);
    QCOMPARE(model.rowCount(), 1);
    // The filter stays in force over the refill and passes the one new row.
    m_cursor->load({{QStringLiteral("墨"), qint64(1), QDate(), 1}});
    QCOMPARE(resets.size(), before + 2);
    QCOMPARE(model.rowCount(), 1);

    // The view still stands on the cursor and the model on the view, so both must let go of it
    // when it is destroyed.
    m_cursor.reset();
    QCOMPARE(model.rowCount(), 0);
}

void tst_CursorModel::editsOnlyWhenAllowed()
{
    CursorModel model;
    model.setCursor(m_cursor.get());
    model.setColumns({{"Name", {}, {}},
                      {"Qty", NumberMask::grid(2), {}},
                      {"Day", {}, {}},
                      {"Name", {}, [](const QVariant& v) { return v; }}});
    const QModelIndex qty = model.index(0, 1);
    QVERIFY(!(model.flags(qty) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(qty, QStringLiteral("3")));

    model.setEditable(true);
    // Column 3 shows its value through a function, which gives no way back to the field, so it
    // stays read-only in an editable model.
    QVERIFY(!(model.flags(model.index(0, 3)) & Qt::ItemIsEditable));
    QVERIFY(model.setData(qty, QStringLiteral(" 3.5 ")));
    QCOMPARE(m_cursor->currency(QStringLiteral("Qty"), 0), Currency::fromTicks(35000));
    // The mask takes two decimals: 3.555 is refused, not rounded, and the 35000 ticks of 3.5 stay.
    QVERIFY(!model.setData(qty, QStringLiteral("3.555")));
    QVERIFY(!model.setData(qty, QStringLiteral("abc")));
    QCOMPARE(m_cursor->currency(QStringLiteral("Qty"), 0), Currency::fromTicks(35000));
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("2025-01-31")));
    QCOMPARE(m_cursor->date(QStringLiteral("Day"), 0), QDate(2025, 1, 31));
    QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("31.01.2025")));
    // Too long a text is accepted and cut, not refused: at two bytes a character, the limit of 10
    // holds five of the six.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("一二三四五六")));
    QCOMPARE(m_cursor->text(QStringLiteral("Name"), 0), QStringLiteral("一二三四五")); // cut to 10 bytes
    QVERIFY(m_cursor->hasChanges());
}

QTEST_GUILESS_MAIN(tst_CursorModel)
#include "tst_cursormodel.moc"
