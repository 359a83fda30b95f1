/*
 * Fills the band with the theme's title colour and keeps an optional second band attached:
 * setUnderlay and each later move or resize run placeUnderlay.
 */
#include "ui/classlib/titleshape.h"

#include "ui/classlib/Theme.h"

titleshape::titleshape(QWidget* parent) : xpshape(parent)
{
    setFillColor(Theme::initialTitleColor());
    setBorderColor(QColor());
}

void titleshape::ThemeChange(int nType)
{
    if (const auto color = Theme::titleColor(nType))
        setFillColor(*color);
}

void titleshape::setUnderlay(titleshape* square)
{
    m_underlay = square;
    placeUnderlay();
}

void titleshape::placeUnderlay()
{
    if (!m_underlay)
        return;
    const QRect g = geometry();
    // A height of 41 puts the underlay at y + 20 with 21 rows, so odd heights leave no gap.
    m_underlay->setGeometry(g.x(), g.y() + g.height() / 2, g.width(), g.height() - g.height() / 2);
    m_underlay->stackUnder(this);
}

void titleshape::moveEvent(QMoveEvent* event)
{
    xpshape::moveEvent(event);
    placeUnderlay();
}

void titleshape::resizeEvent(QResizeEvent* event)
{
    xpshape::resizeEvent(event);
    placeUnderlay();
}
