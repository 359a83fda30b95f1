/*
 * Drives the stock-in window through Qt Test with simulated typing, key presses and clicks, then
 * compares its boxes, its line list and the stored documents with expected values. Each test
 * function, or each row of its data table, starts from a fresh Office and a newly opened window. A
 * typical path brings goods up in the entry boxes, changes quantity or price, adds the line,
 * chooses a supplier, saves and reads back what was stored. Messages go to a ScriptedPresenter, so
 * an answer or a dialog handler has to be set up before the key press that needs it.
 */
#include "DocumentFixture.h"
#include "support/RefusedWrite.h"

#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/new_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/save.h"
#include "ui/classlib/select_.h"
#include "ui/screens/selectcust/selectcust.h"
#include "ui/screens/selectgoods/selectgoods.h"
#include "ui/screens/transin/transin.h"

#include "ui/report/ReportPreview.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>

using namespace DocumentFixture;

// The stock-in screen, and with it the frame the three entry screens share: look-up, the "+" key, the
// amount, merging, deleting, the checks, the posting of exactly what the list shows, the locked state, a new
// document, and the pick dialogs on F11 and F12.
class tst_transin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: init and cleanup run around every test function and data
    // row, and a slot ending in _data fills the table for the slot of the same name without that
    // ending. Renaming one without the other breaks the pair.
    void init();
    void cleanup();
    void opensWithNumberAndEmptyEntry();
    void lookUp_data();
    void lookUp();
    void lookUpFollowsTheGoods();
    void plusAddsFromAnywhere_data();
    void plusAddsFromAnywhere();
    void amountFollowsQuantityAndPriceUntilTyped();
    void addRefusals_data();
    void addRefusals();
    void merge_data();
    void merge();
    void deletingLowersTotals();
    void saveChecks_data();
    void saveChecks();
    void savesWhatTheListShowsAndLocks();
    void newDocumentKeepsHeader();
    void failedWriteKeepsTheDocument();
    void failedNumberDrawIsNoNumber();
    void boxesHoldTheirFieldWidth();
    void goodsWithoutCategoryGivesNoLine();
    void pickDialogs();
    void closingAsksForUnsavedLines_data();
    void closingAsksForUnsavedLines();
    void pdfNamedByTheDocument();
    void screenshot();

private:
    // Owns the test environment and holds the ids of its goods and partners, which the expected
    // values are built from. It is null inside the _data functions, because Qt Test runs those
    // before init.
    std::unique_ptr<Office> m_office;
    // Becomes null by itself when the window is deleted, which is how closingAsksForUnsavedLines
    // recognises that the window is gone.
    QPointer<transin> m_w;
};

// The office has to be started before the window opens, since opening already draws a document
// number and fills the supplier box. A QVERIFY that fails here makes Qt Test skip the test body,
// so the tests may use m_w without checking it.
void tst_transin::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_w = open<transin>();
    QVERIFY(m_w);
}

// Releasing the office here means the old one is gone before the next init builds another;
// assigning over it would construct the new one while the old one still existed.
void tst_transin::cleanup()
{
    m_office.reset();
}

void tst_transin::opensWithNumberAndEmptyEntry()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("入库登记"));
    QCOMPARE(m_w->Title->text(), QStringLiteral("入库登记"));
    // The number is RK, the day as 20240314 and a three-digit counter, here 001 because nothing
    // was drawn before. Tests that draw again expect 002 and so on.
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("RK20240314001"));
    QCOMPARE(m_w->TransDate->date(), Today);
    // The shared frame reaches this box as Choice, but its object name is CustId. The focus column
    // of saveChecks_data depends on that name.
    QCOMPARE(m_w->Choice->objectName(), QStringLiteral("CustId"));
    QCOMPARE(m_w->Choice->accessibleName(), QStringLiteral("供货单位"));
    QCOMPARE(m_w->GoodsKey->accessibleName(), QStringLiteral("编　　号"));
    QCOMPARE(m_w->choiceValue(), 0);
    QCOMPARE(m_w->GoodsCount->text(), QStringLiteral("1"));
    QCOMPARE(m_w->GoodsPrice->text(), QStringLiteral("0.00"));
    QCOMPARE(QApplication::focusWidget(), m_w->GoodsKey);
    // isVisibleTo asks whether the button would show when the window does, so the result does not
    // depend on whether the window is on screen at that moment.
    QVERIFY(m_w->Printer->isVisibleTo(m_w));
    QVERIFY(!m_w->Exit1->isVisibleTo(m_w));
    QCOMPARE(m_w->New->text(), QStringLiteral("新开单(&N)"));
    // The suppliers, in the cursor's order; no recipient.
    QStringList offered;
    for (int i = 0; i < m_w->Choice->count(); ++i)
        offered << m_w->Choice->itemText(i);
    QCOMPARE(offered, (QStringList{QStringLiteral("得力文具店"), QStringLiteral("晨光批发部"),
                                   QStringLiteral("办公室")}));
    // The name alone would not tell which partner the third entry stands for, so the id stored
    // with it is compared as well.
    QCOMPARE(m_w->Choice->itemData(2).toInt(), m_office->namesake);
    // The tab order follows the work: item number, pick button, bar code, then quantity, price, amount, 添加.
    QStringList order;
    // Walks the focus chain and keeps the widgets that Tab can reach and that are visible in the
    // window. The chain is a ring: with fewer than eight stops the walk would come round and
    // repeat names, and the comparison below would fail.
    for (QWidget* w = m_w->GoodsKey; order.size() < 8; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_w))
            order << w->objectName();
    QCOMPARE(order, (QStringList{"GoodsKey", "SelectGoods", "GoodsCode", "GoodsCount", "GoodsPrice", "Count",
                                 "Add", "Delete"}));
}

