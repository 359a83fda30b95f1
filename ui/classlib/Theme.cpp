/*
 * Maps a theme value to a picture and a title colour, and loads, caches and paints the picture.
 */
#include "ui/classlib/Theme.h"

#include "core/data/AppState.h"

#include <QHash>
#include <QPainter>

namespace Theme {

QString backgroundPicture(int nType)
{
    switch (nType) {
    case 1:
        return QStringLiteral("images/gray.jpg");
    case 2:
        return QStringLiteral("images/green.jpg");
    default:
        return QStringLiteral("images/blue.jpg");
    }
}

std::optional<QColor> titleColor(int nType)
{
    switch (nType) {
    case 0:
        return QColor(225, 235, 255);
    case 1:
        return QColor(240, 240, 240);
    case 2:
        return QColor(235, 245, 207);
    default:
        return std::nullopt;
    }
}

QPixmap background(int nType)
{
    static QHash<QString, QPixmap> loaded;
    const QString file = app().resource(backgroundPicture(nType));
    auto it = loaded.find(file);
    // A missing file is stored as a null pixmap, so it is not tried again during the run.
    if (it == loaded.end())
        it = loaded.insert(file, QPixmap(file));
    return *it;
}

void paintBackground(QPainter& painter, const QRect& area, const QPixmap& picture)
{
    if (picture.isNull() || area.isEmpty())
        return;
    const QSize cover = picture.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    // The part of the picture that fills the area: an 800x600 picture over 400x400 covers it at
    // 533x400, so source is 600x600, centred, and 100 pixels drop off left and right.
    QRect source(QPoint(), area.size() * picture.width() / cover.width());
    source.moveCenter(picture.rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(area, picture, source);
}

} // namespace Theme
