/*
 * Paints a rounded rectangle from stored properties; each setter schedules a repaint.
 */
#include "ui/classlib/xpshape.h"

#include <QPainter>
#include <algorithm>

xpshape::xpshape(QWidget* parent) : QWidget(parent) {}

void xpshape::setCurvature(int curvature)
{
    m_curvature = std::clamp(curvature, 0, 99);
    update();
}

void xpshape::setFillColor(const QColor& color)
{
    m_fill = color;
    update();
}

void xpshape::setBorderColor(const QColor& color)
{
    m_border = color;
    update();
}

void xpshape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the antialiased outline sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Curvature 50 on a shorter side of 40 gives 50 * 40 / 200 = 10.
    const qreal radius = m_curvature * std::min(r.width(), r.height()) / 200.0;
    p.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    p.drawRoundedRect(r, radius, radius);
}
