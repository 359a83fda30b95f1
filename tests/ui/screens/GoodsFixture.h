#pragma once

// What the goods list and goods editor tests share: a small catalogue, a second program instance on the same
// file, and reading back what is stored.

#include "ui/classlib/MainWindow.h"
#include "ui/screens/desktop/Desktop.h"
#include "core/data/SharedAdapters.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "core/proc/TOPY.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include "ui/screens/ListScreenSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

#include <memory>

namespace GoodsFixture {

inline Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Typing as an operator does: Latin characters as key presses, Chinese ones committed by the input method.
inline void keyIn(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

inline QVariant stored(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(app().ODBCConn->db());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

inline int storedCount(const QString& table)
{
    return stored(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

inline Currency storedFigure(const QString& field, int goodsId)
{
    return Currency::fromTicks(
        stored(QStringLiteral("SELECT %1 FROM Goods WHERE GoodsId = ?").arg(field), {goodsId}).toLongLong());
}

// Every goods' stock, stored and in the shared cursor, is the sum of its lines.
inline bool stockEqualsLines()
{
    if (stored(QStringLiteral("SELECT count(*) FROM Goods g WHERE GoodsStorage <> "
                              "(SELECT coalesce(sum(ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)"))
            .toInt() != 0)
        return false;
    const ca& goods = *app().Goods;
    for (int row = 0; row < goods.count(); ++row)
        if (goods.currency(QStringLiteral("GoodsStorage"), row) !=
            storedFigure(QStringLiteral("GoodsStorage"), goods.integer(QStringLiteral("GoodsId"), row)))
            return false;
    return !goods.hasChanges();
}

// A category as the categories screen makes one.
inline int addCategory(const char* name, const char* units, int up, int down, int parent = 0)
{
    ca& types = *app().GoodsType;
    types.append();
    const int id = GetNextId(QStringLiteral("GoodsType"));
    types.setInteger(QStringLiteral("GoodsTypeId"), id);
    types.setText(QStringLiteral("GoodsTypeName"), QString::fromUtf8(name));
    types.setText(QStringLiteral("GoodsTypeUnits"), QString::fromUtf8(units));
    types.setCurrency(QStringLiteral("GoodsTypeUpStorage"), Currency::fromInt(up));
    types.setCurrency(QStringLiteral("GoodsTypeDownStorage"), Currency::fromInt(down));
    types.setInteger(QStringLiteral("GoodsTypeParentId"), parent);
    return types.write() ? id : 0;
}

// A goods with its initial-stock document, as the editor saves one.
inline int addGoods(const char* name, int typeId, const char* key = "", const char* code = "",
                    const char* memo = "", int stock = 0, const char* cost = "0", AppState& state = app())
{
    UnitOfWork unit(state.ODBCConn.get(), state.Events);
    if (!unit.isOpen())
        return 0;
    const int id = GetNextId(QStringLiteral("Goods"), unit.connection());
    ca& goods = *state.Goods;
    goods.append();
    goods.setInteger(QStringLiteral("GoodsId"), id);
    goods.setInteger(QStringLiteral("GoodsTypeId"), typeId);
    goods.setText(QStringLiteral("GoodsName"), QString::fromUtf8(name));
    goods.setText(QStringLiteral("GoodsPinYin"), TOPY(QString::fromUtf8(name)).trimmed());
    goods.setText(QStringLiteral("GoodsKey"), QString::fromUtf8(key));
    goods.setText(QStringLiteral("GoodsCode"), QString::fromUtf8(code));
    goods.setText(QStringLiteral("GoodsMemo"), QString::fromUtf8(memo));
    goods.setCurrency(QStringLiteral("GoodsStorage"), Currency::fromInt(stock));
    goods.setCurrency(QStringLiteral("GoodsCost"), money(cost));
    if (StockPosting(state).writeNewGoods() && unit.commit())
        return id;
    return 0;
}

// A second program instance on the same file: its own connection and cursors.
inline std::unique_ptr<AppState> secondInstance()
{
    auto other = std::make_unique<AppState>();
    other->ODBCConn = std::make_unique<ODBCConn>(app().ODBCConn->connstring);
    other->UserId = 0;
    auto make = [&](const QString& table) {
        auto a = SharedAdapters::create(table);
        a->setConnection(other->ODBCConn.get());
        a->fill();
        return a;
    };
    other->Goods = make(QStringLiteral("Goods"));
    other->TransType = make(QStringLiteral("TransType"));
    other->Trans = make(QStringLiteral("Trans"));
    other->List = make(QStringLiteral("List"));
    return other;
}

// A stock-in of one goods posted by that instance.
inline bool postStockIn(AppState& state, int goodsId, int quantity, const char* price)
{
    StockPosting::Document d;
    d.kind = AppState::_TransIn;
    d.number = QStringLiteral("RK-other");
    // Postings check that their partner is stored.
    QSqlQuery supplier(state.ODBCConn->db());
    if (!supplier.exec(
            QStringLiteral("INSERT INTO Cust (CustId, CustName) VALUES (1, '供货单位') ON CONFLICT DO NOTHING")))
        return false;
    d.partnerId = 1;
    d.date = Clock::today();
    const Currency p = money(price);
    d.lines = {{goodsId, Currency::fromInt(quantity), p, Currency::fromInt(quantity) * p}};
    return StockPosting(state).post(d) == StockPosting::Outcome::Saved;
}

// The main window with the desktop, whose figures the editor has recomputed.
struct ShownDesktop
{
    QMainWindow main;
    Desktop* desktop;
    ShownDesktop()
    {
        setMainWindow(&main);
        desktop = new Desktop(&main);
        main.setCentralWidget(desktop);
        main.resize(1024, 700);
        main.show();
    }
    ~ShownDesktop() { setMainWindow(nullptr); }
};

} // namespace GoodsFixture
