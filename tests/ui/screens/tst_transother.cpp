/*
 * Drives the other-change screen through its controls and keys, then reads the stored header,
 * lines and stock back to check what a save did. Each test starts on a new office with three
 * change types, one incoming, one outgoing and one with an empty direction, and with the screen
 * already open. A save answers with a question, so a test scripts the reply first and presses the
 * save key afterwards. The direction of the type chosen at that moment gives the sign of the
 * quantities and of the stock change.
 */
#include "DocumentFixture.h"

#include "ui/classlib/exit_.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/new_.h"
#include "ui/screens/desktop/Desktop.h"
#include "ui/classlib/select_.h"
#include "ui/screens/transother/transother.h"

using namespace DocumentFixture;

// The other-change screen: the change types with their direction, decided when saving; the question after
// the save, whose Yes has the desktop recount; no partner, no new document.
class tst_transother : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTypesByName();
    void direction_data();
    void direction();
    void refusesWithoutType();
    void offersStoredTypesOnly();
    void successQuestion_data();
    void successQuestion();
    void screenshot();

private:
    std::unique_ptr<Office> m_office;
    // Turns null when the window is destroyed, which is how the tests see that it has closed.
    QPointer<transother> m_w;
    // The ids of the types that init() adds; zero counts as a failed insertion there.
    int m_loss = 0, m_surplus = 0, m_blank = 0;
};

void tst_transother::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    // Added in an order other than that of their names, so the sorted list in
    // opensWithTypesByName() can't come from the order of insertion.
    m_surplus = addKind("盘盈", "入库");
    m_loss = addKind("报损", "出库");
    m_blank = addKind("调整", "");
    QVERIFY(m_surplus && m_loss && m_blank);
    m_w = open<transother>();
    QVERIFY(m_w);
}

void tst_transother::cleanup()
{
    m_office.reset();
}

void tst_transother::opensWithTypesByName()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("其它库存变动"));
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("QT20240314001"));
    QCOMPARE(m_w->ListLabel->text(), QStringLiteral("等待出入库的货品列表"));
    QCOMPARE(m_w->Choice->objectName(), QStringLiteral("TransTypeId"));
    QCOMPARE(m_w->Choice->accessibleName(), QStringLiteral("类型"));
    // By the GBK order of the names: 报 (B1A8), 调 (B5F7), 盘 (C5CC).
    QStringList names;
    for (int i = 0; i < m_w->Choice->count(); ++i)
        names << m_w->Choice->itemText(i);
    QCOMPARE(names, (QStringList{QStringLiteral("报损"), QStringLiteral("调整"), QStringLiteral("盘盈")}));
    // None of the added types has the id 0, so no type is chosen at opening; refusesWithoutType()
    // builds on this.
    QCOMPARE(m_w->choiceValue(), 0);
    QVERIFY(!m_w->TransTypeType->isEnabled());
    QVERIFY(!m_w->SelectCust->isVisibleTo(m_w));
    QVERIFY(!m_w->New->isVisibleTo(m_w));
    QVERIFY(m_w->Exit1->isVisibleTo(m_w));
    QVERIFY(choose(m_w->Choice, QStringLiteral("报损")));
    QCOMPARE(m_w->TransTypeType->text(), QStringLiteral("出库"));
    // Chosen straight after a type with a direction: the field has to be emptied, not left at 出库.
    QVERIFY(choose(m_w->Choice, QStringLiteral("调整")));
    QCOMPARE(m_w->TransTypeType->text(), QString());
    // F11 does nothing; the reference purchase price is proposed.
    press(Qt::Key_F11);
    // Gives a dialog that was only queued by the key the chance to appear before its absence is
    // checked.
    QApplication::processEvents();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    bringUp(m_w, QStringLiteral("C01"));
    QCOMPARE(m_w->GoodsPrice->text(), QStringLiteral("22.50"));
    // Exit closes the window.
    accessKey(Qt::Key_X);
    // The window may go only once the event loop runs, so the check is repeated until the pointer
    // is null.
    QTRY_VERIFY(!m_w);
}

void tst_transother::direction_data()
{
    QTest::addColumn<QString>("first");  // the type chosen before the lines are added
    QTest::addColumn<QString>("chosen"); // the type when saving
    QTest::addColumn<int>("sign");
    QTest::newRow("出库 lowers the stock") << ""
                                           << "报损" << -1;
    QTest::newRow("入库 raises it") << ""
                                    << "盘盈" << 1;
    QTest::newRow("an empty direction raises it") << ""
                                                  << "调整" << 1;
    // In this row and the next the lines are added under the opposite direction, so a sign fixed
    // when adding them would fail.
    QTest::newRow("changed to 入库 after adding lines") << "报损"
                                                        << "盘盈" << 1;
    QTest::newRow("changed to 出库 after adding lines") << "盘盈"
                                                        << "报损" << -1;
}

