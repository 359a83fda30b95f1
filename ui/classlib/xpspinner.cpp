#include "ui/classlib/xpspinner.h"

#include "ui/classlib/EditMenu.h"
#include "ui/classlib/SelectOnEntry.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLineEdit>

xpspinner::xpspinner(QWidget* parent) : QSpinBox(parent) {}

void xpspinner::focusInEvent(QFocusEvent* event)
{
    QSpinBox::focusInEvent(event);
    SelectOnEntry::arm(this, event->reason());
}

void xpspinner::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::exec(lineEdit(), event->globalPos());
}
