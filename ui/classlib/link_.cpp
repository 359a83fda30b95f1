/*
 * Turns a label into a link: mouse release, keys and click() all end in open(). Hovering sets bold
 * and focus sets underline; each setter copies the current font and changes one attribute, so the
 * two cues can show together.
 */
#include "ui/classlib/link_.h"

#include "ui/classlib/AccessibleControls.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

link_::link_(QWidget* parent) : xplabel(parent)
{
    AccessibleControls::install();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void link_::open() const
{
    // An empty url opens nothing; fromUserInput supplies a scheme where the text has none.
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void link_::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void link_::setUnderline(bool underline)
{
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void link_::focusInEvent(QFocusEvent* event)
{
    setUnderline(true);
    xplabel::focusInEvent(event);
}

void link_::focusOutEvent(QFocusEvent* event)
{
    setUnderline(false);
    xplabel::focusOutEvent(event);
}

void link_::enterEvent(QEnterEvent* event)
{
    setBold(true);
    xplabel::enterEvent(event);
}

void link_::leaveEvent(QEvent* event)
{
    setBold(false);
    xplabel::leaveEvent(event);
}

void link_::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the label opens nothing, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    xplabel::mouseReleaseEvent(event);
}

void link_::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        open();
    else
        xplabel::keyPressEvent(event);
}
