#pragma once

#include "ui/classlib/reportform.h"

#include <memory>

class ResultSet;
class excel;
class exit_;
class printer;
class tree;
class xpgrid;
class xplabel;
class xptextbox;

// The report windows that list goods beside the category tree (万能库存报表, 超限预警库存报表): one grid with
// its totals row over a result set of the window's own, narrowed by the tree or by the quick filter
// (whichever was applied last), exported under the report's title. A screen adds its columns and its controls
// in the title band, and builds its rows in build().
class goodsreportbase : public reportform
{
    Q_OBJECT
public:
    ~goodsreportbase() override;

    tree* const Tree1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const TotalGrid1;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;

    // The rows shown; none while the grid is detached (a failed query leaves it so until the next build).
    ResultSet* rows() const { return m_rows.get(); }

    // A tree node: only the goods filed directly under that category, or every goods for the root.
    void TreeClick(const QString& key);
    // 导出: the grid as it shows, under the report's title.
    void Excel1Click();

protected:
    goodsreportbase(const QString& caption, QWidget* parent);

    // Builds the rows of the report: detach(), the query, attach().
    virtual void build() = 0;
    virtual QString title() const = 0;

    // The grid detached and the previous rows released before a query, so that two sets are never held.
    void detach();
    // The rows shown unfiltered, first row current, totals recomputed; none leaves the grid detached.
    void attach(std::unique_ptr<ResultSet> rows);

    bool Init() override;

private:
    std::unique_ptr<ResultSet> m_rows;
};