// The rows go through the ways a typed text can match, in both boxes. The paper clip has item
// number A1 and bar code 6901, the stapler A10 and 6901001, so the shorter value of each pair is
// also the beginning of the longer one and shows whether an exact match wins.
void tst_transin::lookUp_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the goods' name; "?": the pick dialog; empty: nothing found
    QTest::addColumn<bool>("told");     // nothing found is said
    // The next row finds the stapler for "A", so A10 comes ahead of A1 among the numbers that
    // begin alike. The paper clip is found here because the exact match is tried before that.
    QTest::newRow("exact item number first") << false << "A1" << "回形针" << false;
    QTest::newRow("first that begins with it") << false << "A" << "订书机" << false;
    QTest::newRow("blanks around ignored") << false << "  A1 " << "回形针" << false;
    QTest::newRow("bar code scanned into the item number") << false << "6901001" << "订书机" << false;
    QTest::newRow("exact bar code before a longer one") << false << "6901" << "回形针" << false;
    QTest::newRow("pinyin initials, any letter case") << false << "dsh" << "订书机" << false;
    QTest::newRow("part of the name") << false << "复印" << "复印纸" << false;
    // The initial may stand anywhere in the name: it is the last one of 回形针 and 复印纸 and the first
    // one of 中性笔. With three hits the screen leaves the choice to the operator.
    QTest::newRow("several by pinyin: the pick dialog") << false << "Z" << "?" << false;
    QTest::newRow("letter case counts in item numbers") << false << "a1" << "" << true;
    QTest::newRow("nothing at all") << false << "Q9" << "" << true;
    QTest::newRow("exact bar code first") << true << "6901" << "回形针" << false;
    QTest::newRow("bar code prefix") << true << "69010" << "订书机" << false;
    // Same outcome as the row above, but without a message: the told column separates the two
    // boxes.
    QTest::newRow("bar code box finds nothing silently") << true << "7" << "" << false;
}

