/*
 * Runs UnitOfWork against a database opened in a new folder for each test, with SQL triggers that
 * can refuse one chosen write. Each test takes a picture of the application's own cursors and a
 * text dump of three tables, lets a unit write, commit, roll back or simply go out of scope, then
 * compares both with what was there before. Signal spies on DataEvents show what was announced and
 * when. The units sit in inner blocks, since most checks are about what holds once the unit's
 * destructor has run.
 */
#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"
#include "support/RefusedWrite.h"
#include "support/TestFolder.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// Lets the enum travel through QVariant, which the typed column and the QFETCH of
// leavingWithoutCommit need; it has to stand at global scope, before the first use.
Q_DECLARE_METATYPE(UnitOfWork::Restore)

namespace {

// Everything a cursor shows and holds pending: what a unit left without a commit must give back.
struct Picture
{
    // Parallel lists, one entry for each row in the cursor's order, so a row that comes back at
    // another position makes two pictures differ.
    QList<MemoryCursor::Values> values, originals;
    QList<MemoryCursor::RowState> states;
    QList<int> pending;
    bool operator==(const Picture&) const = default;
};

// Walks positions and turns each into a row id, because the value, original and state getters take
// ids. A removed row no longer counts among the positions, so the pending ids are asked for
// separately over all rows.
Picture picture(const MemoryCursor& c)
{
    Picture p;
    for (int row = 0; row < c.count(); ++row) {
        const int id = c.rowIdAt(row);
        p.values << c.rowValues(id);
        p.originals << c.originalValues(id);
        p.states << c.rowState(id);
    }
    p.pending = c.pendingRowIds(MemoryCursor::Scope::AllRows);
    return p;
}

// Dumps the three tables as "id:name,id:name|id:name|id=value"; the ORDER BY keeps two dumps
// comparable as plain text. It reads through the application's own connection, which also sees
// rows it has not committed yet, so a dump proves a rollback only when taken after it.
QString stored()
{
    QStringList parts;
    for (const char* sql : {"SELECT GoodsTypeId || ':' || GoodsTypeName FROM GoodsType ORDER BY GoodsTypeId",
                            "SELECT CustTypeId || ':' || CustTypeName FROM CustType ORDER BY CustTypeId",
                            "SELECT SettingId || '=' || SettingValue FROM Setting ORDER BY SettingId"}) {
        QSqlQuery q(app().ODBCConn->db());
        QStringList rows;
        if (q.exec(QLatin1String(sql)))
            while (q.next())
                rows << q.value(0).toString();
        parts << rows.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('|'));
}

bool run(const QString& sql)
{
    QSqlQuery q(app().ODBCConn->db());
    return q.exec(sql);
}

} // namespace

// The unit of work on a real database: leaving it without a commit, whether a write failed half-way or not,
// leaves the database and the cursors as they were; units inside units share one transaction; what was
// announced reaches DataEvents only after the outermost commit.
class tst_UnitOfWork : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every data row too, so each row starts from the same
    // three categories and a Fault counter at zero.
    void init();
    void cleanup();
    void leavingWithoutCommit_data();
    void leavingWithoutCommit();
    void nested_data();
    void nested();
    void earlyRollbackAndUnopened();
    void recordedRows_data();
    void recordedRows();

private:
    // Categories changed, deleted and added, and a new partner category, in the order a save writes them.
    void change(ca& types, ca& sides);

    std::unique_ptr<TestFolder> m_folder;
};

void tst_UnitOfWork::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    ca& types = *app().GoodsType;
    for (const char* name : {"纸张", "笔类", "文件夹"}) {
        types.append();
        types.setInteger(QStringLiteral("GoodsTypeId"), GetNextId(QStringLiteral("GoodsType")));
        types.setText(QStringLiteral("GoodsTypeName"), QString::fromUtf8(name));
    }
    // Written before the triggers exist, so these inserts are not counted and the first write of a
    // test is number 1.
    QVERIFY(types.write());
    // Counts every write to the two tables, failing the one whose number is set in Fault.
    QVERIFY(run(QStringLiteral("CREATE TABLE Fault (n INTEGER, failAt INTEGER)")));
    // The count starts at 1 with the first write, so a failAt of 0 matches none and every write
    // goes through.
    QVERIFY(run(QStringLiteral("INSERT INTO Fault VALUES (0, 0)")));
    // One trigger for each kind of write that change() causes: CustType only ever gets a new row
    // there, so it needs no update or delete trigger.
    for (const char* event :
         {"INSERT ON GoodsType", "UPDATE ON GoodsType", "DELETE ON GoodsType", "INSERT ON CustType"})
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("count %1").arg(QLatin1String(event)),
                                  QStringLiteral("BEFORE %1 WHEN EXISTS (SELECT 1 FROM Fault WHERE n = failAt)")
                                      .arg(QLatin1String(event)),
                                  QStringLiteral("injected"), QStringLiteral("UPDATE Fault SET n = n + 1")));
}

