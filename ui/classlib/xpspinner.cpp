/*
 * Extends a spin box with a range whose refusal is explained, and passes focus and right-click
 * events on to the shared edit helpers.
 */
#include "ui/classlib/xpspinner.h"

#include "ui/classlib/EditMenu.h"
#include "ui/classlib/InputRefusal.h"
#include "ui/classlib/SelectOnEntry.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLineEdit>

xpspinner::xpspinner(QWidget* parent) : QSpinBox(parent) {}

void xpspinner::holdTo(int minimum, int maximum)
{
    setRange(minimum, maximum);
    InputRefusal::explain(lineEdit(), QStringLiteral("请输入%1到%2之间的整数！").arg(minimum).arg(maximum));
}

void xpspinner::focusInEvent(QFocusEvent* event)
{
    // Qt's own focus handling runs first, so that arm acts after it.
    QSpinBox::focusInEvent(event);
    SelectOnEntry::arm(this, event->reason());
}

void xpspinner::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::exec(lineEdit(), event->globalPos());
}
