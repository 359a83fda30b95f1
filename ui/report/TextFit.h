#pragma once

#include <QString>

class QFontMetricsF;

namespace report {

// How a text is drawn into a box narrower than the text: condensed sideways as far as a face still reads
// well; beyond that a figure prints as stars (a cut figure would be a wrong one) and any other text is cut
// after the last whole character that fits, followed by an ellipsis so the reader sees it goes on.
struct TextFit
{
    QString text;
    double scale = 1; // horizontal scale the text is drawn at

    static constexpr double NarrowestScale = 0.75;

    static TextFit into(const QString& text, const QFontMetricsF& metrics, double width, bool figure);
};

} // namespace report
