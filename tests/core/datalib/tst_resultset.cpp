#include "core/data/AppState.h"
#include "core/datalib/MemoryCursor.h"
#include "core/datalib/QuickFilter.h"
#include "core/datalib/ResultSet.h"
#include "core/datalib/RowView.h"
#include "core/proc/TOPY.h"
#include "core/reports/KeyedMerge.h"
#include "support/TestFolder.h"

#include <QSignalSpy>
#include <QTest>

// The read-only result set of the reports on a real connection: typed columns read by the query's declared
// fields, a failed fill leaving the rows, filter, order and totals over row ids, the quick filter across a
// refill, and the keyed merge of grouped queries.
class tst_ResultSet : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsColumnsAsDeclared();
    void failedFillLeavesRows();
    void orderFilterAndTotals();
    void quickFilterFollowsRefill();
    void longListFilteredInParts();
    void longCursorFilteredInParts();
    void mergesByKey();
    void removesRowsHiddenOrShown();

private:
    static FieldList movementFields();
    std::unique_ptr<TestFolder> m_folder;
};

void tst_ResultSet::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_ResultSet::cleanup()
{
    m_folder.reset();
}

FieldList tst_ResultSet::movementFields()
{
    return {{QStringLiteral("GoodsId"), FieldType::Integer},
            {QStringLiteral("GoodsName"), FieldType::Text},
            {QStringLiteral("TransDate"), FieldType::Date},
            {QStringLiteral("total"), FieldType::Currency}};
}

void tst_ResultSet::readsColumnsAsDeclared()
{
    // A sum past 2^31 ticks and a product, both computed in SQL, come back whole; a date NULL is no date.
    ResultSet rs(movementFields());
    QVERIFY2(rs.fill(*app().ODBCConn,
                     QStringLiteral("WITH v(id, name, day, qty) AS (VALUES (1, '复印纸', '2026-12-01', 2000000000),"
                                    " (1, '复印纸', '2026-12-01', 2000000000), (2, '中性笔', NULL, 5))"
                                    " SELECT id, name, day, SUM(qty) * :factor FROM v WHERE day IS NULL OR day >= :from"
                                    " GROUP BY id, name, day ORDER BY id"),
                     {{QStringLiteral("factor"), QVariant::fromValue(Currency::fromTicks(3))},
                      {QStringLiteral("from"), QDate(2026, 12, 1)}}),
             qPrintable(rs.lastError()));
    QCOMPARE(rs.count(), 2);
    QCOMPARE(rs.numberAt(0, 3), Q_INT64_C(12000000000));
    QCOMPARE(rs.currencyAt(0, 3), Currency::fromTicks(Q_INT64_C(12000000000)));
    QCOMPARE(rs.valueAt(0, 0), QVariant(1));
    QCOMPARE(rs.textAt(1, 1), u"中性笔");
    QCOMPARE(rs.dateAt(0, 2), QDate(2026, 12, 1));
    QVERIFY(rs.dateAt(1, 2).isNull());
    QCOMPARE(rs.valueAt(1, 2).toDate(), QDate());
    QCOMPARE(rs.fieldIndex(u"TOTAL"), 3);
}

void tst_ResultSet::failedFillLeavesRows()
{
    ResultSet rs(movementFields());
    QVERIFY(rs.fill(*app().ODBCConn, QStringLiteral("SELECT 7, '尺', '2026-01-02', 10")));
    QSignalSpy resets(&rs, &TableSource::reset);
    for (const char* sql : {"SELECT * FROM NoSuchTable", "SELECT 1, 'too few columns'"}) {
        QVERIFY(!rs.fill(*app().ODBCConn, QString::fromLatin1(sql)));
        QVERIFY(!rs.lastError().isEmpty());
        QCOMPARE(rs.count(), 1);
        QCOMPARE(rs.textAt(0, 1), u"尺");
    }
    QCOMPARE(resets.count(), 0);
}

