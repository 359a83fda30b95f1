/*
 * Drives the goods editor through its own widgets, with real key presses and mouse clicks, and
 * then compares what the operator sees with what the database holds. Before each test init()
 * builds a small stock: two categories and one goods, whose initial-stock document is the first of
 * a fixed day. The numbers expected further down, such as goods 2 or document 002, rest on that
 * start. A ScriptedPresenter stands in for the message boxes, so answers must be queued before the
 * click that raises the question. A second program instance over the same data plays the other
 * operators. Afterwards cleanup() deletes leftover editors first, then the desktop, then the
 * folder.
 */
#include "GoodsFixture.h"
#include "support/RefusedWrite.h"

#include "ui/classlib/amount.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/over.h"
#include "ui/classlib/price.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "core/proc/Clock.h"
#include "ui/screens/goodsedit/goodsedit.h"

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QToolTip>

using namespace GoodsFixture;

namespace {

// The day is part of the document codes (QC20240314001 and so on), of the stored TransDate and of
// the day counter's name, so changing it breaks those expectations.
const QDate Today(2024, 3, 14);

// Replaces the content of a box by keyboard, so that the box's own input limits and change
// handling take part. An empty text leaves the box cleared. To extend what a box already holds,
// call keyIn() directly.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QApplication::processEvents(); // the box selects its content on entry
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    keyIn(box, text);
}

// Chooses a category as the operator does: the keyboard in the closed drop-down list.
void choose(goodsedit* w, const QString& name)
{
    // Home puts the list on its first entry, so the search for the name does not depend on the
    // category selected before.
    w->goodsTypeId->setFocus();
    QTest::keyClick(w->goodsTypeId, Qt::Key_Home);
    // Bounded by the number of entries: a name that is not in the list ends the loop instead of
    // hanging the test, and the caller's next comparison then fails.
    for (int i = 0; i < w->goodsTypeId->count() && w->goodsTypeId->currentText() != name; ++i)
        QTest::keyClick(w->goodsTypeId, Qt::Key_Down);
}

// The six number boxes as displayed, in the order in price, out price, upper limit, lower limit,
// cost, stock. A fresh editor in 文具 gives 0.00|0.00|100|10|0.00|0. Comparing text rather than
// values also checks the number of decimals shown.
QString figures(goodsedit* w)
{
    QStringList s;
    for (NumberBox* b :
         {static_cast<NumberBox*>(w->GoodsInPrice), static_cast<NumberBox*>(w->GoodsOutPrice),
          static_cast<NumberBox*>(w->GoodsUpStorage), static_cast<NumberBox*>(w->GoodsDownStorage),
          static_cast<NumberBox*>(w->GoodsCost), static_cast<NumberBox*>(w->GoodsStorage)})
        s << b->text();
    return s.join(QLatin1Char('|'));
}

// The six text boxes in the order name, pinyin, units, item number, bar code, memo. Six empty
// boxes give five bars, which is what the cleared editor is compared with.
QString texts(goodsedit* w)
{
    QStringList s;
    for (QLineEdit* b : {static_cast<QLineEdit*>(w->GoodsName), static_cast<QLineEdit*>(w->GoodsPinYin),
                         static_cast<QLineEdit*>(w->GoodsUnits), static_cast<QLineEdit*>(w->GoodsKey),
                         static_cast<QLineEdit*>(w->GoodsCode), static_cast<QLineEdit*>(w->GoodsMemo)})
        s << b->text();
    return s.join(QLatin1Char('|'));
}

} // namespace

// The goods editor: adding with the initial-stock document, continuous adding, the category defaults, the
// pinyin, the checks, changing a goods without losing what other instances posted, and a failed save.
class tst_goodsedit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addsWithInitialStock_data();
    void addsWithInitialStock();
    void continuousAdding_data();
    void continuousAdding();
    void categoryDefaults();
    void offersStoredCategoriesOnly();
    void typingFillsPinyinAndCost();
    void checks_data();
    void checks();
    void refusesWhatDoesNotFit();
    void editShowsStoredRowAndTurnsIntoAdd();
    void editKeepsWhatOthersPosted_data();
    void editKeepsWhatOthersPosted();
    void editOfGoodsDeletedMeanwhileDoesNotOpen();
    void failedSaveLeavesNothing();
    void screenshots();

