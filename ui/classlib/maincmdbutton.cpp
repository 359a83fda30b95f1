/*
 * Makes a label behave like a flat button. Mouse and keyboard both end in click(), which emits the
 * signal. Bold type is shared by two cues, hovering and keyboard focus, so each handler that
 * removes one checks whether the other still holds. m_pressed links a press to its release, and
 * m_focusCue also decides whether the dashed frame is painted.
 */
#include "ui/classlib/maincmdbutton.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/KeyboardActivation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

maincmdbutton::maincmdbutton(const QString& caption, QWidget* parent) : xplabel(caption, parent)
{
    AccessibleControls::install();
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click opens the module without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(caption);
    setContentsMargins(4, 2, 4, 2);
}

QSize maincmdbutton::sizeHint() const
{
    // Room for the bold caption, so that the entries do not shift while the mouse moves over them.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QMargins m = contentsMargins();
    // For a bold caption 80 wide and 16 high, the margins of 4 and 2 give 80 + 4 + 4 + 2 = 90 by
    // 16 + 2 + 2 = 20.
    return QSize(metrics.horizontalAdvance(text()) + m.left() + m.right() + 2,
                 metrics.height() + m.top() + m.bottom());
}

QSize maincmdbutton::minimumSizeHint() const
{
    return sizeHint();
}

void maincmdbutton::setBold(bool bold)
{
    // Skips setting the font when the weight is already right.
    if (font().bold() == bold)
        return;
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void maincmdbutton::click()
{
    emit clicked();
    setBold(false);
}

void maincmdbutton::enterEvent(QEnterEvent* event)
{
    setBold(true);
    xplabel::enterEvent(event);
}

void maincmdbutton::leaveEvent(QEvent* event)
{
    // Stays bold while the keyboard focus is shown. The press is forgotten, so a later release
    // does not count as a click.
    setBold(m_focusCue);
    m_pressed = false;
    xplabel::leaveEvent(event);
}

void maincmdbutton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void maincmdbutton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press that began here and a left release inside the label.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        this->click();
}

void maincmdbutton::keyPressEvent(QKeyEvent* event)
{
    if (!KeyboardActivation::activates(event)) {
        xplabel::keyPressEvent(event);
        return;
    }
    // A held key activates once; its repeats are still accepted, so they do not travel on to the
    // parent.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void maincmdbutton::focusInEvent(QFocusEvent* event)
{
    // Only focus that the keyboard moved is shown, as the desktop's own controls do.
    m_focusCue = KeyboardActivation::byKeyboard(event);
    // Focus that came without the keyboard leaves the caption bold only under the mouse.
    setBold(m_focusCue || underMouse());
    xplabel::focusInEvent(event);
}

void maincmdbutton::focusOutEvent(QFocusEvent* event)
{
    m_focusCue = false;
    setBold(underMouse());
    xplabel::focusOutEvent(event);
}

void maincmdbutton::paintEvent(QPaintEvent* event)
{
    xplabel::paintEvent(event);
    if (!m_focusCue || !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.2, Qt::DashLine));
    // The inset of 0.6 is half the pen width of 1.2, which keeps the whole stroke inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
}