void tst_ResultSet::orderFilterAndTotals()
{
    ResultSet rs(movementFields());
    const QList<std::pair<const char16_t*, qint64>> rows = {
        {u"中", 5}, {u"啊", 1}, {u"中", 3}, {u"b", 2}, {u"A", 4}};
    for (const auto& [name, total] : rows) {
        const int id = rs.appendRow();
        rs.setNumber(id, 0, id + 1);
        rs.setText(id, 1, QStringView(name));
        rs.setNumber(id, 3, total);
    }
    rs.refresh();
    RowView v;
    v.setSource(&rs);
    auto ids = [&v] {
        QList<int> list;
        for (int row = 0; row < v.count(); ++row)
            list << int(v.numberAt(v.rowIdAt(row), 0));
        return list;
    };
    // GBK byte order (啊 B0A1 before 中 D6D0, unlike their code points), ties in their natural order.
    v.setOrder(1);
    QCOMPARE(ids(), (QList<int>{5, 4, 2, 1, 3}));
    v.setOrder(1, Qt::DescendingOrder);
    QCOMPARE(ids(), (QList<int>{3, 1, 2, 4, 5}));
    v.setOrder(3);
    QCOMPARE(ids(), (QList<int>{2, 4, 3, 5, 1}));
    QCOMPARE(v.total(3), std::optional<qint64>(15));

    v.setFilter(v.numberIs(3, 5));
    QCOMPARE(ids(), (QList<int>{1}));
    QCOMPARE(v.total(3), std::optional<qint64>(5));
    QCOMPARE(rs.total(3), std::optional<qint64>(15)); // the set itself shows every row
    v.clearFilter();
    rs.setNumber(4, 3, std::numeric_limits<qint64>::max());
    QCOMPARE(v.total(3), std::nullopt);
}

void tst_ResultSet::quickFilterFollowsRefill()
{
    ResultSet rs(movementFields());
    QVERIFY(rs.fill(*app().ODBCConn, QStringLiteral("VALUES (1, '复印纸', NULL, 0), (2, '中性笔', NULL, 0),"
                                                      " (3, '复印纸', NULL, 0)")));
    RowView v;
    v.setSource(&rs);
    v.setFilter(QuickFilter::build(v, QStringLiteral("复印"), {QStringLiteral("GoodsName")}, false));
    QCOMPARE(v.count(), 2);
    // The texts of a refill are new; the filter in force answers for them, not for the old ones.
    QVERIFY(rs.fill(*app().ODBCConn, QStringLiteral("VALUES (4, '订书机', NULL, 0), (5, '复印机', NULL, 0)")));
    QCOMPARE(v.count(), 1);
    QCOMPARE(v.numberAt(v.rowIdAt(0), 0), 5);
}

void tst_ResultSet::longListFilteredInParts()
{
    // Long enough to be asked by several threads: the rows that pass are those a plain scan finds, in order,
    // and again after the texts were changed under the filter.
    ResultSet rs(movementFields());
    constexpr int Rows = 300000;
    rs.reserve(Rows);
    for (int id = 0; id < Rows; ++id) {
        rs.appendRow();
        rs.setNumber(id, 0, id);
        rs.setText(id, 1, id % 7 == 0 ? QStringLiteral("复印纸%1").arg(id % 1000) : QStringLiteral("笔%1").arg(id));
    }
    rs.refresh();
    RowView v;
    v.setSource(&rs);
    v.setFilter(QuickFilter::build(v, QStringLiteral("复印"), {QStringLiteral("GoodsName")}, false));
    QCOMPARE(v.count(), (Rows + 6) / 7);
    for (int row = 0; row < v.count(); ++row)
        QCOMPARE(v.numberAt(v.rowIdAt(row), 0), qint64(row) * 7);
    // A translated text, as the journal searches its partners' initials, is worked out on those threads too.
    v.setFilter(QuickFilter::build(
        v, QStringLiteral("fyz"),
        {QuickFilter::Source::translated(QStringLiteral("GoodsName"), [](QStringView name) { return TOPY(name.toString()); })},
        false));
    QCOMPARE(v.count(), (Rows + 6) / 7);
    v.setFilter(QuickFilter::build(v, QStringLiteral("复印"), {QStringLiteral("GoodsName")}, false));
    for (int id = 0; id < Rows; id += 2)
        rs.setText(id, 1, QStringLiteral("复印机"));
    rs.refresh();
    int expected = 0;
    for (int id = 0; id < Rows; ++id)
        expected += id % 2 == 0 || id % 7 == 0;
    QCOMPARE(v.count(), expected);
}