// A row ends in one of three ways: the pick dialog opens, nothing is found, or goods are shown.
// The first two return early, so the checks at the end deal with goods that were found.
void tst_transin::lookUp()
{
    QFETCH(bool, byCode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, told);
    ScriptedPresenter messages;
    xptextbox* box = byCode ? m_w->GoodsCode : m_w->GoodsKey;
    QStringList offered;
    // The handler is registered before Return is pressed because it has to act while the modal
    // dialog is open. It collects the offered names for the comparison further down, and Escape
    // closes the dialog so that the key press can come back.
    if (shown == QStringLiteral("?"))
        CustFixture::onModal<selectgoods>([&offered](selectgoods* d) {
            QCOMPARE(d->cFilter->text(), QStringLiteral("Z"));
            for (int row = 0; row < d->Xpgrid1->view()->count(); ++row)
                offered << d->Xpgrid1->view()->text(QStringLiteral("GoodsName"), row);
            QTest::keyClick(d->cFilter, Qt::Key_Escape);
        });
    type(box, typed);
    press(Qt::Key_Return);
    if (shown == QStringLiteral("?")) {
        QCOMPARE(offered, (QStringList{QStringLiteral("回形针"), QStringLiteral("中性笔"),
                                       QStringLiteral("复印纸")}));
        // 0 means that no goods are shown; closing the dialog with Escape picks none.
        QCOMPARE(m_w->currentGoods(), 0);
        return;
    }
    if (shown.isEmpty()) {
        QCOMPARE(m_w->currentGoods(), 0);
        // A failed look-up leaves the typed text and the focus where they were, so the operator
        // can correct the entry.
        QCOMPARE(box->text(), typed);
        QCOMPARE(m_w->GoodsName->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(messages.texts(), told ? QStringList{QStringLiteral("没有编号、条码、拼音首字或品名规格为“") + typed +
                                                      QStringLiteral("”的货品！")}
                                        : QStringList{});
        // Selected, so that the next scan or typing replaces it.
        if (told)
            QCOMPARE(box->selectedText(), typed);
        return;
    }
    // Comparing joined text instead of a count makes a failure print the unexpected message
    // itself.
    QCOMPARE(messages.texts().join(QString()), QString());
    QCOMPARE(m_w->GoodsName->text(), shown);
    const bool paperClip = shown == QStringLiteral("回形针");
    const bool stapler = shown == QStringLiteral("订书机");
    // The paper clip and the stapler are checked box by box; for the paper, the id is enough.
    if (!paperClip && !stapler) {
        QCOMPARE(m_w->currentGoods(), m_office->ream);
        return;
    }
    QCOMPARE(m_w->currentGoods(), paperClip ? m_office->a1 : m_office->a10);
    // Whichever way the goods were found, both boxes are filled from the goods and not from what
    // was typed: "dsh" leaves A10 and 6901001 behind.
    QCOMPARE(m_w->GoodsKey->text(), paperClip ? QStringLiteral("A1") : QStringLiteral("A10"));
    QCOMPARE(m_w->GoodsCode->text(), paperClip ? QStringLiteral("6901") : QStringLiteral("6901001"));
    QCOMPARE(m_w->GoodsUnits->text(), QStringLiteral("个"));
    QCOMPARE(m_w->GoodsStorage->text(), paperClip ? QStringLiteral("4") : QStringLiteral("10"));
    QCOMPARE(m_w->GoodsCost->text(), paperClip ? QStringLiteral("1.00") : QStringLiteral("2.00"));
    // The reference purchase price, and the amount of the quantity 1.
    QCOMPARE(m_w->GoodsPrice->text(), paperClip ? QStringLiteral("1.50") : QStringLiteral("3.00"));
    // With the proposed quantity 1 the amount equals the price, for example 1 at 3.00 gives 3.00.
    QCOMPARE(m_w->Count->text(), m_w->GoodsPrice->text());
    QCOMPARE(QApplication::focusWidget(), m_w->GoodsCount);
    // The proposed quantity is selected: what is typed replaces it.
    QCOMPARE(m_w->GoodsCount->selectedText(), QStringLiteral("1"));
}

// What the goods list and editor change in the shared cursor while the screen is open.
void tst_transin::lookUpFollowsTheGoods()
{
    // Looks an item number up as the operator would and returns the id of the goods then shown, or
    // 0 if there are none.
    auto shows = [this](const QString& key) {
        type(m_w->GoodsKey, key);
        press(Qt::Key_Return);
        return m_w->currentGoods();
    };
    QCOMPARE(shows(QStringLiteral("A1")), m_office->a1);
    ca& goods = *app().Goods;
    // locate makes the paper clip's row current; the setText and the write limited to the current
    // row both act on that row, so the order matters.
    QVERIFY(goods.locate(QStringLiteral("GoodsId"), m_office->a1));
    goods.setText(QStringLiteral("GoodsKey"), QStringLiteral("A2"));
    QVERIFY(goods.write(MemoryCursor::Scope::CurrentRow));
    QCOMPARE(shows(QStringLiteral("A1")), m_office->a10); // now only A10 begins with it
    // The new number is found at once, without reopening the window.
    QCOMPARE(shows(QStringLiteral("A2")), m_office->a1);
    // These goods take the freed number A1. Their exact match has to win over A10, which answered
    // the same text two steps earlier.
    const int added = DocumentFixture::addGoods("胶棒", m_office->stationery, "A1", "6909", 0, "0", "2", "3");
    QCOMPARE(shows(QStringLiteral("A1")), added);
    type(m_w->GoodsCode, QStringLiteral("6909"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->currentGoods(), added);
    goods.remove(goods.find(QStringLiteral("GoodsId"), added));
    QVERIFY(goods.write());
    // With the exact match removed, A1 falls back to the beginning of A10.
    QCOMPARE(shows(QStringLiteral("A1")), m_office->a10);
    // A refill, and a posting that changes stock and cost but no item number.
    QVERIFY(goods.fill());
    QCOMPARE(shows(QStringLiteral("A2")), m_office->a1);
    QVERIFY(GoodsFixture::postStockIn(app(), m_office->a1, 5, "3"));
    // Looking up other goods first takes the paper clip off the screen, so the stock read below
    // comes from a new look-up.
    QCOMPARE(shows(QStringLiteral("C01")), m_office->ream);
    QCOMPARE(shows(QStringLiteral("A2")), m_office->a1);
    // The stock of 4 plus the 5 just posted.
    QCOMPARE(m_w->GoodsStorage->text(), QStringLiteral("9"));
    QVERIFY(stockEqualsLines());
}

// The focus column holds object names, which the test resolves with findChild. The text boxes are
// the telling cases, since a "+" there could just as well be typed as text.
void tst_transin::plusAddsFromAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("keypad");
    QTest::newRow("quantity box, main keyboard") << "GoodsCount" << false;
    QTest::newRow("quantity box, keypad") << "GoodsCount" << true;
    QTest::newRow("while typing a remark") << "TransMemo" << false;
    QTest::newRow("number box, keypad") << "TransCode" << true;
    QTest::newRow("line list") << "Xpgrid1" << false;
}

void tst_transin::plusAddsFromAnywhere()
{
    QFETCH(QString, focus);
    QFETCH(bool, keypad);
    bringUp(m_w, QStringLiteral("A1"));
    type(m_w->GoodsCount, QStringLiteral("3"));
    // A name in the data table that matches no widget yields null, and the QVERIFY below stops the
    // row before the pointer is used.
    auto* target = m_w->findChild<QWidget*>(focus);
    QVERIFY(target);
    if (focus == QStringLiteral("TransMemo"))
        type(target, QStringLiteral("月初"));
    target->setFocus();
    // Lets pending focus events arrive first, so that the key press goes to the widget the row
    // names.
    QApplication::processEvents();
    if (keypad)
        press(Qt::Key_Plus, Qt::KeypadModifier);
    else
        pressPlus();

    // lines gives one text per line: goods id, quantity, unit price and amount. Here 3 at 1.50
    // gives 4.50.
    QCOMPARE(lines(m_w), QStringList{QStringLiteral("%1 3.00 1.50 4.50").arg(m_office->a1)});
    // The "+" must add the line without being typed: the remark stays 月初, and the document number
    // below keeps its value.
    QCOMPARE(m_w->TransMemo->text(),
             focus == QStringLiteral("TransMemo") ? QStringLiteral("月初") : QString());
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("RK20240314001"));
    // After an addition the entry is empty again with quantity 1 and the focus on the item number,
    // ready for the next goods.
    QCOMPARE(m_w->currentGoods(), 0);
    QCOMPARE(m_w->GoodsKey->text(), QString());
    QCOMPARE(m_w->GoodsCount->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), m_w->GoodsKey);
    // Column 3 totals the quantities, shown without decimals here, and column 5 the amounts with
    // two.
    QCOMPARE(m_w->Xpgrid1->totalText(3), QStringLiteral("3"));
    QCOMPARE(m_w->Xpgrid1->totalText(5), QStringLiteral("4.50"));
    // The line shows category, name and unit, and keeps item number, bar code and cost.
    const MemoryCursor& l = *m_w->lines();
    QCOMPARE(l.text(QStringLiteral("类别"), 0), QStringLiteral("文具"));
    QCOMPARE(l.text(QStringLiteral("品名规格"), 0), QStringLiteral("回形针"));
    QCOMPARE(l.text(QStringLiteral("编号"), 0), QStringLiteral("A1"));
    QCOMPARE(l.text(QStringLiteral("条码"), 0), QStringLiteral("6901"));
    // The cost is kept apart from the price entered: the line was bought at 1.50 while the goods'
    // cost is 1.
    QCOMPARE(l.currency(QStringLiteral("成本价"), 0), money("1"));
}

