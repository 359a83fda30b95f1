#pragma once

#include <QStringList>

class QWidget;

// Walks a window's accessibility tree as an assistive tool sees it (QAccessibleInterface) and reports what
// such a tool could not use: a control without a name (or one of signs only, as "…"), a window without the
// role of a window (or a modal one that is not a modal dialog), a box both editable and read-only, a button
// that cannot be pressed, an access key (Alt and a letter) that two controls of the window share. Each finding reads "window › control: problem"; none means the window is usable.
namespace AccessibilityWalk {

QStringList findings(QWidget* window);

} // namespace AccessibilityWalk
