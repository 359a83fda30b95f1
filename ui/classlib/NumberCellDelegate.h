#pragma once

#include "core/proc/NumberMask.h"

#include <QStyledItemDelegate>

// The editor of a grid cell that holds a number: typing is held to the column's mask as in a number box, and
// what the mask refuses is refused at once with the reason, rather than dropped when the cell is left.
class NumberCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    NumberCellDelegate(const NumberMask& mask, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    NumberMask m_mask;
};
