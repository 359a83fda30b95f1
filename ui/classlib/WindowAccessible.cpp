/*
 * Tells assistive tools whether a widget is a plain window or a dialog, and whether it is modal,
 * reading both from the widget at each query.
 */
#include "ui/classlib/WindowAccessible.h"

#include <QDialog>

WindowAccessible::WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

QAccessible::Role WindowAccessible::role() const
{
    // A modal window counts as a dialog even if it is no QDialog.
    return widget()->isModal() || qobject_cast<QDialog*>(widget()) ? QAccessible::Dialog
                                                                   : QAccessible::Window;
}

QAccessible::State WindowAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.modal = widget()->isModal();
    return s;
}