void tst_UnitOfWork::cleanup()
{
    // Lets the old folder go before the next init; there, make_unique would otherwise build the
    // new one while the old one still exists.
    m_folder.reset();
}

// Only fills the cursors, writing nothing. From three categories it leaves row 0 renamed, the
// former row 2 at position 1 and the new row last, at position 2.
void tst_UnitOfWork::change(ca& types, ca& sides)
{
    types.setText(QStringLiteral("GoodsTypeName"), QStringLiteral("复印纸"), 0);
    types.remove(1);
    // append makes the new row current, so the setters below need no row number.
    types.append();
    types.setInteger(QStringLiteral("GoodsTypeId"), GetNextId(QStringLiteral("GoodsType")));
    types.setText(QStringLiteral("GoodsTypeName"), QStringLiteral("办公设备"));
    sides.append();
    sides.setInteger(QStringLiteral("CustTypeId"), GetNextId(QStringLiteral("CustType")));
    sides.setText(QStringLiteral("CustTypeName"), QStringLiteral("行政部门"));
}

void tst_UnitOfWork::leavingWithoutCommit_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<UnitOfWork::Restore>("restore");
    // GoodsType writes its update, delete and insert (1 to 3), CustType its insert (4).
    QTest::newRow("first write fails") << 1 << UnitOfWork::Restore::Discard;
    // The update and the delete have gone through by now, so the rollback has written rows to undo
    // as well as a refused one.
    QTest::newRow("last write of the first cursor fails") << 3 << UnitOfWork::Restore::Discard;
    // The first cursor is written completely and no longer pending, yet it must be taken back
    // because of the other one.
    QTest::newRow("first write of the second cursor fails") << 4 << UnitOfWork::Restore::Discard;
    QTest::newRow("every write done, no commit") << 0 << UnitOfWork::Restore::Discard;
    QTest::newRow("kept pending, second cursor fails") << 4 << UnitOfWork::Restore::KeepPending;
    QTest::newRow("kept pending, no commit") << 0 << UnitOfWork::Restore::KeepPending;
}

void tst_UnitOfWork::leavingWithoutCommit()
{
    QFETCH(int, failAt);
    QFETCH(UnitOfWork::Restore, restore);
    // Set outside the unit, so that its rollback does not undo the setting.
    QVERIFY(run(QStringLiteral("UPDATE Fault SET failAt = %1").arg(failAt)));
    ca& types = *app().GoodsType;
    ca& sides = *app().CustType;
    const Picture typesBefore = picture(types), sidesBefore = picture(sides);
    QSignalSpy announced(&app().Events, &DataEvents::masterDataChanged);
    // masterDataChanged carries what a unit was told to announce, changed the rows it saw written;
    // neither may arrive here.
    QSignalSpy written(&app().Events, &DataEvents::changed);

    // The list editors' case: the changes are made before the unit, which must give them back pending.
    const bool pendingFirst = restore == UnitOfWork::Restore::KeepPending;
    if (pendingFirst)
        change(types, sides);
    const QString storedBefore = stored();
    // Equal to the first pictures in the Discard rows, where nothing has been changed yet; in the
    // KeepPending rows they hold the unsaved edits.
    const Picture typesPending = picture(types), sidesPending = picture(sides);
    {
        UnitOfWork unit(app().ODBCConn.get(), app().Events);
        QVERIFY(unit.isOpen());
        unit.enlist(types, restore);
        unit.enlist(sides, restore);
        unit.announceMasterData(QStringLiteral("GoodsType"));
        if (!pendingFirst)
            change(types, sides);
        // The && stops at the first refusal: with failAt 1 or 3 the second cursor is never
        // written, with 4 the first one succeeds and the second fails.
        const bool allWritten = unit.write(types) && unit.write(sides);
        QCOMPARE(allWritten, failAt == 0);
        // A refused write does not end the transaction itself; that happens when the unit leaves
        // its scope below.
        QVERIFY(app().ODBCConn->inTransaction());
    }
    QVERIFY(!app().ODBCConn->inTransaction());
    QCOMPARE(stored(), storedBefore);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(written.count(), 0);
    if (pendingFirst) {
        QCOMPARE(picture(types), typesPending);
        QCOMPARE(picture(sides), sidesPending);
    } else {
        QCOMPARE(picture(types), typesBefore);
        QCOMPARE(picture(sides), sidesBefore);
    }
}