void tst_ResultSet::longCursorFilteredInParts()
{
    // An editing cursor as long as a large office's goods is asked in parts as well, with the same answer.
    constexpr int Rows = 100000;
    MemoryCursor goods({{QStringLiteral("GoodsId"), FieldType::Integer}, {QStringLiteral("GoodsName"), FieldType::Text}});
    QVector<MemoryCursor::Values> rows;
    rows.reserve(Rows);
    for (int id = 0; id < Rows; ++id)
        rows.append({id, id % 7 == 0 ? QStringLiteral("复印纸%1").arg(id % 1000) : QStringLiteral("笔%1").arg(id)});
    goods.load(std::move(rows));
    RowView v;
    v.setSource(&goods);
    v.setFilter(QuickFilter::build(v, QStringLiteral("fyz"),
                                   {QuickFilter::Source::translated(QStringLiteral("GoodsName"),
                                                                    [](QStringView name) { return TOPY(name.toString()); })},
                                   false));
    QCOMPARE(v.count(), (Rows + 6) / 7);
    for (int row = 0; row < v.count(); ++row)
        QCOMPARE(v.numberAt(v.rowIdAt(row), 0), qint64(row) * 7);
}

void tst_ResultSet::mergesByKey()
{
    const FieldList fields = {{QStringLiteral("GoodsId"), FieldType::Integer},
                              {QStringLiteral("inbound"), FieldType::Currency},
                              {QStringLiteral("outbound"), FieldType::Currency}};
    ResultSet summary(fields);
    QVERIFY(summary.fill(*app().ODBCConn, QStringLiteral("VALUES (1, 0, 0), (2, 0, 0)")));
    ResultSet in(fields), out(fields);
    QVERIFY(in.fill(*app().ODBCConn, QStringLiteral("VALUES (2, 30000, 0), (9, 10000, 0)")));
    QVERIFY(out.fill(*app().ODBCConn, QStringLiteral("VALUES (1, 0, -20000), (2, 0, -5000)")));
    KeyedMerge merge(summary, 0);
    QVERIFY(merge.add(in, 0, {{1, 1}}));
    QVERIFY(merge.add(out, 0, {{2, 2}}));
    summary.refresh();
    QCOMPARE(summary.count(), 2); // goods 9 is not in the summary
    QCOMPARE(summary.numberAt(1, 1), 30000);
    QCOMPARE(summary.numberAt(0, 2), -20000);
    QCOMPARE(summary.numberAt(1, 2), -5000);
    QVERIFY(merge.add(in, 0, {{1, 1}}, true));
    summary.refresh();
    QCOMPARE(summary.count(), 3);
    QCOMPARE(summary.numberAt(2, 0), 9);
    QCOMPARE(summary.numberAt(1, 1), 60000);

    ResultSet huge(fields);
    QVERIFY(huge.fill(*app().ODBCConn, QStringLiteral("VALUES (2, 9223372036854775807, 0)")));
    QVERIFY(!merge.add(huge, 0, {{1, 1}}));
}

void tst_ResultSet::removesRowsHiddenOrShown()
{
    // The rows of one goods go, also the one a view's filter hides; the view's filter, order and current
    // position stay, and the totals follow.
    ResultSet rs(movementFields());
    QVERIFY(rs.fill(*app().ODBCConn,
                    QStringLiteral("WITH v(id, name, day, qty) AS (VALUES (1, '复印纸', '2026-12-01', 10), "
                                   "(2, '中性笔', '2026-12-02', 20), (1, '复印纸', '2026-12-03', 30), "
                                   "(3, '订书机', '2026-12-04', 40)) SELECT * FROM v")));
    RowView v;
    v.setSource(&rs);
    v.setOrder(3, Qt::DescendingOrder);
    v.setFilter([&rs](int rowId) { return rs.numberAt(rowId, 3) != 30; });
    QCOMPARE(v.count(), 3);
    QVERIFY(v.setCurrent(1)); // 中性笔
    QCOMPARE(rs.removeRows(rs.numberIs(0, 1)), 2);
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(v.count(), 2);
    QCOMPARE(v.value(0, 1).toString(), QStringLiteral("订书机"));
    QCOMPARE(v.value(1, 1).toString(), QStringLiteral("中性笔"));
    QCOMPARE(v.current(), 1);
    QCOMPARE(v.total(3).value_or(0), 60);
    QCOMPARE(rs.removeRows(rs.numberIs(0, 9)), 0);
}

QTEST_GUILESS_MAIN(tst_ResultSet)
#include "tst_resultset.moc"
