#pragma once

#include <QFocusEvent>
#include <QKeyEvent>

// The desktop's own clickable controls (entries and title buttons) act on the keyboard like buttons and show
// focus only when the keyboard moved it there.
namespace KeyboardActivation {

// Enter, Return or Space, not repeated: the control is to be clicked.
inline bool activates(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

inline bool byKeyboard(const QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

} // namespace KeyboardActivation