void tst_UnitOfWork::nested_data()
{
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    // The outer commit is still tried here and must fail, since the inner unit has already ended
    // the shared transaction.
    QTest::newRow("inner left without commit") << false << true;
    QTest::newRow("outer left without commit") << true << false;
    QTest::newRow("both commit") << true << true;
}

void tst_UnitOfWork::nested()
{
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    ca& types = *app().GoodsType;
    ca& sides = *app().CustType;
    const Picture typesBefore = picture(types), sidesBefore = picture(sides);
    const QString storedBefore = stored();
    QSignalSpy announced(&app().Events, &DataEvents::masterDataChanged);
    QSignalSpy written(&app().Events, &DataEvents::changed);
    // Both keys are read now, because change() takes row 1 out of the cursor and the expected
    // DataChange below needs its key.
    const int renamed = types.integer(QStringLiteral("GoodsTypeId"), 0);
    const int removed = types.integer(QStringLiteral("GoodsTypeId"), 1);
    bool committed = false;
    {
        UnitOfWork outer(app().ODBCConn.get(), app().Events);
        outer.enlist(types);
        outer.announceMasterData(QStringLiteral("GoodsType"));
        // Edits both cursors, though the outer unit writes only types; the new row in sides stays
        // pending for the inner unit.
        change(types, sides);
        QVERIFY(outer.write(types));
        {
            UnitOfWork inner(app().ODBCConn.get(), app().Events);
            QVERIFY(inner.isOpen());
            // The row in sides was added before this call, yet sidesBefore is expected after a
            // rollback: enlisting without a mode gives back the cursor without its pending
            // changes, earlier ones included.
            inner.enlist(sides);
            inner.announceMasterData(QStringLiteral("CustType"));
            QVERIFY(inner.write(sides));
            if (innerCommits)
                QVERIFY(inner.commit());
        }
        // The inner unit's commit leaves the transaction to the outer one; leaving it ends it at once.
        QCOMPARE(app().ODBCConn->inTransaction(), innerCommits);
        QCOMPARE(outer.isOpen(), innerCommits);
        // Holds after an inner commit as well: its announcement waits for the outer one.
        QCOMPARE(announced.count(), 0);
        if (outerCommits)
            committed = outer.commit();
    }
    QVERIFY(!app().ODBCConn->inTransaction());
    QCOMPARE(committed, innerCommits && outerCommits);
    if (committed) {
        QVERIFY(stored() != storedBefore);
        QVERIFY(!types.hasChanges() && !sides.hasChanges());
        // Announcements arrive in the order they were made, the outer unit's first.
        QCOMPARE(announced.count(), 2);
        QCOMPARE(announced.at(0).at(0).toString(), QStringLiteral("GoodsType"));
        QCOMPARE(announced.at(1).at(0).toString(), QStringLiteral("CustType"));
        // Every row written, by key, whether the writers announced the table or not.
        const int added = types.integer(QStringLiteral("GoodsTypeId"), types.count() - 1);
        const int side = sides.integer(QStringLiteral("CustTypeId"), sides.count() - 1);
        QCOMPARE(written.count(), 2);
        // The lists are the added, changed and removed keys, then the fields. Only the renamed row
        // contributes a field; those set on the added row are not listed. The outer parentheses
        // keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(written.at(0).at(0).value<DataChange>(),
                 (DataChange{"GoodsType", {added}, {renamed}, {removed}, {"GoodsTypeName"}}));
        QCOMPARE(written.at(1).at(0).value<DataChange>(), (DataChange{"CustType", {side}, {}, {}, {}}));
    } else {
        QCOMPARE(stored(), storedBefore);
        QCOMPARE(picture(types), typesBefore);
        QCOMPARE(picture(sides), sidesBefore);
        QCOMPARE(announced.count(), 0);
        QCOMPARE(written.count(), 0);
    }
}