private:
    goodsedit* open(int mode, int id);

    // Declared before the desktop, so that implicit destruction also takes the desktop first, the
    // same order as cleanup().
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ShownDesktop> m_desktop;
    // Ids set anew by init(). The stapler is the first goods in the folder, which is why some SQL
    // below names it as GoodsId 1.
    int m_stationery = 0, m_paper = 0, m_stapler = 0;
};

// A failing QVERIFY here returns at once, and Qt Test then skips the test function but still calls
// cleanup(), so cleanup() has to cope with members that were not yet set.
void tst_goodsedit::init()
{
    // The clock is fixed before any data is written, because adding the stapler already draws a
    // document number of the day.
    Clock::setNow(QDateTime(Today, QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    // The two categories differ in unit and in both limits, so a switch from one to the other
    // shows in each of those boxes.
    m_stationery = addCategory("文具", "支", 100, 10);
    m_paper = addCategory("纸张", "包", 50, 5);
    // Stock 10 at cost 2, item number DS01 and bar code 6901. These are the values that the tests
    // for duplicates, editing and the desktop's stock line count on.
    m_stapler = addGoods("订书机", m_stationery, "DS01", "6901", "常用", 10, "2");
    QVERIFY(m_stapler > 0);
    m_desktop = std::make_unique<ShownDesktop>();
}

void tst_goodsedit::cleanup()
{
    // A test that fails half-way returns without closing its editor. The list from
    // topLevelWidgets() is a copy, so deleting windows while walking it does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<goodsedit*>(w))
            delete w;
    m_desktop.reset();
    m_folder.reset();
    Clock::setNow({});
}

// The id means a category in add mode, with 0 for none, and a goods in edit mode. The result is
// null when the editor does not open, so callers check it before use; they keep it in a QPointer,
// which turns null if the window is deleted.
goodsedit* tst_goodsedit::open(int mode, int id)
{
    return ListScreenSupport::started(new goodsedit(mode, id));
}

// An empty total stands for "no document expected". Otherwise it is stock × cost, with the sign
// kept: -4 × 2.5 = -10.
void tst_goodsedit::addsWithInitialStock_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("total");
    QTest::newRow("no stock: no document") << "0"
                                           << "2"
                                           << "";
    QTest::newRow("stock 5 at 2") << "5"
                                  << "2"
                                  << "10";
    QTest::newRow("stock 3 at 1.25") << "3"
                                     << "1.25"
                                     << "3.75";
    QTest::newRow("negative stock") << "-4"
                                    << "2.5"
                                    << "-10";
}

// Follows one save through all the places it reaches: the message, the goods row, the document
// header with its line, the shared tables and the desktop.
void tst_goodsedit::addsWithInitialStock()
{
    QFETCH(QString, stock);
    QFETCH(QString, cost);
    QFETCH(QString, total);
    // Created before the editor opens, so that it also catches a message raised while opening.
    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_paper);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("添加货品"));
    QVERIFY(w->GoodsStorage->isEnabled());
    type(w->GoodsName, QStringLiteral("复印纸"));
    type(w->GoodsStorage, stock);
    type(w->GoodsCost, cost);
    QTest::mouseClick(w->Over, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("添加成功！")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("提示"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Information);
    // Without continuous adding the save closes the editor. The object itself must still exist
    // here, since the QPointer is dereferenced.
    QVERIFY(!w->isVisible());

    const int id = stored(QStringLiteral("SELECT GoodsId FROM Goods WHERE GoodsName = '复印纸'")).toInt();
    // The stapler holds id 1, so the first goods added by a test gets 2.
    QCOMPARE(id, 2);
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), id), *Currency::parse(stock));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), id), *Currency::parse(cost));
    // The editor was opened on 纸张 and the list was not touched, so the category passed to the
    // constructor must be the one saved.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeId FROM Goods WHERE GoodsId = ?"), {id}).toInt(),
             m_paper);
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(QStringLiteral(
        "SELECT t.TransTypeId, t.CustId, t.UserId, t.TransCode, t.TransDate, t.TransMemo, "
        "l.ListCount, l.ListPrice, l.ListTotal FROM Trans t JOIN List l ON l.TransId = t.TransId "
        "WHERE l.GoodsId = ?"));
    q.addBindValue(id);
    QVERIFY(q.exec());
    // The join finds nothing for a goods without a document. The count of headers is tested as
    // well, because a header saved without its line would not show up in the join.
    if (total.isEmpty()) {
        QVERIFY(!q.next());
        QCOMPARE(storedCount(QStringLiteral("Trans")), 1); // the fixture's goods only
    } else {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), AppState::_TransInitialize);
        QCOMPARE(q.value(1).toInt(), -1);
        QCOMPARE(q.value(2).toInt(), 0);
        // The fixture's goods took 001 of the day.
        QCOMPARE(q.value(3).toString(), QStringLiteral("QC20240314002"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("2024-03-14"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("系统-初始库存"));
        // Quantities and amounts are stored as whole ticks, 10000 to the unit: the row "3 at 1.25"
        // holds 30000, 12500 and a total of 37500.
        QCOMPARE(Currency::fromTicks(q.value(6).toLongLong()), *Currency::parse(stock));
        QCOMPARE(Currency::fromTicks(q.value(7).toLongLong()), *Currency::parse(cost));
        QCOMPARE(Currency::fromTicks(q.value(8).toLongLong()), *Currency::parse(total));
        // A second row would mean that the initial stock was posted twice.
        QVERIFY(!q.next());
    }
    QVERIFY(stockEqualsLines());
    // Rows left marked as changed in the shared tables would be written along with a later,
    // unrelated save.
    QVERIFY(!app().Trans->hasChanges() && !app().List->hasChanges());
    // The desktop follows the save: the stock on hand and today's inbound include the new goods.
    const QString expected =
        QStringLiteral("总库存货品：") + (Currency::fromInt(10) + *Currency::parse(stock)).toString(0);
    // Waits for the text, because the desktop need not have been updated by the time the click
    // returns. With the stapler's 10, a new stock of 5 must show as 15 and one of -4 as 6.
    QTRY_VERIFY2(m_desktop->desktop->StorageTips()->text().startsWith(expected),
                 qPrintable(m_desktop->desktop->StorageTips()->text()));
}

