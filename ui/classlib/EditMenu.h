#pragma once

#include <QPoint>

class QMenu;
class QWidget;

// The shortcut menu of the text and edit boxes: undo, redo, cut, copy, paste, delete and select all, each
// enabled for the box's state when the menu opens. Items act on the box; while an item is highlighted its
// status text goes up the box's windows (to the main window's status bar, if it has one).
namespace EditMenu {

// The menu for a QLineEdit or QPlainTextEdit; the caller owns it.
QMenu* create(QWidget* box, QWidget* parent = nullptr);
// Opens the menu at a screen position and returns when it closes.
void exec(QWidget* box, const QPoint& globalPos);

} // namespace EditMenu
