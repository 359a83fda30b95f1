#pragma once

// What the partner list, partner editor and partner category tests share: partners and categories made as
// the screens make them, a document posted for a partner, and acting on a modal window once it is up.

#include "core/data/StockPosting.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"

#include "ui/screens/ListScreenSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace CustFixture {

using namespace ListScreenSupport;

inline int addCategory(const QString& name, int direction)
{
    ca& types = *app().CustType;
    types.append();
    const int id = GetNextId(QStringLiteral("CustType"));
    types.setInteger(QStringLiteral("CustTypeId"), id);
    types.setText(QStringLiteral("CustTypeName"), name);
    types.setInteger(QStringLiteral("CustType"), direction);
    return types.write() ? id : 0;
}

inline int addPartner(const QString& name, int typeId, const QString& contact = {})
{
    ca& partners = *app().Cust;
    partners.append();
    const int id = GetNextId(QStringLiteral("Cust"));
    partners.setInteger(QStringLiteral("CustId"), id);
    partners.setInteger(QStringLiteral("CustTypeId"), typeId);
    partners.setText(QStringLiteral("CustName"), name);
    partners.setText(QStringLiteral("CustContName"), contact);
    return partners.write() ? id : 0;
}

// The id of the first category or partner of that name and direction.
inline int categoryId(const QString& name, int direction)
{
    const ca& types = *app().CustType;
    for (int row = 0; row < types.count(); ++row)
        if (types.text(QStringLiteral("CustTypeName"), row) == name &&
            types.integer(QStringLiteral("CustType"), row) == direction)
            return types.integer(QStringLiteral("CustTypeId"), row);
    return 0;
}

inline int partnerId(const QString& name)
{
    const ca& partners = *app().Cust;
    const int row = partners.find(QStringLiteral("CustName"), name);
    return row < 0 ? 0 : partners.integer(QStringLiteral("CustId"), row);
}

// A stock-out to a recipient or a stock-in from a supplier of one goods, posted as the entry screens do.
inline bool postFor(int custId, int direction)
{
    const ca& goods = *app().Goods;
    const int row = goods.find(QStringLiteral("GoodsKey"), QStringLiteral("A001"));
    if (row < 0)
        return false;
    StockPosting::Document d;
    d.kind = direction == AppState::_CustIn ? AppState::_TransIn : AppState::_TransOut;
    d.number = DocumentNumber(direction == AppState::_CustIn ? QStringLiteral("RK") : QStringLiteral("CK"));
    d.partnerId = custId;
    d.date = Clock::today();
    const Currency price = Currency::fromInt(20);
    d.lines = {{goods.integer(QStringLiteral("GoodsId"), row), Currency::fromInt(1), price, price}};
    return StockPosting(app()).post(d) == StockPosting::Outcome::Saved;
}

// Runs `act` on the modal window of class W as soon as it is up, within a minute; `done` (when given)
// tells whether it ran. For a button that opens a modal window and returns only when it is closed: the
// answer must close it.
template <class W> void onModal(std::function<void(W*)> act, bool* done = nullptr)
{
    if (done)
        *done = false;
    auto* timer = new QTimer(qApp);
    // Generous, so that a dialog opening slowly on a loaded machine is still answered instead of waiting forever.
    const QDeadlineTimer deadline(60000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, done, deadline] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        // Keyboard shortcuts reach only the active window, which a loaded machine activates some time after
        // showing it.
        if (w && !w->isActiveWindow() && !deadline.hasExpired()) {
            w->activateWindow();
            return;
        }
        if (!w && !deadline.hasExpired())
            return;
        timer->deleteLater();
        timer->stop();
        if (!w)
            return;
        if (done)
            *done = true;
        act(w);
        // Every answer closes the window; one that did not (or a check that failed inside `act`) would leave the
        // test waiting for ever: it fails and the window closes.
        if (w->isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("the window is still open after the answer", __FILE__, __LINE__);
            w->close();
        }
    });
    timer->start(10);
}

} // namespace CustFixture
