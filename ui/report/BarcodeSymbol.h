#pragma once

#include "ui/report/ReportDefinition.h"

#include <QString>
#include <vector>

class QFont;
class QPainter;
class QRectF;

namespace report {

// The symbol of a code in one of the symbologies a template offers, as a grid of dark and light modules
// (one row for the linear codes). The symbologies themselves come from zxing-cpp; what is checked here is
// that the code is one the symbology holds as it stands, so that a symbol never scans as anything but the
// stored code: EAN-13 and EAN-8 take exactly their digits with a right check digit, Code 128 printable ASCII.
class BarcodeSymbol
{
public:
    // Null when the code is empty or not one the symbology can hold.
    static BarcodeSymbol encode(Symbology symbology, const QString& code);

    bool isNull() const { return m_width == 0; }
    bool isMatrix() const { return m_matrix; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool dark(int x, int y) const { return m_modules[size_t(y) * size_t(m_width) + size_t(x)]; }

    // Draws the code into the box: the symbol in vector bars with its quiet zones and the code's text under
    // it in the font; a code the symbology cannot hold is written as text instead, an empty one not at all.
    static void paint(QPainter& painter, const QRectF& box, Symbology symbology, const QString& code,
                      const QFont& font);

    static QString symbologyName(Symbology symbology);
    static bool validCheckDigit(const QString& digits);

private:
    void paintModules(QPainter& painter, const QRectF& area) const;

    std::vector<bool> m_modules;
    int m_width = 0;
    int m_height = 0;
    bool m_matrix = false;
};

} // namespace report
