/*
 * Lets Qt create the cell editor, then adds the mask's validator and the refusal message if it is
 * a line edit.
 */
#include "ui/classlib/NumberCellDelegate.h"

#include "ui/classlib/InputRefusal.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

NumberCellDelegate::NumberCellDelegate(const NumberMask& mask, QObject* parent)
    : QStyledItemDelegate(parent), m_mask(mask)
{
}

QWidget* NumberCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Other editors, such as the spin box Qt makes by default for an integer value, are returned
    // unchanged. The validator is the editor's child and goes with it.
    if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(m_mask.inputExpression()), box));
        InputRefusal::explain(box, InputRefusal::numberReason(m_mask));
    }
    return editor;
}
