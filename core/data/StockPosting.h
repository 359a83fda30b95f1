#pragma once

#include "core/data/DataEvents.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class AppState;
class ODBCConn;
class ca;
class UnitOfWork;

// Every change of stock: the documents of the entry screens, the initial stock of a new goods, the two kinds
// of stock-taking and the reversal when a document is deleted. Each is one unit of work that inserts its own
// document and lines and updates by key only the goods it touches, in its fixed order; the shared Goods
// cursor re-reads those goods after the commit, so on failure it holds what it held before. A committed
// change is announced on the state's DataEvents.
//
// Every stock figure is computed from the goods row as stored, re-read inside the transaction (which holds
// the write lock), so postings of several program instances on one file never lose each other's changes.
class StockPosting
{
public:
    enum class Outcome {
        Saved,     // committed
        NoNumber,  // refused, nothing written: the number box takes the focus
        NoPartner, // refused: the partner or kind combo box takes the focus
        NoLines,   // refused: no lines; for a deletion, the document has no lines (any more)
        Unchanged, // a count equal to the stored stock: nothing written
        OutOfRange, // refused, nothing written: a stock, cost or amount would be out of range
        Failed,    // rolled back, the cursors as before
    };

    // A line as the entry screen holds it: quantity and amount positive; the kind gives the sign.
    struct Line
    {
        int goodsId = 0;
        Currency quantity, price, amount;
    };

    struct Document
    {
        int kind = 0; // AppState::_TransIn, _TransOut, or the TransTypeId of an other change (0: none chosen)
        QString number;     // the number box's text
        int partnerId = -1; // the supplier of a stock-in, the recipient of a stock-out
        QDate date;
        QString remark;
        QList<Line> lines; // in list order
    };

    struct Count
    {
        int goodsId = 0;
        Currency counted;
    };

    explicit StockPosting(AppState& state);
    ~StockPosting();

    // Posts a document of an entry screen after its checks; shows nothing. Unless Saved, refusal() says why
    // in the screen's words: the checks' refusals, a partner or change type no longer stored (checked inside
    // the transaction, NoPartner), a figure out of range (OutOfRange), or "保存失败！" (Failed, with the
    // reason when another desk held the data too long).
    Outcome post(const Document& document);
    // The text of the last refusal or failure of post; empty after a save.
    const QString& refusal() const { return m_refusal; }

    // The goods editor's add mode, once it has drawn the id and filled the new row as the current row of the
    // Goods cursor: writes that row (update check) and, when it carries a stock, adds and writes the
    // initial-stock document at the entered cost. Inside the editor's unit of work it joins it, so that the id
    // drawn goes back with a failure; false on the first failure, which rolls back and discards Goods, Trans
    // and List.
    bool writeNewGoods();

    // An import's goods, added and changed in the Goods cursor inside the importer's unit of work: every new
    // goods with an opening quantity gets its initial-stock document as the editor writes it (the line's
    // goods, quantity, cost price and amount given), then goods, documents and lines are written. Ids and
    // document numbers are drawn as runs. False on the first failure, which rolls the whole import back.
    bool writeImportedGoods(const QList<Line>& openings);

    // Single-goods stock-taking: sets the goods' stock to the counted figure and records the difference.
    // Shows nothing; the screen updates its grid and the desktop figures on Saved and tells OutOfRange.
    Outcome countOne(int goodsId, Currency counted);
    // Full stock-taking of the goods shown, in grid order: each stock is set to its counted figure, and only
    // goods with a difference get a line. The screen checks for an empty list and asks first.
    Outcome countAll(const QList<Count>& counts);

    // Deletes a document and its lines, taking every line's quantity back off its goods' stock (the cost
    // stays). Shows nothing: NoLines, OutOfRange and Failed (the connection's lastError says why) are the
    // screen's to report.
    Outcome deleteDocument(int transId);

    // Re-reads the goods' row of the Goods cursor, so that what follows starts from the stored values,
    // without moving the cursor's current row: the row, or -1 when the goods is no longer stored or could
    // not be read.
    int refreshGoods(int goodsId);

    // The refusal of OutOfRange, for the screens that tell it.
    static QString outOfRangeText();

private:
    ODBCConn* connection() const;
    bool ready() const;
    // The unit open and the posting's own document and line cursors made; false when it or the state is not
    // ready.
    bool begin(UnitOfWork& unit);
    // The work in one unit of work, committed and announced when it succeeds.
    bool transaction(DataEvents::StockChange change, const std::function<bool(UnitOfWork&)>& work);
    Outcome refuse(Outcome outcome, const QString& text);
    enum class Lookup { Found, Missing, Failed };
    // The first column of the row the statement finds by id, read inside the open transaction.
    Lookup lookUp(const QString& sql, int id, QVariant* value);
    // Whether the partner or change type the document names is still stored; the sign of its lines from the
    // stored change type. The refusal to show when it is Missing.
    Lookup checkNamedRows(const Document& d, int* sign, QString* refusal);

    void addHeader(int transId, int kind, int custId, const QString& code, const QDate& date,
                   const QString& memo);
    // Draws the line ids of a document in one statement: the first of `count` consecutive ids, 0 on failure.
    int drawLineIds(int count);
    void addLine(int listId, int transId, int goodsId, Currency count, Currency price, Currency total);

    // The stock and cost of the goods as stored, read inside the transaction into the posting's own cursor;
    // false when the read failed. A goods no longer stored is not there.
    bool readGoods(QList<int> ids);
    // Finds the goods' row among those read (m_goodsRow); false when it is not stored.
    bool touchGoods(int goodsId);
    // Updates by key the goods whose stock or cost was set, and has the shared Goods cursor re-read them
    // after the commit.
    bool writeGoods(UnitOfWork& unit);

    AppState& m_state;
    // The operation's own rows: its document and lines, and the goods it touches.
    std::unique_ptr<ca> m_trans, m_list, m_goods;
    int m_goodsRow = -1; // the row of the goods last touched
    QString m_refusal;
};
