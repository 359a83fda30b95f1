#pragma once

// What the tests of the entry screens and the pick dialogs share: a small office on a fixed day (two goods
// whose item numbers begin alike, suppliers, recipients, change types), the keyboard as the operator uses it,
// and the document as it was stored.

#include "CustFixture.h"
#include "GoodsFixture.h"

#include "ui/classlib/amount.h"
#include "ui/classlib/price.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "core/proc/TOPY.h"
#include "ui/screens/transbase/transbase.h"

#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace DocumentFixture {

using GoodsFixture::money;
using GoodsFixture::stockEqualsLines;
using GoodsFixture::stored;
using GoodsFixture::storedCount;
using GoodsFixture::storedFigure;

inline const QDate Today(2024, 3, 14);

// A goods as the editor saves one, with its pinyin initials, unit and reference prices.
inline int addGoods(const char* name, int typeId, const char* key, const char* code, int stock,
                    const char* cost, const char* inPrice, const char* outPrice, const char* memo = "")
{
    const int id = GoodsFixture::addGoods(name, typeId, key, code, memo, stock, cost);
    ca& goods = *app().Goods;
    if (id == 0 || !goods.locate(QStringLiteral("GoodsId"), id))
        return 0;
    goods.setText(QStringLiteral("GoodsPinYin"), TOPY(QString::fromUtf8(name)));
    goods.setText(QStringLiteral("GoodsUnits"), QStringLiteral("个"));
    goods.setCurrency(QStringLiteral("GoodsInPrice"), money(inPrice));
    goods.setCurrency(QStringLiteral("GoodsOutPrice"), money(outPrice));
    return goods.write(MemoryCursor::Scope::CurrentRow) ? id : 0;
}

inline int addKind(const char* name, const char* direction)
{
    ca& kinds = *app().TransType;
    kinds.append();
    const int id = GetNextId(QStringLiteral("TransType"));
    kinds.setInteger(QStringLiteral("TransTypeId"), id);
    kinds.setText(QStringLiteral("TransTypeName"), QString::fromUtf8(name));
    kinds.setText(QStringLiteral("TransTypeType"), QString::fromUtf8(direction));
    return kinds.write() ? id : 0;
}

// The office: its program folder, the main window with the desktop, and the catalogue.
struct Office
{
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<GoodsFixture::ShownDesktop> desktop;
    int stationery = 0, pens = 0, paper = 0;
    int a10 = 0, a1 = 0, pen = 0, ream = 0;
    int suppliers = 0, recipients = 0;
    int supplier = 0, otherSupplier = 0, recipient = 0, namesake = 0;

    bool start()
    {
        if (!openFolder(TestFolder::Content::Empty))
            return false;
        stationery = GoodsFixture::addCategory("文具", "个", 100, 1);
        pens = GoodsFixture::addCategory("笔类", "支", 100, 1, stationery);
        paper = GoodsFixture::addCategory("纸张", "包", 100, 1);
        // A10 before A1 in the cursor's order.
        a10 = addGoods("订书机", stationery, "A10", "6901001", 10, "2", "3", "4", "12号");
        a1 = addGoods("回形针", stationery, "A1", "6901", 4, "1", "1.5", "2");
        pen = addGoods("中性笔", pens, "B01", "6902", 0, "0", "1.2", "1.5");
        ream = addGoods("复印纸", paper, "C01", "6903", 20, "22", "22.5", "25", "500张/包");
        suppliers = CustFixture::addCategory(QStringLiteral("供应商"), AppState::_CustIn);
        recipients = CustFixture::addCategory(QStringLiteral("部门"), AppState::_CustOut);
        supplier = CustFixture::addPartner(QStringLiteral("得力文具店"), suppliers, QStringLiteral("张经理"));
        otherSupplier = CustFixture::addPartner(QStringLiteral("晨光批发部"), suppliers);
        recipient = CustFixture::addPartner(QStringLiteral("办公室"), recipients, QStringLiteral("王芳"));
        // A supplier named like a recipient, which the recipients' lists never offer.
        namesake = CustFixture::addPartner(QStringLiteral("办公室"), suppliers);
        desktop = std::make_unique<GoodsFixture::ShownDesktop>();
        return a10 && a1 && pen && ream && supplier && otherSupplier && recipient && namesake;
    }

