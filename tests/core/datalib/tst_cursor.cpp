/*
 * Checks the buffering cursor and the views on it against a database opened in a new folder for
 * each test. Edits go into a cursor from categories(), write() stores them, and stored() reads the
 * tables by plain SQL, so the buffer and the database are compared independently. Where a second
 * user is needed, another connection with the same connection string carries a second cursor, and
 * the first cursor's values become outdated. The last tests read computed columns and check that
 * large sums keep all their digits.
 */
#include "core/datalib/ODBCConn.h"
#include "core/datalib/RowView.h"
#include "core/datalib/ca.h"
#include "core/data/AppState.h"
#include "support/TestFolder.h"

#include <QSqlQuery>
#include <QTest>

// The cursor and its adapter on a real database: buffering, the two write modes, conflicts, discard,
// filter, order, deleted rows and the rollback of a transaction.
class tst_Cursor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buffersUntilWritten();
    void forcedWriteOverwritesOtherInstance();
    void checkedWriteDetectsConflict();
    void checkedWriteChecksOnlyChangedFields();
    void discardRestores();
    void failedWriteLeavesNothing();
    void rollbackReturnsRowsToPending();
    void refreshRowReadsStoredValues();
    void takenCellsBecomeTheStoredRow();
    void viewsFilterOrderAndFollowDeletedRows();
    void textIsCutToItsWidth();
    void storedRowsLeaveOutPendingChanges();
    void computedColumnsHoldSixtyFourBits_data();
    void computedColumnsHoldSixtyFourBits();

private:
    // With no connection given, the cursor works on the application's own, the one stored() reads
    // from.
    std::unique_ptr<ca> categories(ODBCConn* conn = nullptr);
    int addCategory(ca& c, int id, const QString& name);
    QVariant stored(const QString& sql);

    std::unique_ptr<TestFolder> m_folder;
};

void tst_Cursor::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_Cursor::cleanup()
{
    m_folder.reset();
}

// The select command is enough to read; the table and its key field are what a write needs to
// address rows. The cursor comes back already filled, empty as long as the table is.
std::unique_ptr<ca> tst_Cursor::categories(ODBCConn* conn)
{
    auto c = std::make_unique<ca>();
    c->setConnection(conn);
    c->table = QStringLiteral("GoodsType");
    c->keyFields = {QStringLiteral("GoodsTypeId")};
    c->selectCmd = QStringLiteral("SELECT * FROM GoodsType ORDER BY GoodsTypeId");
    // Only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns one.
    if (!c->fill())
        qWarning() << c->lastError();
    return c;
}

// Leaves the new row current, since append moves there and both setters rely on it. The row is
// only pending until the caller writes.
int tst_Cursor::addCategory(ca& c, int id, const QString& name)
{
    const int row = c.append();
    c.setInteger(QStringLiteral("GoodsTypeId"), id);
    c.setText(QStringLiteral("GoodsTypeName"), name);
    return row;
}

// Gives the first column of the first row, or an invalid QVariant when the query fails or finds
// nothing.
QVariant tst_Cursor::stored(const QString& sql)
{
    QSqlQuery q(app().ODBCConn->db());
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void tst_Cursor::buffersUntilWritten()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    addCategory(*c, 2, QStringLiteral("笔类"));
    QCOMPARE(c->count(), 2);
    QVERIFY(c->hasChanges());
    // The two rows are counted by the cursor but have not reached the table before write().
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 0);
    QVERIFY(c->write());
    QVERIFY(!c->hasChanges());
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType WHERE GoodsTypeId = 2")).toString(),
             QStringLiteral("笔类"));

    // Amounts are stored as whole ticks, 10,000 to the unit, so 12.5 is read back below as 125000.
    c->setCurrency(QStringLiteral("GoodsTypeUpStorage"), Currency::fromText(QStringLiteral("12.5")), 0);
    // The setter above names its row, but the CurrentRow scope looks at the current one, which has
    // to be row 0 for the next two calls.
    c->setCurrent(0);
    QVERIFY(c->hasChanges(MemoryCursor::Scope::CurrentRow));
    QVERIFY(c->write(MemoryCursor::Scope::CurrentRow));
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeUpStorage FROM GoodsType WHERE GoodsTypeId = 1")).toLongLong(),
             125000LL);

    c->remove(1);
    QCOMPARE(c->count(), 1);
    QVERIFY(c->write());
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType WHERE GoodsTypeMemo = ''")).toInt(), 1);
}

