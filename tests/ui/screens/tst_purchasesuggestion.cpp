/*
 * Drives the purchase suggestion window as a clerk would and checks its two grids against each
 * other and against the database. The supplier row made current in TotalGrid1 decides which goods
 * the view of TotalGrid2 holds, and GenerateClick carries those goods into a transin entry. Stock
 * figures are read before Save1Click and again after it, so that order matters. Each test works on
 * its own Office, started with demonstration data in init and dropped in cleanup.
 */
#include "ReportScreenFixture.h"
#include "support/ScriptedPresenter.h"
#include "support/StoredRows.h"

#include "core/datalib/MemoryCursor.h"
#include "core/reports/PurchaseSuggestionQuery.h"
#include "ui/classlib/xpcommand.h"
#include "ui/screens/purchasesuggestion/purchasesuggestion.h"
#include "ui/screens/storagewarning/storagewarning.h"
#include "ui/screens/transin/transin.h"

using namespace ReportScreenFixture;
using P = PurchaseSuggestionQuery;

// 采购建议 on the demonstration data: opened from 超限预警库存报表, the goods of the supplier chosen beside
// the suppliers, and 生成入库单 filling 入库登记 with that supplier's goods, which posts nothing until the
// clerk saves, after which the stock has risen by the suggested quantities.
class tst_purchasesuggestion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheWarningReport();
    void supplierChosenNarrowsTheGoods();
    void generatedStockInRaisesTheStock();

private:
    purchasesuggestion* open();
    std::unique_ptr<Office> m_office;
};

void tst_purchasesuggestion::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
}

void tst_purchasesuggestion::cleanup()
{
    m_office.reset();
}

purchasesuggestion* tst_purchasesuggestion::open()
{
    return openFromDesktop<purchasesuggestion>(QStringLiteral("◇ 采购建议"), QStringLiteral("采购建议"));
}

void tst_purchasesuggestion::opensFromTheWarningReport()
{
    auto* warning = openFromDesktop<storagewarning>(QStringLiteral("◇ 超限预警库存报表"), QStringLiteral("超限预警库存报表"));
    QVERIFY(warning);
    QTest::mouseClick(warning->Suggestion, Qt::LeftButton);
    // openWindow finds the window by its title, and the cast yields null if that is missing or of
    // another type, so the next check covers both cases.
    auto* w = qobject_cast<purchasesuggestion*>(xpform::openWindow(QStringLiteral("采购建议")));
    QVERIFY(w);
    // Every goods of the short list is suggested.
    QCOMPARE(w->detail()->rowCount(), warning->rows()->rowCount());
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("purchasesuggestion")));
}

void tst_purchasesuggestion::supplierChosenNarrowsTheGoods()
{
    purchasesuggestion* w = open();
    QVERIFY(w);
    ResultSet* suppliers = w->summary();
    QVERIFY(suppliers->count() > 1);
    for (int row = 0; row < suppliers->count(); ++row) {
        // Making the row current is what narrows the goods, so it has to come before the view of
        // TotalGrid2 is read.
        w->TotalGrid1->setCurrentIndex(w->TotalGrid1->model()->index(row, 0));
        const int id = suppliers->rowIdAt(row);
        const qint64 custId = suppliers->numberAt(id, P::SupplierId);
        const RowView* goods = w->TotalGrid2->view();
        QCOMPARE(qint64(goods->count()), suppliers->numberAt(id, P::GoodsCount));
        Currency sum;
        for (int g = 0; g < goods->count(); ++g) {
            QCOMPARE(goods->numberAt(goods->rowIdAt(g), P::CustId), custId);
            sum += goods->currencyAt(goods->rowIdAt(g), P::Amount);
        }
        QCOMPARE(sum, suppliers->currencyAt(id, P::SupplierAmount));
    }
}

void tst_purchasesuggestion::generatedStockInRaisesTheStock()
{
    purchasesuggestion* w = open();
    QVERIFY(w);
    // The first supplier that was bought from.
    ResultSet* suppliers = w->summary();
    int row = 0;
    // A negative supplier id is passed over. If no other id exists, row ends equal to count, so
    // the check below must run before row is used as an index.
    while (row < suppliers->count() && suppliers->numberAt(suppliers->rowIdAt(row), P::SupplierId) < 0)
        ++row;
    QVERIFY(row < suppliers->count());
    w->TotalGrid1->setCurrentIndex(w->TotalGrid1->model()->index(row, 0));
    const int custId = int(suppliers->numberAt(suppliers->rowIdAt(row), P::SupplierId));
    // Both tables are keyed by goods id, so the line count compared later is a count of distinct
    // goods.
    QHash<int, Currency> suggested, before;
    for (int g = 0; g < w->TotalGrid2->view()->count(); ++g) {
        const int id = w->TotalGrid2->view()->rowIdAt(g);
        const int goodsId = int(w->TotalGrid2->view()->numberAt(id, P::GoodsId));
        suggested.insert(goodsId, w->TotalGrid2->view()->currencyAt(id, P::Quantity));
        // The stock comes back as a raw integer of ticks, and fromTicks turns it into a Currency
        // that can be added and compared.
        before.insert(goodsId, Currency::fromTicks(StoredRows::value(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsId = ?"), {goodsId}).toLongLong()));
    }
    const int documents = StoredRows::value(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt();

    transin* entry = w->GenerateClick();
    QVERIFY(entry);
    QCOMPARE(entry->choiceValue(), custId);
    QCOMPARE(entry->lines()->count(), suggested.size());
    for (int line = 0; line < entry->lines()->count(); ++line) {
        const int goodsId = entry->lines()->integer(QStringLiteral("GoodsId"), line);
        // The entry holds quantities rounded to the configured decimals: at two decimals a
        // suggestion of 1.234 is expected as 1.23. A goods that was not suggested would be
        // compared with a default Currency.
        QCOMPARE(entry->lines()->currency(QStringLiteral("数量"), line), suggested.value(goodsId).rounded(app().AmountDec));
    }
    QCOMPARE(StoredRows::value(QStringLiteral("SELECT COUNT(*) FROM Trans")).toInt(), documents); // nothing posted yet
    QVERIFY(ListScreenSupport::screenshot(*entry, QStringLiteral("purchasesuggestion-transin")));

    entry->Save1Click();
    QCOMPARE(m_office->presenter->lastText(), QStringLiteral("保存成功！"));
    // The rise is the rounded quantity, as on the entry line: a stock of 10 with 5 suggested must
    // now read 15.
    for (auto g = suggested.cbegin(); g != suggested.cend(); ++g)
        QCOMPARE(Currency::fromTicks(StoredRows::value(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsId = ?"), {g.key()}).toLongLong()),
                 before.value(g.key()) + g.value().rounded(app().AmountDec));
}

QTEST_MAIN(tst_purchasesuggestion)
#include "tst_purchasesuggestion.moc"