void tst_transother::direction()
{
    QFETCH(QString, first);
    QFETCH(QString, chosen);
    QFETCH(int, sign);
    ScriptedPresenter messages;
    if (!first.isEmpty())
        QVERIFY(choose(m_w->Choice, first));
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("3"));
    // The price 5 replaces the proposed 22.50 and is far from the average cost of 22. Averaging it
    // into the 20 in stock would give (20 × 22 + 10 × 5) / 30 = 16.33, so the cost check below
    // would notice.
    addLine(m_w, QStringLiteral("C01"), QStringLiteral("10"), QStringLiteral("5"));
    QVERIFY(choose(m_w->Choice, chosen));
    // Has to be scripted before the save key, because the question comes up while the key is
    // handled.
    messages.answer(Msg::No);
    accessKey(Qt::Key_S);

    QCOMPARE(messages.shown.size(), 1);
    const int kind = chosen == QStringLiteral("报损")   ? m_loss
                     : chosen == QStringLiteral("盘盈") ? m_surplus
                                                        : m_blank;
    QCOMPARE(storedHeader(),
             (QStringList{QString::number(kind), "-1", "0", "QT20240314001", "2024-03-14", QString()}));
    // Only the quantity carries the sign, and the total takes it from there: 3 at 1.5 going out is
    // stored as -3, 1.5 and -4.5.
    auto line = [sign](int goodsId, int quantity, const char* unitPrice) {
        const Currency q = Currency::fromInt(sign * quantity);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(goodsId)
            .arg(q.toString(2), money(unitPrice).toString(2), (q * money(unitPrice)).toString(2));
    };
    QCOMPARE(storedLines(), (QStringList{line(m_office->a1, 3, "1.5"), line(m_office->ream, 10, "5")}));
    // From 4 and 20 in stock, an outgoing change leaves 1 and 10, an incoming one 7 and 30.
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->a1), Currency::fromInt(4 + sign * 3));
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->ream), Currency::fromInt(20 + sign * 10));
    // The average cost stays, also for a change into stock.
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->ream), money("22"));
    QVERIFY(stockEqualsLines());
}

void tst_transother::refusesWithoutType()
{
    ScriptedPresenter messages;
    // With a line in the list, the missing type is what is left to refuse.
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("1"));
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择类型！")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(QApplication::focusWidget(), m_w->Choice);
    // Still three documents: the refused save has stored no header.
    QCOMPARE(storedCount(QStringLiteral("Trans")), 3);
}

// The types window edits the shared cursor: a type it has typed and not saved, or a direction it has changed
// and not saved, is not this screen's to offer or show.
void tst_transother::offersStoredTypesOnly()
{
    // The window from init() goes first, so that the one opened below builds its list while the
    // cursor holds unsaved edits.
    delete m_w;
    ca& kinds = *app().TransType;
    kinds.append();
    kinds.setInteger(QStringLiteral("TransTypeId"), 99);
    kinds.setText(QStringLiteral("TransTypeName"), QStringLiteral("借出"));
    kinds.setText(QStringLiteral("TransTypeType"), QStringLiteral("出库"));
    // Turns the stored 入库 of 盘盈 into 出库 in the cursor alone; the screen still has to show 入库
    // below.
    kinds.setText(QStringLiteral("TransTypeType"), QStringLiteral("出库"),
                  kinds.find(QStringLiteral("TransTypeId"), m_surplus));
    m_w = open<transother>();
    QVERIFY(m_w);
    QStringList names;
    for (int i = 0; i < m_w->Choice->count(); ++i)
        names << m_w->Choice->itemText(i);
    QCOMPARE(names, (QStringList{QStringLiteral("报损"), QStringLiteral("调整"), QStringLiteral("盘盈")}));
    QVERIFY(choose(m_w->Choice, QStringLiteral("盘盈")));
    QCOMPARE(m_w->TransTypeType->text(), QStringLiteral("入库"));
    // The cursor is shared through app(), so the pending edits are dropped again.
    kinds.discard();
}

void tst_transother::successQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes closes") << int(Msg::Yes);
    QTest::newRow("No locks") << int(Msg::No);
}

void tst_transother::successQuestion()
{
    QFETCH(int, answer);
    ScriptedPresenter messages;
    Desktop* desktop = m_office->desktop->desktop;
    // Brings the desktop's figures up to date first; the text taken next serves as the message if
    // the later check fails.
    desktop->recount();
    const QString before = desktop->StorageTips()->text();
    // These 7 bring the desktop's total to the 41 expected below, from 34 before the save.
    addLine(m_w, QStringLiteral("C01"), QStringLiteral("7"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("盘盈")));
    messages.answer(answer);
    accessKey(Qt::Key_S);

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！\n\n是否退出？")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("恭喜"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Question);
    QCOMPARE(messages.shown.last().buttons, Msg::Yes | Msg::No);
    QVERIFY(stockEqualsLines());
    // The desktop follows the save either way.
    QTRY_VERIFY2(desktop->StorageTips()->text().startsWith(QStringLiteral("总库存货品：41")), qPrintable(before));
    if (answer == Msg::Yes) {
        QTRY_VERIFY(!m_w);
        // The window is gone after Yes, and the checks below would go through a null pointer.
        return;
    }
    QVERIFY(m_w->isVisible());
    QVERIFY(m_w->isLocked());
    // Only the list and printing are left; the window is closed with its close box.
    QCOMPARE(enabledControls(m_w), (QStringList{"Printer", "Xpgrid1"}));
    QVERIFY(!m_w->TransTypeType->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_w->Xpgrid1);
    pressPlus();
    // The plus key has no effect on a locked document: the one saved line is still the only one.
    QCOMPARE(m_w->lines()->count(), 1);
    m_w->close();
    QTRY_VERIFY(!m_w);
}

void tst_transother::screenshot()
{
    // Destroys the office from init() before the next one is constructed; assigning alone would
    // have both alive for a moment.
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->startDemo());
    m_w = open<transother>();
    QVERIFY(m_w);
    QVERIFY(choose(m_w->Choice, QStringLiteral("报损")));
    addLine(m_w, QStringLiteral("A001"), QStringLiteral("3"));
    addLine(m_w, QStringLiteral("F002"), QStringLiteral("2"));
    type(m_w->TransMemo, QStringLiteral("受潮报损"));
    // Brought up after the last line and not added, so the picture also shows goods in the entry
    // fields.
    bringUp(m_w, QStringLiteral("B004"));
    QVERIFY(ListScreenSupport::screenshot(*m_w, QStringLiteral("transother")));
}

QTEST_MAIN(tst_transother)
#include "tst_transother.moc"