void tst_Cursor::forcedWriteOverwritesOtherInstance()
{
    auto mine = categories();
    addCategory(*mine, 1, QStringLiteral("纸张"));
    QVERIFY(mine->write());

    // Stands for another running instance. It is declared before the cursor that uses it, so it is
    // destroyed after that cursor.
    ODBCConn other(app().ODBCConn->connstring);
    auto theirs = categories(&other);
    theirs->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("文具"), 0);
    QVERIFY(theirs->write());

    // The cursor still takes 纸张 for the stored name while the table holds 文具; a forced write does
    // not compare them and the last writer wins.
    mine->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("耗材"), 0);
    QVERIFY(mine->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Forced));
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType")).toString(), QStringLiteral("耗材"));
}

void tst_Cursor::checkedWriteDetectsConflict()
{
    auto mine = categories();
    addCategory(*mine, 1, QStringLiteral("纸张"));
    QVERIFY(mine->write());

    ODBCConn other(app().ODBCConn->connstring);
    auto theirs = categories(&other);
    theirs->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("文具"), 0);
    QVERIFY(theirs->write());

    mine->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("耗材"), 0);
    // The name was 纸张 when this cursor last stored it and is 文具 now, so the check on the changed
    // field refuses the write.
    QVERIFY(!mine->write(MemoryCursor::Scope::CurrentRow, ca::WriteMode::Checked));
    QVERIFY(!mine->lastError().isEmpty());
    // The refused edit stays pending, so the user's input is not lost and can be retried or
    // discarded.
    QVERIFY(mine->hasChanges());
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType")).toString(), QStringLiteral("文具"));

    // A deletion of a row changed elsewhere is checked on its key only.
    mine->discard();
    mine->remove(0);
    QVERIFY(mine->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Checked));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 0);
}

// The two instances edit different fields of one row. The write passes because only GoodsTypeUnits
// is compared, and the other instance's memo survives because only that field is written: the row
// ends with both, 包 and 常用.
void tst_Cursor::checkedWriteChecksOnlyChangedFields()
{
    auto mine = categories();
    addCategory(*mine, 1, QStringLiteral("纸张"));
    QVERIFY(mine->write());

    ODBCConn other(app().ODBCConn->connstring);
    auto theirs = categories(&other);
    theirs->setText(QStringLiteral("GoodsTypeMemo"), QStringLiteral("常用"), 0);
    QVERIFY(theirs->write());

    mine->setText(QStringLiteral("GoodsTypeUnits"), QStringLiteral("包"), 0);
    QVERIFY(mine->write(MemoryCursor::Scope::CurrentRow, ca::WriteMode::Checked));
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeUnits || GoodsTypeMemo FROM GoodsType")).toString(),
             QStringLiteral("包常用"));
}

void tst_Cursor::discardRestores()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    addCategory(*c, 2, QStringLiteral("笔类"));
    QVERIFY(c->write());

    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改一"), 0);
    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改二"), 1);
    addCategory(*c, 3, QStringLiteral("新的"));
    // Adding the third category made it current, so row 1 must be chosen again before a discard
    // limited to the current row.
    c->setCurrent(1);
    c->discard(MemoryCursor::Scope::CurrentRow);
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 1), QStringLiteral("笔类"));
    // The edit of row 0 is outside that scope and remains pending.
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 0), QStringLiteral("改一"));

    // Row 0 is removed while it still has an unsaved name; the full discard below has to undo both
    // steps.
    c->remove(0);
    QCOMPARE(c->count(), 2);
    c->discard();
    // The count is 2 as before, but the rows differ: the added category is gone and the removed
    // one is back in its old place.
    QCOMPARE(c->count(), 2);
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 0), QStringLiteral("纸张"));
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 1), QStringLiteral("笔类"));
    QVERIFY(!c->hasChanges());
}

