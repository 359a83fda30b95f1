/*
 * Gives charts their brushes, pens and shortened labels from fixed tables, without keeping any
 * state.
 */
#include "ui/screens/chartreport/ChartPalette.h"

#include "core/proc/Gbk.h"

#include <QColor>
#include <iterator>

namespace ChartPalette {

namespace {

// Grey values 53, 114, 142, 189 and 231, each hue far from its neighbours.
const QColor plain[] = {QColor(0x1f, 0x38, 0x64), QColor(0xc5, 0x5a, 0x11), QColor(0x5b, 0x9b, 0xd5),
                        QColor(0xf4, 0xb9, 0x42), QColor(0xdb, 0xe9, 0xf6)};
const Qt::BrushStyle hatches[] = {Qt::BDiagPattern, Qt::CrossPattern, Qt::FDiagPattern, Qt::Dense5Pattern,
                                  Qt::HorPattern};

} // namespace

// Numbers start at 0. From 5 on, hatch and colour advance together: 7 takes the third of both, 8
// the fourth hatch with the first colour. Five hatches over three colours repeat after 15, so 20
// looks like 5.
QBrush fill(int series)
{
    const int plainCount = int(std::size(plain));
    if (series < plainCount)
        return QBrush(plain[series]);
    const int hatch = (series - plainCount) % int(std::size(hatches));
    return QBrush(plain[(series - plainCount) % 3], hatches[hatch]);
}

QPen outline()
{
    return QPen(QColor(0x30, 0x30, 0x30), 1);
}

QPen line()
{
    QPen pen(plain[0], 2.5);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The "…" takes two GBK bytes, hence bytes - 2.
QString shortened(const QString& text, int bytes)
{
    if (Gbk::width(text) <= bytes)
        return text;
    return Gbk::left(text, bytes - 2) + QStringLiteral("…");
}

} // namespace ChartPalette
