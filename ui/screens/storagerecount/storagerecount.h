#pragma once

#include "ui/classlib/operationform.h"
#include "core/datalib/Field.h"

#include <QStringList>

class MemoryCursor;
class add;
class cancel;
class edit;
class exit_;
class over;
class printer;
class ref;
class save;
class tree;
class xpgrid;
class xptextbox;

// 库存盘点: brings the stock in the system into line with a physical count. Every goods is listed with its
// book stock; a single goods is counted through an input box and written at once, or, in full counting,
// the counted figures are typed into the grid and written together for every goods shown. Each writing is
// one stock-taking document of the differences, through the posting rules.
class storagerecount : public operationform
{
    Q_OBJECT
public:
    explicit storagerecount(QWidget* parent = nullptr);

    // The module command "storagerecount" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    tree* const Tree1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const TotalGrid1;
    ref* const Ref;
    add* const Add1;
    edit* const Edit1;
    over* const Over1;
    save* const Save1;
    cancel* const Cancel1;
    printer* const Printer1;
    exit_* const Exit1;

    // The rows of the stock-taking, with the fields 编号, 品名规格, 单位, 库存量 (book stock when loaded),
    // GoodsStorageNow (counted), GoodsStorageTmp (difference shown), GoodsCode, GoodsPinYin, GoodsMemo,
    // GoodsCost, GoodsTypeId and GoodsId; rebuilt by every refresh, released with the window.
    MemoryCursor* list() const { return m_list; }
    static FieldList rowFields();
    // Full counting: the counted and difference columns take input, writing goes through 写入库存.
    bool isCounting() const { return m_counting; }

    // 刷新库存: the shared goods cursor re-read and every goods listed again, counted figures 0.
    void RefClick();
    // 单品盘点: the counted figure of the current goods asked for and written at once.
    void Add1Click();
    // 全面盘点.
    void Edit1Click();
    // 计算差额: the difference of every row shown.
    void Over1Click();
    // 写入库存: the counted figure of every row shown becomes its goods' stock.
    void Save1Click();
    // 打印盘点单: the rows as the grid shows them (its filter and order) in the stock-taking sheet's preview.
    void Printer1Click();
    // 放弃写入: back to browsing; the typed figures stay until the next refresh.
    void Cancel1Click();
    // A tree node: only the goods filed directly under that category, or every goods for the root.
    void TreeClick(const QString& key);

protected:
    bool Init() override;

private:
    void setCounting(bool counting);
    void rebuild();

    MemoryCursor* m_list;
    const int m_amountDec;
    bool m_counting = false;
};
