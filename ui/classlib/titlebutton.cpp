/*
 * Turns mouse and keyboard input on a picture with a caption into one clicked signal. Mouse events
 * reach the button through its event filter on Shape1, which tracks hovering and a press followed
 * by a release; keys arrive at the button itself, and both paths end in click(). Hovering only
 * swaps which of two stacked labels is visible, and both labels have one fixed size, so the swap
 * moves nothing. Shape1 has to stay on top and as large as the button, so each resize places it
 * again.
 */
#include "ui/classlib/titlebutton.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/KeyboardActivation.h"

#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QLabel* pictureLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

titlebutton::titlebutton(const QString& caption, const QString& picture, const QString& hoverPicture,
                         QWidget* parent)
    : QWidget(parent), m_picture1(app().resource(picture)), m_picture2(app().resource(hoverPicture))
{
    AccessibleControls::install();
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(caption);
    // Both pictures share one place; only one of them is visible at a time.
    auto* pictures = new QWidget(this);
    auto* stack = new QGridLayout(pictures);
    stack->setContentsMargins(0, 0, 0, 0);
    Image1 = pictureLabel(QStringLiteral("Image1"), pictures);
    Image2 = pictureLabel(QStringLiteral("Image2"), pictures);
    stack->addWidget(Image1, 0, 0);
    stack->addWidget(Image2, 0, 0);
    // Matches m_hovered, which starts false: setHovered() does nothing when the state is
    // unchanged, so the first picture shown must agree with it.
    Image2->hide();
    Label1 = new xplabel(caption, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    layout->addWidget(pictures, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);

    // The shape lies over everything else and takes every click.
    Shape1 = new QWidget(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setCursor(Qt::PointingHandCursor);
    Shape1->installEventFilter(this);
    // Fills and sizes the labels with the default side; it needs Image1 and Image2 to exist
    // already.
    setPictureSide(m_side);
}

QString titlebutton::caption() const
{
    return Label1->text();
}

// Shrinks a picture to m_side logical pixels at the screen's pixel ratio. With side 80 and ratio
// 1.5 the limit is 120 device pixels: a 200 x 100 picture becomes 120 x 60 and is shown 80 x 40.
// One within the limit comes back unchanged.
QPixmap titlebutton::scaled(const QPixmap& picture) const
{
    if (picture.isNull())
        return picture;
    const qreal ratio = devicePixelRatioF();
    const int side = qRound(m_side * ratio);
    if (picture.width() <= side && picture.height() <= side)
        return picture;
    QPixmap result = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(ratio);
    return result;
}

void titlebutton::setPictureSide(int side)
{
    // Values below 16, zero and negative ones included, become 16.
    m_side = std::max(16, side);
    Image1->setPixmap(scaled(m_picture1));
    Image2->setPixmap(scaled(m_picture2));
    // Image1 sets the size for both labels; if it has no picture, an empty square keeps the place.
    const QSize shown =
        Image1->pixmap().isNull() ? QSize(m_side, m_side) : Image1->pixmap().deviceIndependentSize().toSize();
    for (QLabel* l : {Image1, Image2})
        l->setFixedSize(shown);
}

void titlebutton::setCaptionFont(const QFont& font)
{
    Label1->setFont(font);
}

void titlebutton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    Image1->setVisible(!hovered);
    Image2->setVisible(hovered);
}

void titlebutton::click()
{
    emit clicked();
}

bool titlebutton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Shape1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setHovered(true);
        break;
    case QEvent::Leave:
        setHovered(false);
        // A press is dropped with the Leave event, so a later release cannot click.
        m_pressed = false;
        break;
    case QEvent::MouseButtonPress:
        // Any other button pressed meanwhile also clears the flag, so the left release after it
        // does not click.
        m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release goes to the widget that took the press even when the pointer has left it,
        // hence the test against the rectangle.
        const bool clicked = m_pressed && mouse->button() == Qt::LeftButton &&
                             Shape1->rect().contains(mouse->position().toPoint());
        // Cleared before click(), so that whatever a slot of clicked does finds no press pending.
        m_pressed = false;
        if (clicked)
            click();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void titlebutton::keyPressEvent(QKeyEvent* event)
{
    if (!KeyboardActivation::activates(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key repeats; the repeats are accepted below but do not click, so one key press gives
    // one click.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void titlebutton::focusInEvent(QFocusEvent* event)
{
    // The cue is drawn only for focus that came by the keyboard.
    m_focusCue = KeyboardActivation::byKeyboard(event);
    update();
    QWidget::focusInEvent(event);
}

void titlebutton::focusOutEvent(QFocusEvent* event)
{
    m_focusCue = false;
    update();
    QWidget::focusOutEvent(event);
}

void titlebutton::paintEvent(QPaintEvent*)
{
    if (!m_focusCue || !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the 1.5 pixel pen wholly inside the widget, where it is not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
}

void titlebutton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Shape1 belongs to no layout, so its size has to follow the button by hand.
    Shape1->setGeometry(rect());
    Shape1->raise();
}
