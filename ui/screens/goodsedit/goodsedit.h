#pragma once

#include "ui/classlib/operationform.h"
#include "core/data/GoodsRecord.h"
#include "core/proc/Currency.h"

class NumberBox;
class amount;
class cancel;
class over;
class price;
class xpcheckbox;
class xpcombobox;
class xptextbox;

// The modal editor of one goods: adding one (with its initial stock, recorded as an initial-stock document)
// or changing one. After every successful save it is in add mode, so that goods can be entered one after
// another.
//
// Changing a goods never writes its stock, which only documents change; a figure the operator leaves as it
// was shown (a price, a limit, the cost) keeps the stored value, so that neither the rounding to the shown
// decimals nor a stale copy replaces what postings of other instances have stored meanwhile.
class goodsedit : public operationform
{
    Q_OBJECT
public:
    enum Mode { AddMode = 1, EditMode = 2 };

    // mode: AddMode with the category to preselect (0 for none), or EditMode with the goods id.
    explicit goodsedit(int mode = AddMode, int id = 0, QWidget* parent = nullptr);

    xpcombobox* const goodsTypeId;
    xptextbox* const GoodsName;
    xptextbox* const GoodsPinYin;
    xptextbox* const GoodsUnits;
    xptextbox* const GoodsKey;
    xptextbox* const GoodsCode;
    price* const GoodsInPrice;
    price* const GoodsOutPrice;
    amount* const GoodsUpStorage;
    amount* const GoodsDownStorage;
    price* const GoodsCost;
    amount* const GoodsStorage;
    xptextbox* const GoodsMemo;
    xpcheckbox* const check;
    xpcheckbox* const AfterRelease;
    xpcheckbox* const AfterClear;
    over* const Over;
    cancel* const Cancel;

    int mode() const { return m_mode; }
    // The goods being changed; 0 in add mode.
    int goodsId() const { return m_goodsId; }
    // The category chosen in the list; 0 for none.
    int categoryId() const;

    // 完成: checks, then the goods (and its initial-stock document) in one transaction.
    void OverClick();

protected:
    bool Init() override;
    bool KeyPress(QKeyEvent* event) override;

private:
    // The category's reference unit and limits into the boxes; none empties them.
    void applyCategory(int typeId);
    // The text boxes and the figures other than the stock, with their fields.
    QList<std::pair<xptextbox*, QString>> textBoxes() const;
    QList<std::pair<NumberBox*, QString>> figureBoxes() const;
    void showGoods();
    // What the boxes hold, for the core to check and write.
    GoodsRecord record() const;
    // Saves it and turns the outcome into messages, each refusal leaving the focus in the box at fault; a
    // repeated item number is saved only when the operator says so. True when saved.
    bool saved(GoodsRecord& r);
    void clearBoxes();
    void setMode(int mode);

    int m_mode;
    int m_goodsId = 0;
    int m_presetCategory = 0;
    // What the figures showed when the goods was read, in the order of figureBoxes().
    QList<Currency> m_shown;
};
