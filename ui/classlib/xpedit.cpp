/*
 * Reports each gain of focus with its reason to SelectOnEntry, and opens EditMenu in place of Qt's
 * own context menu.
 */
#include "ui/classlib/xpedit.h"

#include "ui/classlib/EditMenu.h"
#include "ui/classlib/SelectOnEntry.h"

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
