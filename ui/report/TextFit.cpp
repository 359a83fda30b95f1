/*
 * Fits a text into a width by leaving it alone, else by narrowing it down to NarrowestScale at
 * most, else by cutting it with an ellipsis or, for a figure, replacing it with asterisks.
 */
#include "ui/report/TextFit.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

namespace report {

TextFit TextFit::into(const QString& text, const QFontMetricsF& metrics, double width, bool figure)
{
    const double advance = metrics.horizontalAdvance(text);
    if (advance <= width)
        return {text, 1};
    // An advance of 100 in a width of 80 gives a scale of 0.8, provided NarrowestScale allows it.
    if (advance * NarrowestScale <= width)
        return {text, width / advance};
    const double room = width / NarrowestScale;
    // A figure is never cut, since the digits left would read as another number.
    if (figure) {
        const double star = metrics.horizontalAdvance(QLatin1Char('*'));
        const int stars = std::max(1, int(room / std::max(star, 1e-6)));
        return {QString(stars, QLatin1Char('*')), NarrowestScale};
    }
    // Whole characters only (a combining mark or a surrogate pair stays with its base).
    const QString mark = QStringLiteral("…");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (metrics.horizontalAdvance(text.left(at) + mark) > room)
            break;
        kept = at;
    }
    const QString cut = text.left(kept) + mark;
    return {cut, std::min(1.0, width / metrics.horizontalAdvance(cut))};
}

} // namespace report