void tst_goodsedit::continuousAdding_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("cleared after saving") << false;
    QTest::newRow("kept after saving") << true;
}

// Both variants enter the same goods and then part: the editor is either emptied for the next
// goods or keeps its content, which must be savable again under another name.
void tst_goodsedit::continuousAdding()
{
    QFETCH(bool, keep);
    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_stationery);
    QVERIFY(w);
    // Clearing is a choice within continuous adding, so its box stays disabled until AfterRelease
    // is ticked.
    QVERIFY(!w->AfterClear->isEnabled());
    QTest::mouseClick(w->AfterRelease, Qt::LeftButton);
    QVERIFY(w->AfterClear->isEnabled());
    // Clearing is what happens if AfterClear is left alone; one click on it switches to keeping
    // the content.
    if (keep)
        QTest::mouseClick(w->AfterClear, Qt::LeftButton);
    type(w->GoodsName, QStringLiteral("回形针"));
    type(w->GoodsKey, QStringLiteral("HX"));
    type(w->GoodsCode, QStringLiteral("6905"));
    type(w->GoodsMemo, QStringLiteral("盒装"));
    type(w->GoodsInPrice, QStringLiteral("1.5"));
    type(w->GoodsOutPrice, QStringLiteral("2"));
    // Differs from the category's 100, so the cleared editor shows whether the typed limit or the
    // category default survives.
    type(w->GoodsUpStorage, QStringLiteral("80"));
    type(w->GoodsStorage, QStringLiteral("6"));
    // Taken after typing and before saving. The figures read 1.50|2.00|80|10|1.50|6 here, since
    // the cost follows the in price in add mode.
    const QString textsBefore = texts(w), figuresBefore = figures(w);
    QTest::mouseClick(w->Over, Qt::LeftButton);

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("添加成功！")});
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("添加货品"));
    // The next goods can be typed at once, without reaching for the mouse.
    QCOMPARE(QApplication::focusWidget(), w->GoodsName);
    QCOMPARE(w->categoryId(), m_stationery);
    if (keep) {
        QCOMPARE(texts(w), textsBefore);
        QCOMPARE(figures(w), figuresBefore);
        // Saving the same again is a duplicate name; under another name it is a second goods with its own
        // initial-stock document.
        QTest::mouseClick(w->Over, Qt::LeftButton);
        QCOMPARE(messages.lastText(), QStringLiteral("货品“回形针”重复！"));
        type(w->GoodsName, QStringLiteral("大回形针"));
        // The kept item number is the first one's: saved so only when the operator says so.
        messages.answer(Msg::Yes);
        QTest::mouseClick(w->Over, Qt::LeftButton);
        // The last two messages are the question and then the success, so the question is the one
        // before the last.
        QVERIFY(messages.texts().at(messages.texts().size() - 2).startsWith(QStringLiteral("编号“HX”")));
        QCOMPARE(messages.lastText(), QStringLiteral("添加成功！"));
        QCOMPARE(stored(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsName = '大回形针'"))
                     .toLongLong(),
                 Currency::fromInt(6).ticks());
        // The stapler took 001 and the first paper clips 002. The refused duplicate in between
        // must not have used up a number, or this would be 004.
        QCOMPARE(stored(QStringLiteral("SELECT max(TransCode) FROM Trans")).toString(),
                 QStringLiteral("QC20240314003"));
    } else {
        // The unit is emptied too, although the category it came from stays selected.
        QCOMPARE(texts(w), QStringLiteral("|||||"));
        // The category and the two limits stay; the prices, the cost and the stock return to 0.
        QCOMPARE(figures(w), QStringLiteral("0.00|0.00|80|10|0.00|0"));
    }
    QCOMPARE(stored(QStringLiteral("SELECT GoodsMemo FROM Goods WHERE GoodsName = '回形针'")).toString(),
             QStringLiteral("盒装"));
    QVERIFY(stockEqualsLines());
}

