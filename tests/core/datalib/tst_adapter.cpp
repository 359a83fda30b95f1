#include "core/data/AppState.h"
#include "core/datalib/ca.h"
#include "support/TestFolder.h"

#include <QSqlQuery>
#include <QTest>

// The adapter's fill, re-read and writes, on whichever backend the suite runs.
class tst_Adapter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fillTypesTheColumns();
    void checkedWriteFindsAChangeMeanwhile();
    void failedWriteLeavesNothing();

private:
    std::unique_ptr<ca> types(const QString& sql = QStringLiteral("SELECT GoodsTypeId, GoodsTypeName, GoodsTypeUpStorage "
                                                                   "FROM GoodsType ORDER BY GoodsTypeId"));
    std::unique_ptr<TestFolder> m_folder;
};

void tst_Adapter::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    auto t = types();
    QVERIFY(t->fill());
    for (const char* name : {"纸张", "笔类"}) {
        t->append();
        t->setInteger(QStringLiteral("GoodsTypeId"), t->count());
        t->setText(QStringLiteral("GoodsTypeName"), QString::fromUtf8(name));
        t->setCurrency(QStringLiteral("GoodsTypeUpStorage"), Currency::fromTicks(3000000000LL * t->count()));
    }
    QVERIFY2(t->write(), qPrintable(t->lastError()));
}

void tst_Adapter::cleanup()
{
    m_folder.reset();
}

std::unique_ptr<ca> tst_Adapter::types(const QString& sql)
{
    auto t = std::make_unique<ca>();
    t->selectCmd = sql;
    t->table = QStringLiteral("GoodsType");
    t->keyFields = {QStringLiteral("GoodsTypeId")};
    return t;
}

void tst_Adapter::fillTypesTheColumns()
{
    // Schema fields by their declared names whatever case the database answers in; a computed sum past 2^31
    // ticks read whole as a 64-bit count; a parameter bound by name.
    auto t = types(QStringLiteral("SELECT GoodsTypeId, GoodsTypeName, GoodsTypeUpStorage * 2 AS twice "
                                  "FROM GoodsType WHERE GoodsTypeId >= :from ORDER BY GoodsTypeId"));
    t->params.insert(QStringLiteral("from"), 1);
    QVERIFY2(t->fill(), qPrintable(t->lastError()));
    QCOMPARE(t->count(), 2);
    QCOMPARE(t->fields().at(0).name, QStringLiteral("GoodsTypeId"));
    QCOMPARE(t->fields().at(0).type, FieldType::Integer);
    QCOMPARE(t->fields().at(1).type, FieldType::Text);
    QCOMPARE(t->fields().at(2).type, FieldType::Currency);
    QCOMPARE(t->textAt(t->rowIdAt(1), 1), u"笔类");
    QCOMPARE(t->numberAt(t->rowIdAt(1), 2), 12000000000LL);

    // A row deleted by another instance leaves the cursor on its re-read.
    auto stored = types();
    QVERIFY(stored->fill());
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DELETE FROM GoodsType WHERE GoodsTypeId = 1")) > 0);
    QVERIFY(!stored->refreshRow(0));
    QCOMPARE(stored->count(), 1);
    QVERIFY(!stored->hasChanges());
}

void tst_Adapter::checkedWriteFindsAChangeMeanwhile()
{
    auto mine = types(), theirs = types();
    QVERIFY(mine->fill() && theirs->fill());
    theirs->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("复印纸"), 0);
    QVERIFY(theirs->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Checked));

    mine->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("打印纸"), 0);
    QVERIFY(!mine->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Checked));
    QCOMPARE(mine->lastError(), QStringLiteral("数据已被其他用户修改或删除，请刷新后再试。"));
    QVERIFY(mine->hasChanges());
    // A forced write goes by the key alone.
    QVERIFY(mine->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Forced));
    auto stored = types();
    QVERIFY(stored->fill());
    QCOMPARE(stored->textAt(stored->rowIdAt(0), 1), u"打印纸");
    QCOMPARE(stored->textAt(stored->rowIdAt(1), 1), u"笔类");
}

void tst_Adapter::failedWriteLeavesNothing()
{
    // The second insert repeats a key: the write of its own transaction leaves neither row, both pending.
    auto t = types();
    QVERIFY(t->fill());
    for (int id : {3, 2}) {
        t->append();
        t->setInteger(QStringLiteral("GoodsTypeId"), id);
        t->setText(QStringLiteral("GoodsTypeName"), QStringLiteral("文件夹"));
    }
    QVERIFY(!t->write());
    QVERIFY(!t->lastError().isEmpty());
    QVERIFY(t->hasChanges());
    QVERIFY(!app().ODBCConn->inTransaction());
    auto stored = types();
    QVERIFY(stored->fill());
    QCOMPARE(stored->count(), 2);
}

QTEST_MAIN(tst_Adapter)
#include "tst_adapter.moc"