// The amount is recomputed while the operator changes quantity or price: 10 at the proposed 3
// gives 30.00, then 10 at 9 gives 90.00. Once typed, the amount stands on its own.
void tst_transin::amountFollowsQuantityAndPriceUntilTyped()
{
    bringUp(m_w, QStringLiteral("A10"));
    type(m_w->GoodsCount, QStringLiteral("10"));
    QCOMPARE(m_w->Count->text(), QStringLiteral("30.00"));
    type(m_w->GoodsPrice, QStringLiteral("9"));
    QCOMPARE(m_w->Count->text(), QStringLiteral("90.00"));
    type(m_w->Count, QStringLiteral("100"));
    // Leaving the price box as it was does not take the typed amount back.
    m_w->GoodsPrice->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(m_w->Count->text(), QStringLiteral("100.00"));
    pressPlus();
    // The line carries the typed 100.00 although 10 at 9.00 would be 90.00; the posting later
    // works with this amount.
    QCOMPARE(lines(m_w), QStringList{QStringLiteral("%1 10.00 9.00 100.00").arg(m_office->a10)});
}

// The expected lines carry %1 in place of the goods id, because the office that assigns the ids
// does not exist yet when this table is filled.
void tst_transin::addRefusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no goods shown") << ""
                                    << ""
                                    << ""
                                    << "请选择货品！"
                                    << "GoodsKey" << QStringList();
    QTest::newRow("quantity 0") << "A1"
                                << "0"
                                << ""
                                << "请输入数量！"
                                << "GoodsCount" << QStringList();
    // Only a quantity of 0 counts as missing. With -2 the amount follows the sign, -2 at 1.50
    // being -3.00, and the entry is cleared as after any addition.
    QTest::newRow("negative quantity accepted")
        << "A1"
        << "-2"
        << ""
        << ""
        << "GoodsKey" << QStringList{QStringLiteral("%1 -2.00 1.50 -3.00")};
    // An amount beyond its field shows as stars and gives no line, rather than a wrong figure, and says why.
    QTest::newRow("amount beyond its field") << "A1"
                                             << "999999999999"
                                             << "9999999999"
                                             << "金额超出范围，请减少数量或单价！"
                                             << "Count" << QStringList();
}

// Clicks the button, where plusAddsFromAnywhere uses the key. Empty columns mean that the box
// keeps what the screen proposed, so the row for quantity 0 still has its reference price.
void tst_transin::addRefusals()
{
    QFETCH(QString, key);
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, lines);
    ScriptedPresenter messages;
    if (!key.isEmpty())
        bringUp(m_w, key);
    if (!quantity.isEmpty())
        type(m_w->GoodsCount, quantity);
    if (!unitPrice.isEmpty())
        type(m_w->GoodsPrice, unitPrice);
    QTest::mouseClick(m_w->Add, Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(messages.shown.size(), 0);
    } else {
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.shown.last().title, QStringLiteral("提示"));
        QCOMPARE(messages.shown.last().icon, Msg::Icon::Information);
    }
    // The focus has to land on the box the operator must correct, or on the item number when the
    // line was accepted.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    for (QString& line : lines)
        line = line.arg(m_office->a1);
    // The qualification is needed because the local variable lines hides the fixture's function of
    // the same name.
    QCOMPARE(DocumentFixture::lines(m_w), lines);
    if (focus == QStringLiteral("Count"))
        QVERIFY(m_w->Count->text().startsWith(QStringLiteral("****")));
}

// Yes gives 2 + 5 = 7 at the new price 4, so 28; the typed 25 belonged to the 5 alone and is
// dropped. No takes over 5, 4 and 25 as entered, and Cancel keeps 2 at 3.
void tst_transin::merge_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("cleared");
    // First 2 at 3 (amount 6), then 5 at 4 with the amount typed as 25.
    QTest::newRow("Yes adds the quantities at the new price") << int(Msg::Yes) << "7.00 4.00 28.00" << true;
    QTest::newRow("No replaces quantity, price and amount") << int(Msg::No) << "5.00 4.00 25.00" << true;
    QTest::newRow("Cancel leaves the list") << int(Msg::Cancel) << "2.00 3.00 6.00" << false;
}

