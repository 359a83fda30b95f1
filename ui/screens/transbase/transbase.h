#pragma once

#include "ui/classlib/operationform.h"
#include "core/data/StockPosting.h"
#include "core/datalib/Field.h"

#include <QVariant>

#include <optional>

class MemoryCursor;
class NumberBox;
class QDateEdit;
class add;
class amount;
class delete_;
class exit_;
class new_;
class price;
class printer;
class save;
class select_;
class xpcombobox;
class xpgrid;
class xptextbox;

// The frame of the entry screens of stock-in, stock-out and other stock changes. The operator brings up one
// goods at a time by item number, bar code (Enter) or the pick dialog (F12), gives quantity, price and
// amount, adds it to the line list with "+" from anywhere in the window, and saves the list as one document
// through the posting rules. The document number is drawn when the window opens and for each new document.
//
// A screen gives its kind and what it does differently: the list of its combo box (the partners of its
// direction unless it offers its own), the document kind posted, and what follows a successful save.
class transbase : public operationform
{
    Q_OBJECT
public:
    xptextbox* const GoodsKey;
    xptextbox* const GoodsCode;
    xptextbox* const GoodsName;
    xptextbox* const GoodsUnits;
    amount* const GoodsStorage;
    price* const GoodsCost;
    amount* const GoodsCount;
    price* const GoodsPrice;
    price* const Count;
    select_* const SelectGoods;
    add* const Add;
    delete_* const Delete;
    xplabel* const ListLabel;
    xpgrid* const Xpgrid1;
    xptextbox* const TransCode;
    QDateEdit* const TransDate;
    xplabel* const ChoiceLabel;
    // The partner of the document, or its kind: named CustId or TransTypeId by the screen.
    xpcombobox* const Choice;
    select_* const SelectCust;
    xptextbox* const TransMemo;
    save* const Save1;
    printer* const Printer;
    new_* const New;
    exit_* const Exit1; // hidden unless the screen shows it

    // The line list, with the fields 类别, 品名规格, 单位, 数量, 单价, 金额, 编号, 条码, 成本价 and GoodsId.
    MemoryCursor* lines() const { return m_lines; }
    // The goods shown in the entry fields; 0 for none.
    int currentGoods() const { return m_goodsId; }
    // The value of the combo box: the partner or kind chosen, 0 for none.
    int choiceValue() const;
    void setChoiceValue(int id);
    // After a successful save: only the list, printing and a new document are left.
    bool isLocked() const { return m_locked; }

    // Shows a goods in the entry fields with the stored values of its row; false when it is not stored.
    bool showGoods(int goodsId);
    // Enter in the item number or bar code box: the first goods whose value is exactly the box's text, else
    // the first that begins with it (letter case counts); nothing happens when none does.
    void lookUp(xptextbox* box, const QString& field);
    // The first goods in the shared cursor's order by the rule of lookUp; 0 for none.
    static int findGoods(const QString& field, const QString& text);
    // Enter in the item number box: the goods by item number, else by bar code (as a scanner types it there),
    // else by pinyin initials or name: one such goods is shown, several open the pick dialog filtered by the
    // text, none is said, the text left selected to be typed over.
    void findByAnything();
    // The goods whose pinyin initials or name pass the quick-filter rule for the text, in the cursor's order.
    static QList<int> goodsNamed(const QString& text);

    void AddClick();
    void DeleteClick();
    virtual void Save1Click();
    void NewClick();
    void SelectGoodsClick();
    void SelectCustClick();
    // Shows the document in its template's preview; an empty line list prints nothing.
    void PrinterClick();
    // What the template is given beside the lines: 单号, 日期, the partner or kind chosen (empty when none),
    // the partner's category (部门) when the screen has partners, and 备注.
    QList<std::pair<QString, QVariant>> namedValues() const;
    // The line list's fields.
    static FieldList lineFields();

protected:
    struct Kind
    {
        QString caption;     // the window caption and title: the module name
        QString listCaption; // above the grid
        QString prefix;      // of the document number
        QString priceField;  // the reference price proposed for a goods
        QString choiceLabel;
        int partnerType = 0; // the partners offered (AppState::_CustIn, _CustOut); 0: no partner
        QString reportFile;  // the document's template, relative to the program folder
        QString choiceName;  // what its template calls the partner or kind chosen
    };

    transbase(const Kind& kind, QWidget* parent);

    // The document kind posted: AppState::_TransIn, _TransOut or a change type.
    virtual int documentKind() const = 0;
    // Fills the combo box; by default with the partners of the kind's direction.
    virtual void buildChoices();
    // After the commit; by default the window locks.
    virtual void saved();

    void setLocked(bool locked);
    const Kind& kind() const { return m_kind; }

    // Beside the combo box, and the row of buttons, for what a screen adds.
    QHBoxLayout* const choiceLayout;
    QHBoxLayout* const buttonLayout;

    bool Init() override;
    // Escape and Ctrl+W close the window as its close box does.
    bool KeyPress(QKeyEvent* event) override;
    // Lines not yet saved are given up only when the operator says so.
    void closeEvent(QCloseEvent* event) override;

private:
    // The document begins: an empty line list, the combo box rebuilt, a new number, empty entry fields.
    void startDocument();
    // Draws the document's number into the number box; a failed draw leaves the box empty and says so, and
    // the save draws again unless the operator has typed a number meanwhile.
    bool drawNumber();
    void clearEntry();
    // The cursor into a figure box, its content selected so that typing replaces it.
    void enter(NumberBox* box);
    // The pick dialog, its quick filter given the text.
    void pickGoods(const QString& filter);
    void recomputeAmount();
    // quantity × price, when it fits the amount field.
    std::optional<Currency> amountOf(Currency quantity, Currency unitPrice) const;
    bool fits(Currency value, int decimals) const;
    // The row of the goods in the shared cursor (the one shown last is checked first); -1 when it is gone.
    int goodsRow(int goodsId) const;
    void appendLine(int goodsRow, Currency quantity, Currency unitPrice, Currency total);
    StockPosting::Document document() const;

    Kind m_kind;
    const int m_amountDec;
    const int m_priceDec;
    MemoryCursor* m_lines;
    int m_goodsId = 0;
    int m_goodsRowId = -1;
    bool m_locked = false;
    bool m_saved = false; // the lines are the document just saved
    bool m_numberMissing = false;
};
