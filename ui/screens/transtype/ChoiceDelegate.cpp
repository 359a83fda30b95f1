/*
 * Edits a grid cell through a drop-down list. The view asks for an editor, has it loaded from the
 * cell, and later has the choice written back; an index of -1 carries "nothing chosen" from
 * loading to writing.
 */
#include "ui/screens/transtype/ChoiceDelegate.h"

#include "ui/classlib/xpcombobox.h"

ChoiceDelegate::ChoiceDelegate(const QStringList& choices, QObject* parent)
    : QStyledItemDelegate(parent), m_choices(choices)
{
}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    auto* box = new xpcombobox(parent);
    box->setEditable(false);
    box->addItems(m_choices);
    box->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    return box;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<xpcombobox*>(editor);
    // Trimmed, so a stored "出库 " still finds "出库". findText gives -1 for an unknown text, which
    // deselects everything.
    box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString().trimmed()));
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<xpcombobox*>(editor);
    // Without this check, merely opening and leaving a cell with an unknown text would overwrite
    // it with an empty one.
    if (box->currentIndex() >= 0)
        model->setData(index, box->currentText());
}

void ChoiceDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