void tst_transin::merge()
{
    QFETCH(int, answer);
    QFETCH(QString, line);
    QFETCH(bool, cleared);
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("2"));
    // A second line follows the one to be merged, so the comparison below also shows that the
    // merged line keeps its place and the other one is untouched.
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("1"));
    bringUp(m_w, QStringLiteral("A10"));
    type(m_w->GoodsCount, QStringLiteral("5"));
    type(m_w->GoodsPrice, QStringLiteral("4"));
    type(m_w->Count, QStringLiteral("25"));
    // Queued before the key press because the question is asked, and has to be answered, while
    // that key press is being handled.
    messages.answer(answer);
    pressPlus();

    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.lastText(),
             QStringLiteral("列表中已经存在此货品，你确定累加吗？\n\n点击“是”，累计数量\n"
                            "点击“否”，使用新的数量替换\n点击“取消”，不执行此添加操作"));
    QCOMPARE(messages.shown.last().title, QStringLiteral("提示"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Question);
    QCOMPARE(messages.shown.last().buttons, Msg::Yes | Msg::No | Msg::Cancel);
    QCOMPARE(lines(m_w), (QStringList{QStringLiteral("%1 ").arg(m_office->a10) + line,
                                      QStringLiteral("%1 1.00 1.50 1.50").arg(m_office->a1)}));
    // After Cancel the goods and the typed figures remain in the entry, so the operator can change
    // them and try again.
    QCOMPARE(m_w->currentGoods(), cleared ? 0 : m_office->a10);
    // The amount reads 25 and not 25.00 because the text is still as it was typed; a computed
    // amount shows two decimals.
    QCOMPARE(m_w->Count->text(), cleared ? QStringLiteral("0.00") : QStringLiteral("25"));
    // The footer has to agree with the list in each case: the merged line plus the single paper
    // clip, so 8 after Yes, 6 after No and 3 after Cancel.
    const Currency quantities = m_w->lines()->currency(QStringLiteral("数量"), 0) + Currency::fromInt(1);
    QCOMPARE(m_w->Xpgrid1->totalText(3), quantities.toString(0));
}

void tst_transin::deletingLowersTotals()
{
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("2"));
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("4"));
    // 2 staplers at 3.00 and 4 paper clips at 1.50 come to 6.00 each, hence quantity 6 and amount
    // 12.00.
    QCOMPARE(m_w->Xpgrid1->totalText(3), QStringLiteral("6"));
    QCOMPARE(m_w->Xpgrid1->totalText(5), QStringLiteral("12.00"));
    // The operator moves to the first line and presses Alt+D; No keeps it.
    m_w->Xpgrid1->setFocus();
    press(Qt::Key_Home, Qt::ControlModifier);
    // Deleting acts on the current line, so the test makes sure of it before pressing the key.
    QCOMPARE(m_w->lines()->current(), 0);
    messages.answer(Msg::No);
    accessKey(Qt::Key_D);
    QCOMPARE(messages.lastText(), QStringLiteral("确定要删除此行吗？"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Question);
    QCOMPARE(m_w->lines()->count(), 2);
    messages.answer(Msg::Yes);
    accessKey(Qt::Key_D);
    QCOMPARE(lines(m_w), QStringList{QStringLiteral("%1 4.00 1.50 6.00").arg(m_office->a1)});
    QCOMPARE(m_w->Xpgrid1->totalText(3), QStringLiteral("4"));
    QCOMPARE(m_w->Xpgrid1->totalText(5), QStringLiteral("6.00"));
    // No move is needed in between: the line that remained is now the current one.
    messages.answer(Msg::Yes);
    accessKey(Qt::Key_D);
    QCOMPARE(m_w->lines()->count(), 0);
    QCOMPARE(m_w->Xpgrid1->totalText(3), QStringLiteral("0"));
    // Nothing left to delete: no question.
    const qsizetype asked = messages.shown.size();
    accessKey(Qt::Key_D);
    QCOMPARE(messages.shown.size(), asked);
}

// Each row leaves out one requirement and meets the other two, so the message that appears belongs
// to that requirement.
void tst_transin::saveChecks_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("number blank") << false << true << true << "请输入单号！"
                                  << "TransCode";
    QTest::newRow("no supplier") << true << false << true << "请选择供货单位！"
                                 << "CustId";
    // Back to where lines begin, not to 保存.
    QTest::newRow("a header without lines") << true << true << false << "不能保存没有数据的单据！"
                                            << "GoodsKey";
}

void tst_transin::saveChecks()
{
    QFETCH(bool, number);
    QFETCH(bool, supplier);
    QFETCH(bool, withLines);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ScriptedPresenter messages;
    if (withLines)
        addLine(m_w, QStringLiteral("A1"), QStringLiteral("2"));
    // A number of nothing but blanks counts as missing.
    if (!number)
        type(m_w->TransCode, QStringLiteral("   "));
    if (supplier)
        QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
    const int documents = storedCount(QStringLiteral("Trans"));
    // Starting from the save button shows that the refusal itself moves the focus to the box in
    // the table.
    m_w->Save1->setFocus();
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Error);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused save must leave no trace: no document is stored, the screen stays editable and the
    // lines remain.
    QCOMPARE(storedCount(QStringLiteral("Trans")), documents);
    QVERIFY(!m_w->isLocked());
    QCOMPARE(lines(m_w).size(), withLines ? 1 : 0);
}