// Covers the three starting points in turn: a category given, none given, and an existing goods.
// The editor is deleted between them, so one editor exists at a time.
void tst_goodsedit::categoryDefaults()
{
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_stationery);
    QVERIFY(w);
    QCOMPARE(w->goodsTypeId->currentText(), QStringLiteral("文具"));
    QCOMPARE(w->GoodsUnits->text(), QStringLiteral("支"));
    QCOMPARE(figures(w), QStringLiteral("0.00|0.00|100|10|0.00|0"));
    // Typed by hand first, to show that choosing another category overwrites the operator's own
    // unit as well.
    type(w->GoodsUnits, QStringLiteral("盒"));
    choose(w, QStringLiteral("纸张"));
    QCOMPARE(w->categoryId(), m_paper);
    QCOMPARE(w->GoodsUnits->text(), QStringLiteral("包"));
    QCOMPARE(figures(w), QStringLiteral("0.00|0.00|50|5|0.00|0"));
    delete w;

    // The root of the tree: no category, an empty unit and no limits.
    w = open(goodsedit::AddMode, 0);
    QVERIFY(w);
    QCOMPARE(w->goodsTypeId->currentIndex(), -1);
    QCOMPARE(w->GoodsUnits->text(), QString());
    QCOMPARE(figures(w), QStringLiteral("0.00|0.00|0|0|0.00|0"));
    delete w;

    // Changing a goods: another category replaces its unit and limits as well.
    w = open(goodsedit::EditMode, m_stapler);
    QVERIFY(w);
    // The stapler's cost 2.00 and stock 10 must stay as they are; only unit and limits come from
    // the category.
    choose(w, QStringLiteral("纸张"));
    QCOMPARE(w->GoodsUnits->text(), QStringLiteral("包"));
    QCOMPARE(figures(w), QStringLiteral("0.00|0.00|50|5|2.00|10"));
}

