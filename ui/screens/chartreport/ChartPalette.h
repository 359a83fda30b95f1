#pragma once

#include <QBrush>
#include <QPen>
#include <QString>

// The one palette of the charts: fills that differ in lightness first, so that a chart printed in grey
// still tells its series apart, and hatchings for the series past the plain fills; every bar outlined.
namespace ChartPalette {

QBrush fill(int series);
QPen outline();
QPen line(); // the value curve
// A label of at most `bytes` GBK bytes: longer texts are cut at a character and end in "…".
QString shortened(const QString& text, int bytes);

} // namespace ChartPalette