void tst_transin::savesWhatTheListShowsAndLocks()
{
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("5"), QStringLiteral("3"));
    // Typed amount: the cost is computed with it.
    bringUp(m_w, QStringLiteral("A1"));
    type(m_w->GoodsCount, QStringLiteral("10"));
    type(m_w->GoodsPrice, QStringLiteral("9"));
    type(m_w->Count, QStringLiteral("100"));
    pressPlus();
    addLine(m_w, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("1.25"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("晨光批发部")));
    m_w->TransDate->setDate(Today.addDays(-2));
    type(m_w->TransMemo, QStringLiteral("  月初补货 "));
    // Taken before saving, so that the stored lines can be compared with what the operator saw at
    // that moment.
    const QStringList shown = lines(m_w);

    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功！")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("恭喜"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Information);
    // The remark is stored without the blanks around it and the date is the chosen one, not
    // today's. Other tests rely on the order of these fields: index 3 is the number, index 5 the
    // remark.
    QCOMPARE(storedHeader(), (QStringList{"-2", QString::number(m_office->otherSupplier), "0",
                                          "RK20240314001", "2024-03-12", QStringLiteral("月初补货")}));
    QCOMPARE(storedLines(), shown);
    QVERIFY(stockEqualsLines());
    // Stock 10 at cost 2 and 5 at 3: (20 + 15) / 15; stock 4 at 1 and 10 for 100: (4 + 100) / 14.
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->a10), money("2.3333"));
    // The typed amount of 100 goes into the average: 104 / 14 is 7.4286 to four places. Quantity
    // times price would have given 94 / 14, about 6.7143.
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->a1), money("7.4286"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_office->pen), money("1.25"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->a1), money("14"));

    // Locked: the list to scroll and a new document, nothing else.
    QVERIFY(m_w->isLocked());
    QCOMPARE(enabledControls(m_w), (QStringList{"New", "Printer", "Xpgrid1"}));
    QVERIFY(!m_w->TransDate->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_w->New);
    // The count is remembered because the keys below all do something in an open document; on a
    // locked one none of them may produce a message.
    const qsizetype before = messages.shown.size();
    pressPlus();
    press(Qt::Key_F12);
    press(Qt::Key_F11);
    accessKey(Qt::Key_S);
    QCOMPARE(messages.shown.size(), before);
    QCOMPARE(storedCount(QStringLiteral("Trans")), 4); // three initial stocks and this one
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_transin::newDocumentKeepsHeader()
{
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("C01"), QStringLiteral("2"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
    m_w->TransDate->setDate(Today.addDays(-1));
    type(m_w->TransMemo, QStringLiteral("补货"));
    accessKey(Qt::Key_S);
    QVERIFY(m_w->isLocked());

    accessKey(Qt::Key_N);
    QVERIFY(!m_w->isLocked());
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("RK20240314002"));
    // Supplier, date and remark carry over to the new document, while the number is drawn anew and
    // the list starts empty.
    QCOMPARE(m_w->choiceValue(), m_office->supplier);
    QCOMPARE(m_w->TransDate->date(), Today.addDays(-1));
    QCOMPARE(m_w->TransMemo->text(), QStringLiteral("补货"));
    QCOMPARE(m_w->lines()->count(), 0);
    QCOMPARE(m_w->Xpgrid1->totalText(3), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), m_w->GoodsKey);
    QVERIFY(m_w->Save1->isEnabled() && m_w->Add->isEnabled() && m_w->TransDate->isEnabled());
    QVERIFY(m_w->GoodsName->isEnabled());
    // The second document is saved like the first.
    addLine(m_w, QStringLiteral("C01"), QStringLiteral("3"));
    accessKey(Qt::Key_S);
    QCOMPARE(storedHeader().at(3), QStringLiteral("RK20240314002"));
    // The paper started with 20 in stock; the two documents add 2 and 3.
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->ream), money("25"));
    QVERIFY(stockEqualsLines());
    // A number drawn and never saved stays used.
    accessKey(Qt::Key_N);
    accessKey(Qt::Key_N);
    // The first key press drew 003 and the second 004. The gap is accepted, since numbers are not
    // handed back.
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("RK20240314004"));
}

void tst_transin::failedWriteKeepsTheDocument()
{
    ScriptedPresenter messages;
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("2"));
    addLine(m_w, QStringLiteral("B01"), QStringLiteral("3"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
    // Another program instance deletes a goods of the list meanwhile: the posting cannot refresh it.
    QVERIFY(ListScreenSupport::otherInstanceExecutes(
        QStringLiteral("DELETE FROM Goods WHERE GoodsId = %1").arg(m_office->pen)));
    // The list is kept for comparison, because a failed save must not change what the operator
    // entered.
    const QStringList shown = lines(m_w);
    accessKey(Qt::Key_S);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败！\n单据中的货品已被其他用户删除，请去掉它再保存。")});
    QCOMPARE(storedCount(QStringLiteral("Trans")), 3);
    // The line for A10 could have been posted and would have made 12. That it is still 10 shows
    // that a document is posted as a whole or not at all.
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->a10), money("10"));
    QVERIFY(!m_w->isLocked());
    QCOMPARE(lines(m_w), shown);
    // The number stays with the document and is used when the save is repeated.
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("RK20240314001"));
    // Without the line of the goods that is gone, the save goes through.
    m_w->lines()->setCurrent(1);
    // Deleting asks first, so the answer has to be waiting before the click.
    messages.answer(Msg::Yes);
    QTest::mouseClick(m_w->Delete, Qt::LeftButton);
    accessKey(Qt::Key_S);
    QCOMPARE(messages.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(storedLines(), QStringList{shown.first()});
    QVERIFY(stockEqualsLines());
}

// A number that cannot be drawn is not made up: the box stays empty, the screen says so, and the save draws.
void tst_transin::failedNumberDrawIsNoNumber()
{
    ScriptedPresenter messages;
    const QString before = m_w->TransCode->text();
    QSqlQuery q(app().ODBCConn->db());
    // Set up after init has opened the window, so the first number is already drawn and the
    // refusal hits the later attempts, which insert a Setting row whose id begins with RK.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("nodraw"),
                              QStringLiteral("BEFORE INSERT ON Setting WHEN NEW.SettingId LIKE 'RK%'")));
    accessKey(Qt::Key_N);
    QCOMPARE(m_w->TransCode->text(), QString());
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("未能取得单号！\n")),
             qPrintable(messages.lastText()));
    // The message has to pass on the cause of the failure after its fixed first line.
    QVERIFY(messages.lastText().contains(QStringLiteral("injected")));
    addLine(m_w, QStringLiteral("A10"), QStringLiteral("2"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
    // Still no number: nothing is saved, the document stays.
    messages.shown.clear();
    accessKey(Qt::Key_S);
    QCOMPARE(storedCount(QStringLiteral("Trans")), 3);
    QVERIFY(messages.lastText().startsWith(QStringLiteral("未能取得单号！")));
    QVERIFY(!m_w->isLocked());
    // From here on numbers can be drawn again, and the next save has to obtain one by itself,
    // without a new document being started.
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("nodraw")));
    accessKey(Qt::Key_S);
    QVERIFY(m_w->isLocked());
    // The first ten characters are RK20240314. The counter goes on with 002, so the refused
    // attempts used up no number.
    QCOMPARE(storedHeader().at(3), before.left(10) + QStringLiteral("002"));
}

