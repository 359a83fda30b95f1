#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <optional>

class QPainter;

// What a ThemeType value selects: the background picture of windows and of the desktop, and the fill of the
// title bands.
namespace Theme {

// Relative to the program folder: images/gray.jpg for 1, images/green.jpg for 2, images/blue.jpg otherwise.
QString backgroundPicture(int nType);
// The picture itself, loaded once for the run and shared by every window that shows it; a null pixmap
// when the file is missing.
QPixmap background(int nType);
// Draws a background picture over `area`, scaled to cover it without distortion and centred.
void paintBackground(QPainter& painter, const QRect& area, const QPixmap& picture);
// The title band fill for 0, 1 and 2; none for any other value (the band keeps the colour it had).
std::optional<QColor> titleColor(int nType);
// The fill a title band shows before any theme has been applied (windows show the picture of 0 then).
inline QColor initialTitleColor()
{
    return *titleColor(0);
}

} // namespace Theme
