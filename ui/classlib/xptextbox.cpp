/*
 * Connects a line edit to the shared helpers for accessibility, selection on entry, the edit menu
 * and the width limit of a database field.
 */
#include "ui/classlib/xptextbox.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/EditMenu.h"
#include "ui/classlib/GbkWidthValidator.h"
#include "ui/classlib/InputRefusal.h"
#include "ui/classlib/SelectOnEntry.h"

#include "core/datalib/Schema.h"

#include <QContextMenuEvent>

xptextbox::xptextbox(QWidget* parent) : QLineEdit(parent)
{
    AccessibleControls::install();
}

void xptextbox::fitField(const QString& field)
{
    const std::optional<Field> f = Schema::field(field);
    // An unknown field, or one without a positive width, leaves the box's present validator in
    // place.
    if (!f || f->width <= 0)
        return;
    // setValidator takes no ownership, so the box is made the parent.
    setValidator(new GbkWidthValidator(f->width, this));
    InputRefusal::explain(this, InputRefusal::widthReason(f->width));
}

void xptextbox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    SelectOnEntry::arm(this, event->reason());
}

void xptextbox::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::exec(this, event->globalPos());
}