void tst_transin::boxesHoldTheirFieldWidth()
{
    ScriptedPresenter messages;
    // 16 bytes of number, 250 of remark: a longer text is not taken, so the stored one is the one shown.
    type(m_w->TransCode, QStringLiteral("入库单号一二三四五"));
    // A Chinese character counts as two bytes: nine of them would take 18, so the ninth is dropped
    // and eight fill the 16.
    QCOMPARE(m_w->TransCode->text(), QStringLiteral("入库单号一二三四"));
    // 124 characters of two bytes and two of one byte make exactly 250, so the "c" added below is
    // the first byte too many.
    const QString remark = QString(124, QChar(0x5907)) + QStringLiteral("ab");
    type(m_w->TransMemo, remark + QStringLiteral("c"));
    QCOMPARE(m_w->TransMemo->text(), remark);
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("1"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
    accessKey(Qt::Key_S);
    QCOMPARE(storedHeader().at(3), QStringLiteral("入库单号一二三四"));
    QCOMPARE(storedHeader().at(5), remark);
    QVERIFY(stockEqualsLines());
}

void tst_transin::goodsWithoutCategoryGivesNoLine()
{
    ScriptedPresenter messages;
    // 999 is a category id that no category is meant to have.
    const int orphan = DocumentFixture::addGoods("无类别货品", 999, "X1", "", 0, "0", "2", "2");
    QVERIFY(orphan);
    bringUp(m_w, QStringLiteral("X1"));
    // The look-up does not depend on the category; the goods are shown, and it is the adding that
    // yields no line.
    QCOMPARE(m_w->currentGoods(), orphan);
    type(m_w->GoodsCount, QStringLiteral("3"));
    pressPlus();
    // No line, and the entry stays as typed, so the operator sees that nothing was added.
    QCOMPARE(m_w->lines()->count(), 0);
    QCOMPARE(m_w->currentGoods(), orphan);
    QCOMPARE(m_w->GoodsCount->text(), QStringLiteral("3"));
    QCOMPARE(messages.shown.size(), 0);
}

void tst_transin::pickDialogs()
{
    ScriptedPresenter messages;
    // F12: the goods dialog; the quick filter and Enter pick.
    bool picked = false;
    CustFixture::onModal<selectgoods>(
        [](selectgoods* d) {
            QCOMPARE(QApplication::focusWidget(), d->cFilter);
            keyClicks(d->cFilter, QStringLiteral("复印"));
            QTest::keyClick(d->cFilter, Qt::Key_Return);
        },
        &picked);
    // The focus is placed outside the goods boxes to show that F12 works from elsewhere in the
    // window.
    m_w->TransMemo->setFocus();
    press(Qt::Key_F12);
    QVERIFY(picked);
    QCOMPARE(m_w->currentGoods(), m_office->ream);
    QCOMPARE(m_w->GoodsPrice->text(), QStringLiteral("22.50"));
    // The focus moves to the quantity after the dialog has closed, which can take some turns of
    // the event loop, so the check is repeated until it holds.
    QTRY_COMPARE(QApplication::focusWidget(), m_w->GoodsCount);
    // Typing replaces the proposed 1, as after Enter on an item number: 100, never 1100.
    keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
    QCOMPARE(m_w->GoodsCount->text(), QStringLiteral("100"));

    // Giving up leaves the goods shown.
    CustFixture::onModal<selectgoods>([](selectgoods* d) { QTest::keyClick(d->cFilter, Qt::Key_Escape); },
                                      &picked);
    press(Qt::Key_F12);
    QVERIFY(picked);
    QCOMPARE(m_w->currentGoods(), m_office->ream);

    // F11: suppliers only; a supplier registered after the window opened is chosen too.
    const int late = CustFixture::addPartner(QStringLiteral("新供货商"), m_office->suppliers);
    CustFixture::onModal<selectcust>(
        [this](selectcust* d) {
            QStringList names;
            for (int row = 0; row < d->Xpgrid1->view()->count(); ++row)
                names << d->Xpgrid1->view()->text(QStringLiteral("CustName"), row);
            QCOMPARE(names, (QStringList{QStringLiteral("得力文具店"), QStringLiteral("晨光批发部"),
                                         QStringLiteral("办公室"), QStringLiteral("新供货商")}));
            // The list shows names, so the id confirms which partner the row 办公室 stands for, as in
            // the supplier box at opening.
            QCOMPARE(d->Xpgrid1->view()->integer(QStringLiteral("CustId"), 2), m_office->namesake);
            keyClicks(d->cFilter, QStringLiteral("新"));
            QTest::keyClick(d->cFilter, Qt::Key_O, Qt::AltModifier);
        },
        &picked);
    press(Qt::Key_F11);
    QVERIFY(picked);
    // The box was filled when the window opened and did not hold this supplier then. Picking one
    // has to bring it into the box as well as select it.
    QCOMPARE(m_w->choiceValue(), late);
    QCOMPARE(m_w->Choice->currentText(), QStringLiteral("新供货商"));
    // Giving up keeps the choice.
    CustFixture::onModal<selectcust>([](selectcust* d) { QTest::mouseClick(d->Cancel1, Qt::LeftButton); },
                                     &picked);
    // The button beside the box opens the same dialog as F11.
    QTest::mouseClick(m_w->SelectCust, Qt::LeftButton);
    QVERIFY(picked);
    QCOMPARE(m_w->choiceValue(), late);
    QCOMPARE(messages.shown.size(), 0);
}

// A question is expected in the rows that have lines and are not saved. The last two rows each
// remove one of these conditions.
void tst_transin::closingAsksForUnsavedLines_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<bool>("saved");
    QTest::newRow("close box, lines") << "close" << true << false;
    QTest::newRow("Esc, lines") << "esc" << true << false;
    QTest::newRow("Ctrl+W, lines") << "ctrlw" << true << false;
    QTest::newRow("Esc, no lines") << "esc" << false << false;
    QTest::newRow("Esc, saved") << "esc" << true << true;
}

