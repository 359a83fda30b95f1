#pragma once

#include <QTimer>

// Boxes that select their whole content when the operator enters them.
namespace SelectOnEntry {

// An entry by tab, click, access key or code; not the focus coming back from a popup menu or another
// window, after which the selection stays as the operator left it.
inline bool wanted(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// Selects after the event that gave the focus has been handled: a click would otherwise place the cursor
// over the selection again.
template <class Box> void arm(Box* box, Qt::FocusReason reason)
{
    if (wanted(reason))
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
}

} // namespace SelectOnEntry
