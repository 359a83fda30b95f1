#include "ui/classlib/xptextbox.h"

#include "ui/classlib/EditMenu.h"
#include "ui/classlib/SelectOnEntry.h"

#include <QContextMenuEvent>

xptextbox::xptextbox(QWidget* parent) : QLineEdit(parent) {}

void xptextbox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    SelectOnEntry::arm(this, event->reason());
}

void xptextbox::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::exec(this, event->globalPos());
}
