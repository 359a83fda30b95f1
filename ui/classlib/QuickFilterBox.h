#pragma once

#include "core/datalib/QuickFilter.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class QVBoxLayout;
class QWidget;
class xpgrid;

// Binds a quick-filter box to a grid: every change of the box's text sets the filter of the grid's view by the
// quick-filter rule (replacing any other filter of that view, such as a category filter), moves to the
// first passing row, redraws the grid and recomputes its totals row. The match mode is read from the
// application state at each change. Owned by the box.
//
//   new QuickFilterBox(cFilter, Xpgrid1, {"GoodsName", "GoodsPinYin", "GoodsKey", "GoodsMemo", "GoodsCode"});
class QuickFilterBox : public QObject
{
    Q_OBJECT
public:
    QuickFilterBox(QLineEdit* box, xpgrid* grid, const QList<QuickFilter::Source>& sources);

    // Filters by the box's current text (an empty box shows every row).
    void apply();

    // The layout the list screens share: the box's label and the box in a row above the grid, both taking
    // the width and the grid the height.
    static QVBoxLayout* column(QWidget* label, QLineEdit* box, QWidget* grid);

private:
    QPointer<QLineEdit> m_box;
    QPointer<xpgrid> m_grid;
    QList<QuickFilter::Source> m_sources;
};