// The categories window edits the shared cursor: what it has typed and not saved is not the editor's to
// offer.
void tst_goodsedit::offersStoredCategoriesOnly()
{
    // A reference to the shared cursor itself. Two kinds of unsaved change are made in it: a new
    // row, which append() makes current, and another unit in the existing row of 纸张, addressed by
    // its row number.
    ca& types = *app().GoodsType;
    types.append();
    types.setInteger(QStringLiteral("GoodsTypeId"), 99);
    types.setText(QStringLiteral("GoodsTypeName"), QStringLiteral("未保存"));
    types.setText(QStringLiteral("GoodsTypeUnits"), QStringLiteral("本"),
                  types.find(QStringLiteral("GoodsTypeId"), m_paper));
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_paper);
    QVERIFY(w);
    QStringList names;
    for (int i = 0; i < w->goodsTypeId->count(); ++i)
        names << w->goodsTypeId->itemText(i);
    // The unsaved 未保存 must be absent, and the unit below must be the stored 包 and not the typed 本.
    QCOMPARE(names, (QStringList{QStringLiteral("文具"), QStringLiteral("纸张")}));
    QCOMPARE(w->GoodsUnits->text(), QStringLiteral("包"));
    // Takes both changes back, so that the cursor is unchanged again when the test ends.
    types.discard();
}

// Two boxes are filled from others: the pinyin from the name, and the cost from the in price. Each
// may be overtyped, and the tests show how long that lasts.
void tst_goodsedit::typingFillsPinyinAndCost()
{
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_stationery);
    QVERIFY(w);
    // The leading blank does not count, otherwise the pinyin would begin with a blank too.
    type(w->GoodsName, QStringLiteral(" 办公"));
    QCOMPARE(w->GoodsPinYin->text(), QStringLiteral("BG"));
    // Adds to the name instead of replacing it. The blank at the end is ignored for now but
    // becomes an inner one further down.
    keyIn(w->GoodsName, QStringLiteral("用品 "));
    QCOMPARE(w->GoodsPinYin->text(), QStringLiteral("BGYP"));
    type(w->GoodsPinYin, QStringLiteral("bgyp1"));
    QCOMPARE(w->GoodsPinYin->text(), QStringLiteral("bgyp1"));
    // The name is now " 办公用品 A4纸". The pinyin is built again from the whole name, which replaces
    // the typed bgyp1, and the inner blank is kept: BGYP A4Z.
    keyIn(w->GoodsName, QStringLiteral("A4纸"));
    QCOMPARE(w->GoodsPinYin->text(), QStringLiteral("BGYP A4Z"));

    type(w->GoodsInPrice, QStringLiteral("3.5"));
    QCOMPARE(w->GoodsCost->value(), money("3.5"));
    // The cost can still be lowered by hand after the in price has filled it.
    type(w->GoodsCost, QStringLiteral("3"));
    QCOMPARE(w->GoodsCost->value(), money("3"));
    delete w;

    // Changing a goods leaves its cost alone.
    w = open(goodsedit::EditMode, m_stapler);
    QVERIFY(w);
    type(w->GoodsInPrice, QStringLiteral("7"));
    QCOMPARE(w->GoodsCost->value(), money("2"));
}

// One row per outcome of pressing 完成. The list of messages decides what checks() expects: if the
// last one is the success text, a goods must have been added and the window closed. An empty focus
// means that the focus is not tested.
void tst_goodsedit::checks_data()
{
    const QString repeated = QStringLiteral("编号“DS01”已经用于货品“订书机”，按编号查找时只能找到其中一个。\n\n仍然保存吗？");
    const QString added = QStringLiteral("添加成功！");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("category");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("answer"); // to the question about a repeated item number; 0: the default
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank name") << "   " << true << true << "" << 0 << QStringList{"请输入品名规格！"}
                                << "GoodsName";
    QTest::newRow("no category") << "胶水" << false << true << "" << 0 << QStringList{"请选择货品类别！"}
                                 << "goodsTypeId";
    QTest::newRow("same name with blanks around") << " 订书机 " << true << true << "" << 0
                                                  << QStringList{"货品“订书机”重复！"} << "GoodsName";
    QTest::newRow("same name allowed when unticked") << "订书机" << true << false << "" << 0
                                                     << QStringList{added} << "";
    QTest::newRow("letter case differs") << "订书机A" << true << true << "" << 0 << QStringList{added} << "";
    // Item numbers may repeat, but only when the operator says so; the bar code is never tested.
    QTest::newRow("repeated item number, No by default") << "胶水" << true << true << " DS01 " << 0
                                                         << QStringList{repeated} << "GoodsKey";
    QTest::newRow("repeated item number, Yes") << "胶水" << true << true << "DS01" << int(Msg::Yes)
                                               << QStringList{repeated, added} << "";
    // DS011 merely begins with the used DS01, so a comparison by prefix would ask here by mistake.
    QTest::newRow("item number of its own") << "胶水" << true << true << "DS011" << 0 << QStringList{added}
                                            << "";
}