void tst_transin::closingAsksForUnsavedLines()
{
    QFETCH(QString, how);
    QFETCH(bool, withLines);
    QFETCH(bool, saved);
    ScriptedPresenter messages;
    if (withLines)
        addLine(m_w, QStringLiteral("A1"), QStringLiteral("3"));
    if (saved) {
        QVERIFY(choose(m_w->Choice, QStringLiteral("得力文具店")));
        accessKey(Qt::Key_S);
        QVERIFY(m_w->isLocked());
    }
    // Drops the message of a successful save, so the counts below start from zero.
    messages.shown.clear();
    // Runs the row's way of closing; whatever is neither "close" nor "esc" is sent as Ctrl+W.
    auto closeIt = [&] {
        if (how == QStringLiteral("close"))
            m_w->close();
        else
            press(how == QStringLiteral("esc") ? Qt::Key_Escape : Qt::Key_W,
                  how == QStringLiteral("esc") ? Qt::NoModifier : Qt::ControlModifier);
        QApplication::processEvents();
    };
    const bool asks = withLines && !saved;
    if (asks) {
        // No by default: an Enter out of habit keeps the lines.
        closeIt();
        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(messages.lastText().startsWith(QStringLiteral("列表中的货品尚未保存")));
        QCOMPARE(messages.shown.last().defaultButton, int(Msg::No));
        // Tests the guarded pointer itself: the window must still exist before it may be asked
        // whether it is visible.
        QVERIFY(m_w);
        QVERIFY(m_w->isVisible());
        QCOMPARE(m_w->lines()->count(), 1);
        // Waits for the second attempt below, which is then allowed to close the window.
        messages.answer(Msg::Yes);
    }
    closeIt();
    // The window may be deleted only after control returns to the event loop, so this waits until
    // the pointer has become null.
    QTRY_VERIFY(!m_w);
    QCOMPARE(messages.shown.size(), asks ? 2 : 0);
}

// 保存为PDF proposes the document's number, so that the next document does not overwrite it, in the folder
// the last PDF went to.
void tst_transin::pdfNamedByTheDocument()
{
    ScriptedPresenter messages;
    QTemporaryDir out;
    // Given without an extension on purpose; the file checked further down shows that .pdf is
    // appended.
    const QString first = QDir(out.path()).filePath(QStringLiteral("入库单"));
    addLine(m_w, QStringLiteral("A1"), QStringLiteral("3"));
    // The answers are used in the order they are queued: the first save gets this path, the second
    // is cancelled.
    messages.answerFile(first);
    messages.answerFile(QString()); // the second time it is cancelled
    for (int i = 0; i < 2; ++i) {
        // Registered anew in each pass, ahead of the click that opens the preview. The handler
        // closes the preview itself, since nobody else would end the modal dialog.
        CustFixture::onModal<ReportPreview>([](ReportPreview* preview) {
            preview->savePdf();
            preview->close();
        });
        QTest::mouseClick(m_w->Printer, Qt::LeftButton);
    }
    QCOMPARE(messages.fileRequests.size(), 2);
    // Just the file name is compared here, as no PDF has gone to a folder of this test yet.
    QCOMPARE(QFileInfo(messages.fileRequests.at(0).proposedPath).fileName(), QStringLiteral("RK20240314001.pdf"));
    QVERIFY(QFileInfo::exists(first + QStringLiteral(".pdf")));
    // The folder comes from the first save, but the name is again the document's number and not
    // the 入库单 chosen then.
    QCOMPARE(messages.fileRequests.at(1).proposedPath, QDir(out.path()).filePath(QStringLiteral("RK20240314001.pdf")));
}

// Produces a picture of a filled window instead of comparing values. It replaces the office from
// init with one holding the demo data, and releases the old one first so that the two never exist
// together.
void tst_transin::screenshot()
{
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->startDemo());
    m_w = open<transin>();
    QVERIFY(m_w);
    addLine(m_w, QStringLiteral("A001"), QStringLiteral("50"));
    addLine(m_w, QStringLiteral("B001"), QStringLiteral("100"), QStringLiteral("1.45"));
    addLine(m_w, QStringLiteral("D002"), QStringLiteral("20"));
    QVERIFY(choose(m_w->Choice, QStringLiteral("得力办公用品专营店")));
    type(m_w->TransMemo, QStringLiteral("月初补货"));
    // These goods are left in the entry without being added, so the picture shows a line being
    // typed as well as the three in the list.
    bringUp(m_w, QStringLiteral("C00"));
    type(m_w->GoodsCount, QStringLiteral("6"));
    QVERIFY(ListScreenSupport::screenshot(*m_w, QStringLiteral("transin")));
}

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(tst_transin)
#include "tst_transin.moc"
