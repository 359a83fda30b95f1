#pragma once

#include "core/proc/Currency.h"

#include <QList>
#include <QString>
#include <utility>

class UnitOfWork;

class AppState;
class ca;

// A goods as its editor saves it: a new one with its initial stock (recorded as an initial-stock document),
// or changes to a stored one. The stock of a stored goods is never written here, only documents change it;
// a figure left out keeps the stored value, so that what other instances have stored meanwhile stays.
class GoodsRecord
{
public:
    enum class Outcome {
        Saved,
        NoName,            // the name is empty
        NoCategory,        // no category chosen
        OpeningOutOfRange, // initial stock × cost does not fit an amount
        NameTaken,         // another goods has the name and names must differ
        KeyTaken,          // another goods has the item number: saved only once the operator allows it
        Failed,            // rolled back, the shared cursors as before
    };

    int goodsId = 0; // 0: a new goods, whose id is drawn inside the transaction
    int categoryId = 0;
    QList<std::pair<QString, QString>> texts;    // field, text as typed
    QList<std::pair<QString, Currency>> figures; // field, value: prices, limits, the cost
    Currency openingStock;                       // a new goods only
    bool uniqueName = true;                      // 禁止品名规格重复
    // Item numbers may repeat (stored data rely on it), but the entry screens then find only the first goods
    // of the number: the editor asks first.
    bool repeatedKeyAllowed = false;

    // Checks, then writes in one unit of work on the state's connection and Goods cursor; a new goods gets
    // its id here. Unless Saved, refusal() says why in the editor's words.
    Outcome save(AppState& state);
    const QString& refusal() const { return m_refusal; }

private:
    QString text(const QString& field) const;
    // The row of another goods of the cursor (pending changes counted) whose field, without surrounding blanks,
    // is the value; -1 for none.
    int otherWith(const ca& goods, QStringView field, const QString& value) const;
    Outcome refuse(Outcome outcome, const QString& text);
    Outcome failed(UnitOfWork& unit);

    QString m_refusal;
};