void tst_goodsedit::checks()
{
    QFETCH(QString, name);
    QFETCH(bool, category);
    QFETCH(bool, unique);
    QFETCH(QString, key);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    // Gives the row "letter case differs" its counterpart: 订书机A is saved although 订书机a exists, so
    // names are compared with regard to case.
    QVERIFY(addGoods("订书机a", m_stationery) > 0);
    // Counted after the extra goods was added, so the difference below belongs to the editor
    // alone.
    const int before = storedCount(QStringLiteral("Goods"));
    ScriptedPresenter shown;
    if (answer)
        shown.answer(answer);
    QPointer<goodsedit> w = open(goodsedit::AddMode, category ? m_stationery : 0);
    QVERIFY(w);
    QVERIFY(w->check->isChecked());
    if (!unique)
        QTest::mouseClick(w->check, Qt::LeftButton);
    type(w->GoodsName, name);
    type(w->GoodsKey, key);
    // The stapler's own bar code in all rows, so each row that saves also proves that a repeated
    // one raises no message.
    type(w->GoodsCode, QStringLiteral("6901"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(shown.shown.first().title, QStringLiteral("提示"));
    // The question about the item number is recognised by its opening word. It has the question
    // icon and No as its default, where the plain messages have the information icon.
    const bool asked = messages.first().startsWith(QStringLiteral("编号"));
    QCOMPARE(shown.shown.first().icon, asked ? Msg::Icon::Question : Msg::Icon::Information);
    if (asked)
        QCOMPARE(shown.shown.first().defaultButton, int(Msg::No));
    const bool saved = messages.last() == QStringLiteral("添加成功！");
    QCOMPARE(storedCount(QStringLiteral("Goods")), before + (saved ? 1 : 0));
    QCOMPARE(w->isVisible(), !saved);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

// Nothing is cut or wrapped when it is saved: the name box takes no more than its field's 50 GBK bytes while
// typing and says so; an initial stock whose total does not fit is refused with its reason.
void tst_goodsedit::refusesWhatDoesNotFit()
{
    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_stationery);
    QVERIFY(w);
    // Thirty characters are 60 bytes. The box stops at 50, which is 25 characters: eight times 订书机
    // and one more.
    type(w->GoodsName, QStringLiteral("订书机").repeated(10));
    QCOMPARE(w->GoodsName->text(), QStringLiteral("订书机").repeated(8) + QStringLiteral("订"));
    QCOMPARE(QToolTip::text(), QStringLiteral("最多可输入50个字节（一个汉字占两个字节）！"));
    type(w->GoodsName, QStringLiteral("碎纸机"));
    // Each figure fits by itself, but their product is 10^15, or 10^19 ticks, and a signed 64-bit
    // number ends near 9.2 × 10^18.
    type(w->GoodsStorage, QStringLiteral("100000000"));
    type(w->GoodsCost, QStringLiteral("10000000"));
    const int before = storedCount(QStringLiteral("Goods"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("初始库存金额（初始库存×成本价）超出了可以保存的范围！")});
    QCOMPARE(QApplication::focusWidget(), w->GoodsStorage);
    QCOMPARE(storedCount(QStringLiteral("Goods")), before);
    QCOMPARE(storedCount(QStringLiteral("Trans")), 1); // the stapler's initial stock only
}

// Edits a goods with continuous adding on and content kept: the first save changes the goods, and
// the same window then adds a new one.
void tst_goodsedit::editShowsStoredRowAndTurnsIntoAdd()
{
    // Another instance renames the goods: the editor shows the stored row, not the cached one.
    auto other = secondInstance();
    QSqlQuery q(other->ODBCConn->db());
    QVERIFY(q.exec(
        QStringLiteral("UPDATE Goods SET GoodsName = '长臂订书机', GoodsMemo = '改过' WHERE GoodsId = 1")));
    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::EditMode, m_stapler);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("修改货品"));
    // The pinyin is still DSH because the SQL above changed the name and the memo alone. It must
    // not be worked out again on opening. The unit is empty, as the stapler was added without one.
    QCOMPARE(texts(w), QStringLiteral("长臂订书机|DSH||DS01|6901|改过"));
    QCOMPARE(w->goodsTypeId->currentText(), QStringLiteral("文具"));
    QCOMPARE(w->GoodsStorage->text(), QStringLiteral("10"));
    // In edit mode the stock is for viewing; it changes through documents, not by typing over it.
    QVERIFY(!w->GoodsStorage->isEnabled());

    QTest::mouseClick(w->AfterRelease, Qt::LeftButton);
    QTest::mouseClick(w->AfterClear, Qt::LeftButton);
    type(w->GoodsUnits, QStringLiteral("个"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("添加成功！")});
    QCOMPARE(stored(QStringLiteral("SELECT GoodsUnits FROM Goods WHERE GoodsId = 1")).toString(),
             QStringLiteral("个"));
    // The change must go to the existing row and not create a second one.
    QCOMPARE(storedCount(QStringLiteral("Goods")), 1);

    // Now in add mode: the next 完成 adds a goods, with the kept stock as its initial stock.
    QCOMPARE(w->windowTitle(), QStringLiteral("添加货品"));
    // Id 0 marks the editor as adding. If it still held 1, the next save would overwrite the
    // stapler.
    QCOMPARE(w->goodsId(), 0);
    QVERIFY(w->GoodsStorage->isEnabled());
    type(w->GoodsName, QStringLiteral("迷你订书机"));
    messages.answer(Msg::Yes); // to the kept item number, which the first goods has
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.lastText(), QStringLiteral("添加成功！"));
    QCOMPARE(storedCount(QStringLiteral("Goods")), 2);
    QCOMPARE(
        stored(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsName = '迷你订书机'")).toLongLong(),
        Currency::fromInt(10).ticks());
    QVERIFY(stockEqualsLines());
}