    // The demonstration data with the program's pictures, for screenshots.
    bool startDemo()
    {
        if (!openFolder(TestFolder::Content::Demo))
            return false;
        ListScreenSupport::copyPictures(folder->path());
        desktop = std::make_unique<GoodsFixture::ShownDesktop>();
        return true;
    }

    ~Office()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<xpform*>(w))
                delete w;
        desktop.reset();
        folder.reset();
        Clock::setNow({});
    }

private:
    bool openFolder(TestFolder::Content content)
    {
        Clock::setNow(QDateTime(Today, QTime(9, 30)));
        folder = std::make_unique<TestFolder>(content);
        return folder->open();
    }
};

// Opens a module window as the desktop does and waits until it has the focus.
template <class W> W* open()
{
    W* w = xpform::open<W>();
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    QApplication::processEvents();
    return w;
}

// A key as the operator presses it: to the control that has the focus.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QApplication::processEvents();
}

// Alt and a button's letter: the button shows itself pressed for a moment before it acts.
inline void accessKey(int key)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QTest::qWait(200);
}

inline void pressPlus()
{
    QTest::keyClick(QApplication::focusWidget(), '+');
    QApplication::processEvents();
}

// Key by key, Chinese characters as an input method hands them over.
inline void keyClicks(QWidget* box, const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text of a box, as typing over its selected content does.
inline void type(QWidget* box, const QString& text)
{
    box->setFocus();
    QApplication::processEvents();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    keyClicks(box, text);
    QApplication::processEvents();
}

// Brings a goods up by its item number and Enter.
inline void bringUp(transbase* w, const QString& key)
{
    type(w->GoodsKey, key);
    press(Qt::Key_Return);
}

// One line by the keyboard: item number, Enter, quantity (and a price), "+".
inline void addLine(transbase* w, const QString& key, const QString& quantity, const QString& unitPrice = {})
{
    bringUp(w, key);
    type(w->GoodsCount, quantity);
    if (!unitPrice.isEmpty())
        type(w->GoodsPrice, unitPrice);
    pressPlus();
}

// Chooses an entry of a drop-down list with the arrow keys.
inline bool choose(QComboBox* box, const QString& text)
{
    box->setFocus();
    QApplication::processEvents();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i <= box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentText() == text;
}

// The line list: goods, quantity, price and amount of each line, in list order.
inline QStringList lines(const transbase* w)
{
    QStringList all;
    const MemoryCursor& l = *w->lines();
    for (int row = 0; row < l.count(); ++row)
        all << QStringLiteral("%1 %2 %3 %4")
                   .arg(l.integer(QStringLiteral("GoodsId"), row))
                   .arg(l.currency(QStringLiteral("数量"), row).toString(2),
                        l.currency(QStringLiteral("单价"), row).toString(2),
                        l.currency(QStringLiteral("金额"), row).toString(2));
    return all;
}

// The lines of the last stored document in the same form, with its signs.
inline QStringList storedLines()
{
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT GoodsId, ListCount, ListPrice, ListTotal FROM List "
                          "WHERE TransId = (SELECT max(TransId) FROM Trans) ORDER BY ListId"));
    QStringList all;
    while (q.next())
        all << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toInt())
                   .arg(Currency::fromTicks(q.value(1).toLongLong()).toString(2),
                        Currency::fromTicks(q.value(2).toLongLong()).toString(2),
                        Currency::fromTicks(q.value(3).toLongLong()).toString(2));
    return all;
}

// The header of the last stored document: kind, partner, operator, number, date and remark.
inline QStringList storedHeader()
{
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT TransTypeId, CustId, UserId, TransCode, TransDate, TransMemo FROM Trans "
                          "ORDER BY TransId DESC LIMIT 1"));
    QStringList header;
    if (q.next())
        for (int i = 0; i < 6; ++i)
            header << q.value(i).toString();
    return header;
}

// The controls of the editing state that a locked window leaves enabled.
inline QStringList enabledControls(const transbase* w)
{
    QStringList names;
    for (QWidget* c : w->Xpshape1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(c) && c != w->Xpgrid1->TotalGrid() && c->isVisibleTo(w) && c->isEnabled())
            names << c->objectName();
    names.sort();
    return names;
}

} // namespace DocumentFixture
