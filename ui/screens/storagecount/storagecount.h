#pragma once

#include "ui/classlib/reportform.h"

#include <memory>

class ResultSet;
class excel;
class exit_;
class printer;
class ref;
class reportgroup;
class xpgrid;
class xplabel;
class xptextbox;

// 当前库存报表: the stock on hand and its value, by category (汇总) beside the goods (明细). Choosing a
// category row narrows the goods to that category; the quick filter narrows them by text instead. 汇总/明细
// only decides which grid 导出 and 打印 take.
class storagecount : public reportform
{
    Q_OBJECT
public:
    explicit storagecount(QWidget* parent = nullptr);

    ~storagecount() override;

    // The module command "storagecount" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    reportgroup* const ExportType;
    ref* const Ref;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const TotalGrid1; // the categories
    xpgrid* const TotalGrid2; // the goods

    // The rows of the two grids; none while detached (a failed query leaves them so until the next refresh).
    ResultSet* summary() const { return m_summary.get(); }
    ResultSet* detail() const { return m_detail.get(); }

    // 刷新库存: both lists built again from the stored stock; the goods shown unfiltered.
    void RefClick();
    // 导出: the grid 汇总/明细 names, as it shows.
    void Excel1Click();

protected:
    bool Init() override;

private:
    // The goods of the category of the summary row that became current, unless they are shown already.
    void linkCategory(int row);

    std::unique_ptr<ResultSet> m_summary;
    std::unique_ptr<ResultSet> m_detail;
    int m_linkedType = -1; // the category the goods are narrowed to; -1 when they are not
};
