#pragma once

#include "ui/classlib/reportform.h"

#include <memory>

class ResultSet;
class excel;
class exit_;
class printer;
class ref;
class reportgroup;
class transin;
class xpcommand;
class xpgrid;

// 采购建议: what to order, from the goods below their lower limit: one row per supplier of their latest
// stock-in with its goods and amount (汇总), beside the goods of the supplier chosen with the quantity that
// brings each up to its limit, the price, the amount and how many months the stock lasts (明细). 生成入库单
// opens 入库登记 with the chosen supplier's goods entered; the clerk checks them and saves as any stock-in.
class purchasesuggestion : public reportform
{
    Q_OBJECT
public:
    explicit purchasesuggestion(QWidget* parent = nullptr);
    ~purchasesuggestion() override;

    // The module command "purchasesuggestion" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    reportgroup* const ExportType;
    ref* const Ref;
    xpcommand* const Generate;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;
    xpgrid* const TotalGrid1; // the suppliers
    xpgrid* const TotalGrid2; // the goods of the supplier chosen

    ResultSet* summary() const { return m_summary.get(); }
    ResultSet* detail() const { return m_detail.get(); }

    // 刷新: the suggestion worked out again from the stored stock; the first supplier chosen.
    void RefClick();
    // 生成入库单: the stock-in screen with the chosen supplier's goods; none when it may not open or there is
    // nothing to order.
    transin* GenerateClick();

protected:
    bool Init() override;

private:
    void linkSupplier(int row);
    QString title() const;

    std::unique_ptr<ResultSet> m_summary;
    std::unique_ptr<ResultSet> m_detail;
};