void tst_Cursor::failedWriteLeavesNothing()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    QVERIFY(c->write());
    addCategory(*c, 2, QStringLiteral("笔类"));
    // Key 1 is already stored, so this second insert fails after the insert of key 2 has gone
    // through; the write must undo that one too.
    addCategory(*c, 1, QStringLiteral("重复的键"));
    QVERIFY(!c->write());
    QVERIFY(!c->lastError().isEmpty());
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 1);
    // Both new rows are still pending, including the one whose insert had succeeded.
    QCOMPARE(c->pendingRowIds(MemoryCursor::Scope::AllRows).size(), 2);
}

void tst_Cursor::rollbackReturnsRowsToPending()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    QVERIFY(c->write());

    ODBCConn& conn = *app().ODBCConn;
    QVERIFY(conn.begintrans());
    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改过"), 0);
    addCategory(*c, 2, QStringLiteral("笔类"));
    QVERIFY(c->write());
    // Inside the transaction the written rows already count as stored, although they can still be
    // taken back.
    QVERIFY(!c->hasChanges());
    QVERIFY(conn.rollbacktrans());
    // The rollback makes them pending again, with the values from before the transaction as their
    // originals; that is why the discard restores 纸张 and drops the row with key 2.
    QVERIFY(c->hasChanges());
    c->discard();
    QCOMPARE(c->count(), 1);
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 0), QStringLiteral("纸张"));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM GoodsType")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType")).toString(), QStringLiteral("纸张"));
}

void tst_Cursor::refreshRowReadsStoredValues()
{
    auto mine = categories();
    addCategory(*mine, 1, QStringLiteral("纸张"));
    addCategory(*mine, 2, QStringLiteral("笔类"));
    QVERIFY(mine->write());

    ODBCConn other(app().ODBCConn->connstring);
    auto theirs = categories(&other);
    theirs->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("文具"), 0);
    theirs->remove(1);
    QVERIFY(theirs->write());

    QVERIFY(mine->refreshRow(0));
    QCOMPARE(mine->text(QStringLiteral("GoodsTypeName"), 0), QStringLiteral("文具"));
    // The row no longer exists in the table, so the re-read returns false and takes it out of the
    // cursor without leaving a pending change.
    QVERIFY(!mine->refreshRow(1));
    QCOMPARE(mine->count(), 1);
    QVERIFY(!mine->hasChanges());
}

// A writer that knows what it stored hands the cells over: the row ends as a re-read would leave it, a
// pending change of another field dropped with it.
void tst_Cursor::takenCellsBecomeTheStoredRow()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    addCategory(*c, 2, QStringLiteral("笔类"));
    QVERIFY(c->write());
    // Both are column positions, not key values; takeStored expects its cells under them.
    const int id = c->fieldIndex(QStringLiteral("GoodsTypeId")), name = c->fieldIndex(QStringLiteral("GoodsTypeName"));

    c->takeStored(c->rowIdAt(0), {{name, QStringLiteral("文具")}});
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 0), QStringLiteral("文具"));
    QCOMPARE(c->integer(QStringLiteral("GoodsTypeId"), 0), 1);
    QVERIFY(!c->hasChanges());
    QCOMPARE(c->storedRow(QStringLiteral("GoodsTypeId"), 1)->at(name).toString(), QStringLiteral("文具"));

    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("未保存"), 1);
    QVERIFY(c->hasChanges());
    // Hands over only the key, with the value it already has; that is enough for the row to count
    // as stored, and the unsaved name falls back to 笔类.
    c->takeStored(c->rowIdAt(1), {{id, 2}});
    QVERIFY(!c->hasChanges());
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName"), 1), QStringLiteral("笔类"));
}

