/*
 * Drives the stock-out window with simulated keys and compares what its controls show, which
 * messages appear and which rows reach the database. Qt Test runs init() before and cleanup()
 * after each test function, so a test starts with a new office and an open window and depends on
 * no other test. A test that expects messages makes its ScriptedPresenter before the keys that
 * cause them. Quantities are entered as positive numbers, stored negated, and read back as the
 * stock shown for the next document.
 */
#include "DocumentFixture.h"

#include "ui/classlib/select_.h"
#include "ui/classlib/xplist.h"
#include "ui/screens/selectcust/selectcust.h"
#include "ui/screens/transout/transout.h"

using namespace DocumentFixture;

// The stock-out screen: what differs from stock-in. Recipients instead of suppliers, the issue price, the
// CK numbers, and stock that may go below zero with the cost left alone.
class tst_transout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offersRecipientsOnly();
    void savesBelowZeroWithCostUnchanged();
    void refusesWithoutRecipient();
    void screenshot();

private:
    std::unique_ptr<Office> m_office;
    // Does not own the window. The pointer turns null when the window is destroyed, so it can't
    // dangle between tests.
    QPointer<transout> m_w;
};

void tst_transout::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_w = open<transout>();
    QVERIFY(m_w);
}

void tst_transout::cleanup()
{
    m_office.reset();
}

void tst_transout::offersRecipientsOnly()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("出库登记"));
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("CK20240314001"));
    QCOMPARE(m_w->ListLabel->text(), QStringLiteral("等待出库的货品列表"));
    QCOMPARE(m_w->Choice->accessibleName(), QStringLiteral("领用人"));
    // The supplier named 办公室 is not offered: only the recipient of that name.
    QCOMPARE(m_w->Choice->count(), 1);
    QCOMPARE(m_w->Choice->itemData(0).toInt(), m_office->recipient);
    bool picked = false;
    // The handler is registered before F11 is pressed because the dialog is modal and has to be
    // served while that key press is still being handled. A failing QCOMPARE in the lambda leaves
    // only the lambda, so picked is checked separately afterwards.
    CustFixture::onModal<selectcust>(
        [this](selectcust* d) {
            QCOMPARE(d->Xpgrid1->view()->count(), 1);
            QCOMPARE(d->Xpgrid1->view()->integer(QStringLiteral("CustId"), 0), m_office->recipient);
            QCOMPARE(d->Xplist1->count(), 1);
            // By the pinyin initials of the contact person 王芳.
            keyClicks(d->cFilter, QStringLiteral("wf"));
            QTest::keyClick(d->cFilter, Qt::Key_Return);
        },
        &picked);
    press(Qt::Key_F11);
    QVERIFY(picked);
    QCOMPARE(m_w->choiceValue(), m_office->recipient);
}

void tst_transout::savesBelowZeroWithCostUnchanged()
{
    ScriptedPresenter messages;
    bringUp(m_w, QStringLiteral("A1"));
    // The issue price is proposed.
    QCOMPARE(m_w->GoodsPrice->text(), QStringLiteral("2.00"));
    QCOMPARE(m_w->GoodsStorage->text(), QStringLiteral("4"));
    type(m_w->GoodsCount, QStringLiteral("5"));
    pressPlus();
    bringUp(m_w, QStringLiteral("C01"));
    type(m_w->GoodsCount, QStringLiteral("4"));
    // The amount is typed over: 4 at 25.00 would be 100.00, but the line keeps 12.00 and the price
    // stays 25.00.
    type(m_w->Count, QStringLiteral("12"));
    pressPlus();
    QCOMPARE(lines(m_w), (QStringList{QStringLiteral("%1 5.00 2.00 10.00").arg(m_office->a1),
                                      QStringLiteral("%1 4.00 25.00 12.00").arg(m_office->ream)}));
    QVERIFY(choose(m_w->Choice, QStringLiteral("办公室")));
    accessKey(Qt::Key_S);

    // This is the full list of messages, so issuing 5 with 4 in stock must not bring up a warning
    // either.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("恭喜"));
    QCOMPARE(storedHeader(), (QStringList{"-1", QString::number(m_office->recipient), "0", "CK20240314001",
                                          "2024-03-14", QString()}));
    // Quantity and amount negated, the price as it was.
    QCOMPARE(storedLines(), (QStringList{QStringLiteral("%1 -5.00 2.00 -10.00").arg(m_office->a1),
                                         QStringLiteral("%1 -4.00 25.00 -12.00").arg(m_office->ream)}));
    // 4 in stock less 5 issued gives -1.
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->a1), money("-1"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->a1), money("1"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->ream), money("22"));
    QVERIFY(stockEqualsLines());
    QVERIFY(m_w->isLocked());
    QCOMPARE(enabledControls(m_w), (QStringList{"New", "Printer", "Xpgrid1"}));

    accessKey(Qt::Key_N);
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("CK20240314002"));
    // The recipient carries over to the new document, while the number moves from 001 to 002.
    QCOMPARE(m_w->choiceValue(), m_office->recipient);
    // The stock shown next is the stored one.
    bringUp(m_w, QStringLiteral("A1"));
    QCOMPARE(m_w->GoodsStorage->text(), QStringLiteral("-1"));
}

void tst_transout::refusesWithoutRecipient()
{
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("1"));
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择领用人！")});
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Error);
    QCOMPARE(QApplication::focusWidget(), m_w->Choice);
    // The refused document must add no row, so this number has to follow the count of documents
    // the office starts with.
    QCOMPARE(storedCount(QStringLiteral("Trans")), 3);
}

void tst_transout::screenshot()
{
    // The old office goes first. Assigning the new one directly would build it while the old one
    // still existed.
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->startDemo());
    m_w = open<transout>();
    QVERIFY(m_w);
    addLine(m_w, QStringLiteral("A001"), QStringLiteral("5"));
    addLine(m_w, QStringLiteral("B001"), QStringLiteral("20"));
    addLine(m_w, QStringLiteral("C002"), QStringLiteral("2"));
    addLine(m_w, QStringLiteral("F003"), QStringLiteral("6"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("市场部")));
    type(m_w->TransMemo, QStringLiteral("展会物料"));
    // Brought up without pressPlus(), so the picture shows a product still in the entry fields
    // beside the finished lines.
    bringUp(m_w, QStringLiteral("E001"));
    QVERIFY(ListScreenSupport::screenshot(*m_w, QStringLiteral("transout")));
}

QTEST_MAIN(tst_transout)
#include "tst_transout.moc"
