/*
 * A single-line text box that lets QLineEdit handle focus first, then arms SelectOnEntry, and
 * replaces the standard context menu with EditMenu.
 */
#include "class/classlib/xptextbox.h"

#include "class/classlib/EditMenu.h"
#include "class/classlib/SelectOnEntry.h"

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
