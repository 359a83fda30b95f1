/*
 * Rebuilds the filter of a grid's view whenever the text of a box changes. Constructing the object
 * only makes the connection; text already in the box filters nothing until it changes or apply is
 * called.
 */
#include "ui/classlib/QuickFilterBox.h"

#include "ui/classlib/xpgrid.h"
#include "core/data/AppState.h"

#include <QBoxLayout>
#include <QLineEdit>

QuickFilterBox::QuickFilterBox(QLineEdit* box, xpgrid* grid, const QList<QuickFilter::Source>& sources)
    : QObject(box), m_box(box), m_grid(grid), m_sources(sources)
{
    connect(box, &QLineEdit::textChanged, this, &QuickFilterBox::apply);
}

void QuickFilterBox::apply()
{
    // Box and grid are weak pointers, so either may be gone when this is called.
    if (!m_box || !m_grid || !m_grid->RecordSource())
        return;
    RowView* shown = m_grid->view();
    shown->setFilter(QuickFilter::build(*shown, m_box->text(), m_sources, app().exactMatch()));
    shown->setCurrent(0);
    m_grid->viewport()->update();
}

QVBoxLayout* QuickFilterBox::column(QWidget* label, QLineEdit* box, QWidget* grid)
{
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(label);
    filterRow->addWidget(box, 1);
    auto* column = new QVBoxLayout;
    column->addLayout(filterRow);
    column->addWidget(grid, 1);
    return column;
}
