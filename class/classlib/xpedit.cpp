/*
 * A multi-line text box where Tab moves the focus on, using the same entry selection and context
 * menu helpers as xptextbox.
 */
#include "class/classlib/xpedit.h"

#include "class/classlib/EditMenu.h"
#include "class/classlib/SelectOnEntry.h"

#include <QContextMenuEvent>

xpedit::xpedit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void xpedit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    SelectOnEntry::arm(this, event->reason());
}

void xpedit::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::exec(this, event->globalPos());
}
