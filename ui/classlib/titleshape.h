#pragma once

#include "ui/classlib/ThemeAware.h"
#include "ui/classlib/xpshape.h"

#include <QPointer>

// A title band: a rounded rectangle without outline whose fill follows the theme.
class titleshape : public xpshape, public ThemeAware
{
    Q_OBJECT
public:
    explicit titleshape(QWidget* parent = nullptr);

    // 0, 1 and 2 set the band's fill; other values leave it as it was.
    void ThemeChange(int nType) override;

    // Keeps `square`, a sibling band with square corners, under this band's lower half: together they
    // make a band rounded at the top only.
    void setUnderlay(titleshape* square);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeUnderlay();

    QPointer<titleshape> m_underlay;
};