void tst_Cursor::viewsFilterOrderAndFollowDeletedRows()
{
    auto c = categories();
    // Keys 1 to 5 follow this order; 八 appears twice, under 1 and 3, to show how equal names are
    // ordered.
    const QStringList names = {QStringLiteral("八"), QStringLiteral("啊"), QStringLiteral("八"), QStringLiteral("Z"),
                               QStringLiteral("纸")};
    for (int i = 0; i < names.size(); ++i)
        addCategory(*c, i + 1, names[i]);
    QVERIFY(c->write());
    const int name = c->fieldIndex(QStringLiteral("GoodsTypeName"));
    RowView view, other;
    view.setSource(c.get());
    other.setSource(c.get());
    // Takes the common base TableSource, so the same helper lists a view and the cursor itself.
    auto ids = [](const TableSource& rows) {
        QList<int> list;
        for (int row = 0; row < rows.count(); ++row)
            list << rows.integer(QStringLiteral("GoodsTypeId"), row);
        return list;
    };

    view.setOrder(name, Qt::AscendingOrder);
    // In GBK, Z is a single byte below the Chinese characters and 啊 comes before 八; by Unicode
    // code point 八 would come first.
    QCOMPARE(ids(view), (QList<int>{4, 2, 1, 3, 5})); // GBK order, equal names in natural order
    view.setOrder(name, Qt::DescendingOrder);
    QCOMPARE(ids(view), (QList<int>{5, 3, 1, 2, 4})); // the exact reverse
    QCOMPARE(ids(*c), (QList<int>{1, 2, 3, 4, 5}));   // the cursor and another view keep their order
    QCOMPARE(ids(other), (QList<int>{1, 2, 3, 4, 5}));
    view.clearOrder();
    QCOMPARE(ids(view), (QList<int>{1, 2, 3, 4, 5}));

    // The filter gets a row id, not a position, and reads the cursor through the reference it
    // captured, so the cursor must outlive the view.
    view.setFilter([&c, name](int rowId) { return c->rowValues(rowId).at(name).toString() == QStringLiteral("八"); });
    QCOMPARE(ids(view), (QList<int>{1, 3}));
    QCOMPARE(view.current(), 0);
    QCOMPARE(ids(other).size(), 5);
    view.clearFilter();

    c->setCurrent(2);
    QCOMPARE(view.current(), 2); // the view moves to the row the cursor makes current
    // Without an argument it removes the current row, position 2 with key 3.
    c->remove();
    QCOMPARE(c->count(), 4);
    QCOMPARE(c->integer(QStringLiteral("GoodsTypeId")), 4); // the next row became current
    QCOMPARE(c->find(QStringLiteral("GoodsTypeId"), 3), -1);
    view.setOrder(name);
    QCOMPARE(ids(view), (QList<int>{4, 2, 1, 5}));

    // Removing the view's current row: the next row in the view's order becomes current, in the cursor too.
    view.setCurrent(1);
    // In the view's order 4, 2, 1, 5, position 1 is key 2, and the cursor has followed the view
    // there.
    QCOMPARE(c->integer(QStringLiteral("GoodsTypeId")), 2);
    c->remove();
    QCOMPARE(ids(view), (QList<int>{4, 1, 5}));
    // The view's order decides: key 1 follows 2 there, while in the cursor's own order 1, 2, 4, 5
    // it would have been 4.
    QCOMPARE(view.integer(QStringLiteral("GoodsTypeId")), 1);
    QCOMPARE(c->integer(QStringLiteral("GoodsTypeId")), 1);
    QCOMPARE(ids(other), (QList<int>{1, 4, 5}));
}