void tst_UnitOfWork::earlyRollbackAndUnopened()
{
    ca& types = *app().GoodsType;
    const Picture before = picture(types);
    const QString storedBefore = stored();
    {
        UnitOfWork unit(app().ODBCConn.get(), app().Events);
        unit.enlist(types);
        change(types, *app().CustType);
        // Written by the cursor itself, not through unit.write; the rollback has to undo it all
        // the same, because types is enlisted.
        QVERIFY(types.write());
        unit.rollback();
        // The lock is given back at once, before the scope ends: another instance can write now.
        ODBCConn other(ODBCConn::connectionStringFor(m_folder->path()));
        QVERIFY(other.begintrans());
        QVERIFY(other.rollbacktrans());
        QCOMPARE(picture(types), before);
        QVERIFY(!unit.isOpen());
        // After a rollback the unit is closed for good, so a commit reports failure.
        QVERIFY(!unit.commit());
    }
    // CustType was not enlisted, so the row change() added to it is not the unit's to give back
    // and is dropped by hand.
    app().CustType->discard();
    QCOMPARE(stored(), storedBefore);

    // A transaction no unit owns is not joined, and a unit that never opened still gives its cursors back.
    QVERIFY(app().ODBCConn->begintrans());
    {
        UnitOfWork unit(app().ODBCConn.get(), app().Events);
        QVERIFY(!unit.isOpen());
        unit.enlist(types);
        types.setText(QStringLiteral("GoodsTypeName"), QStringLiteral("复印纸"), 0);
        QVERIFY(!unit.commit());
    }
    // The unit has ended, but the transaction belongs to whoever began it and must still be open
    // for the rollback that follows.
    QVERIFY(app().ODBCConn->inTransaction());
    QVERIFY(app().ODBCConn->rollbacktrans());
    QCOMPARE(picture(types), before);
    {
        UnitOfWork unit(nullptr, app().Events);
        QVERIFY(!unit.isOpen());
    }
    QCOMPARE(stored(), storedBefore);
}

void tst_UnitOfWork::recordedRows_data()
{
    // Steps "added|changed|removed:key[:field]" recorded for GoodsType; the change announced after the commit
    // as "added/changed/removed/fields", keys and fields joined by commas, or nothing.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("announced");
    QTest::newRow("nothing written, nothing announced") << QStringList{} << "";
    QTest::newRow("each kind once") << QStringList{"added:7", "changed:5:GoodsTypeName", "removed:6"}
                                    << "7/5/6/GoodsTypeName";
    // A row that is new to the listeners has no changed fields to name, so the field goes away
    // along with the change.
    QTest::newRow("added, then changed: added") << QStringList{"added:7", "changed:7:GoodsTypeName"} << "7///";
    QTest::newRow("added, then removed: nothing") << QStringList{"added:7", "removed:7"} << "";
    QTest::newRow("changed, then removed: removed") << QStringList{"changed:5:GoodsTypeName", "removed:5"}
                                                    << "//5/";
    // Keys and fields keep the order in which they were first recorded: 5 before 4, and the
    // repeated GoodsTypeName adds nothing.
    QTest::newRow("changed twice: once, both fields")
        << QStringList{"changed:5:GoodsTypeName", "changed:5:GoodsTypeId", "changed:4:GoodsTypeName"}
        << "/5,4//GoodsTypeName,GoodsTypeId";
}

// Writes no rows at all: the steps go straight to record, so only the merging of several records
// for one key is tested, and the commit sends the result.
void tst_UnitOfWork::recordedRows()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, announced);
    QSignalSpy written(&app().Events, &DataEvents::changed);
    {
        UnitOfWork unit(app().ODBCConn.get(), app().Events);
        for (const QString& step : steps) {
            // "changed:5:GoodsTypeName" gives three parts, "added:7" two; mid(2) is then an empty
            // list, meaning no fields.
            const QStringList part = step.split(u':');
            const UnitOfWork::Written what = part[0] == u"added"     ? UnitOfWork::Written::Added
                                             : part[0] == u"changed" ? UnitOfWork::Written::Changed
                                                                     : UnitOfWork::Written::Removed;
            unit.record(QStringLiteral("GoodsType"), what, {part[1].toInt()}, part.mid(2));
        }
        QVERIFY(unit.commit());
    }
    auto keys = [](const QList<int>& list) {
        QStringList texts;
        for (int key : list)
            texts << QString::number(key);
        return texts.join(u',');
    };
    // Without any net change the signal is not sent at all, rather than sent with empty lists.
    if (announced.isEmpty()) {
        QCOMPARE(written.count(), 0);
        return;
    }
    QCOMPARE(written.count(), 1);
    const DataChange change = written.at(0).at(0).value<DataChange>();
    QCOMPARE(change.table, QStringLiteral("GoodsType"));
    // Puts the change back into the notation of the data rows: keys 7, 5 and 6 with one field
    // become "7/5/6/GoodsTypeName", and an empty list leaves nothing between its slashes.
    QCOMPARE(QStringList({keys(change.added), keys(change.changed), keys(change.removed), change.fields.join(u',')})
                 .join(u'/'),
             announced);
}

QTEST_MAIN(tst_UnitOfWork)
#include "tst_unitofwork.moc"