void tst_goodsedit::editKeepsWhatOthersPosted_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("expectedCost");
    QTest::newRow("cost left as shown") << ""
                                        << "2.3333";
    QTest::newRow("cost typed") << "4"
                                << "4";
}

// The editor holds figures from when it was opened. Saving must write what the operator changed
// and leave alone what a posting moved meanwhile.
void tst_goodsedit::editKeepsWhatOthersPosted()
{
    QFETCH(QString, cost);
    QFETCH(QString, expectedCost);
    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::EditMode, m_stapler);
    QVERIFY(w);
    // Makes sure the editor was loaded before the other posting, otherwise the test would prove
    // nothing.
    QCOMPARE(w->GoodsStorage->text(), QStringLiteral("10"));

    // Meanwhile another instance takes in 5 at 3: stock 15, cost (2 × 10 + 15) / 15.
    auto other = secondInstance();
    QVERIFY(postStockIn(*other, m_stapler, 5, "3"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_stapler), money("2.3333"));

    type(w->GoodsMemo, QStringLiteral("换了新款"));
    // In the first row the cost box is not touched at all, so its displayed 2.00 is out of date
    // and must not be written back.
    if (!cost.isEmpty())
        type(w->GoodsCost, cost);
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.lastText(), QStringLiteral("添加成功！"));
    // 15 and not the 10 still on display, even when the cost was typed over.
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_stapler), Currency::fromInt(15));
    QCOMPARE(storedFigure(QStringLiteral("GoodsCost"), m_stapler),
             money(expectedCost.toLatin1().constData()));
    QCOMPARE(stored(QStringLiteral("SELECT GoodsMemo FROM Goods WHERE GoodsId = ?"), {m_stapler}).toString(),
             QStringLiteral("换了新款"));
    QVERIFY(stockEqualsLines());
}

void tst_goodsedit::editOfGoodsDeletedMeanwhileDoesNotOpen()
{
    auto other = secondInstance();
    QSqlQuery q(other->ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral("DELETE FROM Goods WHERE GoodsId = 1")));
    ScriptedPresenter messages;
    // Null because the goods is gone from the database, although this instance loaded it earlier.
    QVERIFY(!open(goodsedit::EditMode, m_stapler));
    QVERIFY(messages.shown.isEmpty());
    // The attempt to open must also have dropped the stale row from the shared table.
    QCOMPARE(app().Goods->find(QStringLiteral("GoodsId"), m_stapler), -1);
}