void tst_Cursor::textIsCutToItsWidth()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("一二三四五六七八九十一二")); // 24 bytes into text(20)
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName")), QStringLiteral("一二三四五六七八九十"));
    // The width counts bytes, two for each Chinese character: A and nine of them make 19, and the
    // tenth would end at 21, so it is dropped whole instead of being split.
    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("A一二三四五六七八九十"));
    QCOMPARE(c->text(QStringLiteral("GoodsTypeName")), QStringLiteral("A一二三四五六七八九"));
    QVERIFY(c->write());
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName FROM GoodsType")).toString(),
             QStringLiteral("A一二三四五六七八九"));
}

// What other windows may offer: every stored row as stored, whatever is pending here.
void tst_Cursor::storedRowsLeaveOutPendingChanges()
{
    auto c = categories();
    addCategory(*c, 1, QStringLiteral("纸张"));
    addCategory(*c, 2, QStringLiteral("笔类"));
    addCategory(*c, 3, QStringLiteral("夹子"));
    QVERIFY(c->write());
    // One pending change of each kind: row 0 renamed, row 1 removed and a new row added.
    c->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改名"), 0);
    c->remove(1);
    addCategory(*c, 4, QStringLiteral("未保存"));
    const int name = c->fieldIndex(u"GoodsTypeName");
    QStringList names;
    // Goes through row ids, since the removed row has no position any more but is still stored;
    // originalAt gives its name, and the old name of the renamed row.
    for (int rowId : c->storedRowIds())
        names << c->originalAt(rowId, name).toString();
    QCOMPARE(names, (QStringList{QStringLiteral("纸张"), QStringLiteral("笔类"), QStringLiteral("夹子")}));
    // Key 4 exists only in the buffer, so there is no stored row to return.
    QVERIFY(!c->storedRow(QStringLiteral("GoodsTypeId"), 4));
    QCOMPARE(c->storedRow(QStringLiteral("GoodsTypeId"), 1)->at(name).toString(), QStringLiteral("纸张"));
}

// Two goods of 200,000 units each: their sum is 4,000,000,000 ticks, past what 32 bits hold.
void tst_Cursor::computedColumnsHoldSixtyFourBits_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("row");
    QTest::newRow("sum") << "SELECT SUM(GoodsStorage) AS total FROM Goods" << 0;
    QTest::newRow("product") << "SELECT GoodsStorage * 2 AS total FROM Goods ORDER BY GoodsId" << 1;
    // The first value says nothing about the column's type here, so the amount is checked in the
    // second row.
    QTest::newRow("first row NULL") << "SELECT CASE WHEN GoodsId = 1 THEN NULL ELSE GoodsStorage * 2 END AS "
                                       "total FROM Goods ORDER BY GoodsId"
                                    << 1;
}

void tst_Cursor::computedColumnsHoldSixtyFourBits()
{
    QFETCH(QString, select);
    QFETCH(int, row);
    QSqlQuery insert(app().ODBCConn->db());
    // Each amount still fits a signed 32-bit integer, whose limit is 2,147,483,647; only the sum
    // or the doubled value goes past it.
    QVERIFY(insert.exec(
        QStringLiteral("INSERT INTO Goods (GoodsId, GoodsStorage) VALUES (1, 2000000000), (2, 2000000000)")));
    // No table or key fields are set: this cursor is only filled and read, never written.
    ca sums;
    sums.selectCmd = select;
    QVERIFY2(sums.fill(), qPrintable(sums.lastError()));
    QCOMPARE(sums.fields().at(0).type, FieldType::Currency);
    QCOMPARE(sums.value(QStringLiteral("total"), row).toLongLong(), 4000000000LL);
    // The same value as an amount: 4,000,000,000 ticks at 10,000 to the unit are 400,000.
    QCOMPARE(sums.currency(QStringLiteral("total"), row), Currency::fromInt(400000));
}

QTEST_GUILESS_MAIN(tst_Cursor)
#include "tst_cursor.moc"