void tst_goodsedit::failedSaveLeavesNothing()
{
    // The line is the last thing written: its failure must take the goods and the header back with it.
    QSqlQuery q(app().ODBCConn->db());
    // The text "full" is raised by the database on the insert and comes back in the error message
    // below.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON List"),
                              QStringLiteral("full")));
    // The numbers for goods, documents, lines and the day's codes. They are read before and after,
    // since a rollback must return the drawn numbers as well as the rows.
    const QStringList counters = {QStringLiteral("Goods"), QStringLiteral("trans"), QStringLiteral("list"),
                                  QStringLiteral("QC20240314")};
    QStringList before;
    for (const QString& c : counters)
        before << ReadValue(c, QStringLiteral("0"));
    const int goodsRows = app().Goods->count();

    ScriptedPresenter messages;
    QPointer<goodsedit> w = open(goodsedit::AddMode, m_paper);
    QVERIFY(w);
    type(w->GoodsName, QStringLiteral("复印纸"));
    type(w->GoodsStorage, QStringLiteral("5"));
    type(w->GoodsCost, QStringLiteral("2"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败！\nfull")});
    QCOMPARE(messages.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Error);
    // The editor stays open with its entries, so the operator can try again without typing them a
    // second time.
    QVERIFY(w->isVisible());
    QCOMPARE(w->GoodsName->text(), QStringLiteral("复印纸"));
    QCOMPARE(w->GoodsStorage->text(), QStringLiteral("5"));
    QCOMPARE(storedCount(QStringLiteral("Goods")), 1);
    QCOMPARE(storedCount(QStringLiteral("Trans")), 1);
    QCOMPARE(storedCount(QStringLiteral("List")), 1);
    QStringList after;
    for (const QString& c : counters)
        after << ReadValue(c, QStringLiteral("0"));
    QCOMPARE(after, before);
    // The shared tables have to be taken back separately from the database: a row left there would
    // show a goods that does not exist.
    QCOMPARE(app().Goods->count(), goodsRows);
    QVERIFY(!app().Goods->hasChanges() && !app().Trans->hasChanges() && !app().List->hasChanges());

    // Once the fault is gone the same save goes through with the numbers the failed one had drawn.
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("refuse")));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.lastText(), QStringLiteral("添加成功！"));
    // Goods 2, document 2 and code 002 are the numbers the failed attempt had used.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsId FROM Goods WHERE GoodsName = '复印纸'")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("SELECT TransCode FROM Trans WHERE TransId = 2")).toString(),
             QStringLiteral("QC20240314002"));
    QVERIFY(stockEqualsLines());
}

void tst_goodsedit::screenshots()
{
    TestFolder demo(TestFolder::Content::Demo);
    // The small fixture is released before the demonstration data is opened. cleanup() resets both
    // pointers again, which does nothing when they are empty.
    m_desktop.reset();
    m_folder.reset();
    QVERIFY(demo.open());
    ShownDesktop desktop;
    QPointer<goodsedit> w =
        open(goodsedit::AddMode, app().GoodsType->integer(QStringLiteral("GoodsTypeId"), 0));
    QVERIFY(w);
    type(w->GoodsName, QStringLiteral("中性笔0.5mm黑色"));
    type(w->GoodsKey, QStringLiteral("BZ-05"));
    type(w->GoodsCode, QStringLiteral("6921734900012"));
    type(w->GoodsInPrice, QStringLiteral("1.8"));
    type(w->GoodsOutPrice, QStringLiteral("2.5"));
    type(w->GoodsStorage, QStringLiteral("120"));
    type(w->GoodsMemo, QStringLiteral("每盒12支"));
    // Ticked so that the picture shows the clearing option enabled.
    QTest::mouseClick(w->AfterRelease, Qt::LeftButton);
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("goodsedit")));
}

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included
// below it or the program does not link.
QTEST_MAIN(tst_goodsedit)
#include "tst_goodsedit.moc"
