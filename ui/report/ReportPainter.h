#pragma once

#include "ui/report/ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace report {

// Paints the pages of a layout. A page is painted with the painter's origin at the paper's top-left corner
// and the given device pixels per inch, so the same code serves a printer, a PDF file and the preview. The
// layout must outlive the painter.
//
//   report::ReportLayout layout(definition, data);     // the paper of the definition
//   report::ReportPainter(layout).writePdf(path);      // or print(printer, pages, copies)
class ReportPainter
{
public:
    explicit ReportPainter(const ReportLayout& layout);

    // Pictures with a relative path are looked for here (a template's folder).
    void setPictureFolder(const QString& folder) { m_pictureFolder = folder; }

    void paint(QPainter& painter, int page, qreal dpiX, qreal dpiY);

    // Paints the pages (0-based; all when empty) onto a paged device, the whole run `copies` times, one
    // device page each. The device should draw from the paper's corner (no margins, full page). False when
    // the device could not be painted on.
    bool print(QPagedPaintDevice& device, const QList<int>& pages = {}, int copies = 1);
    // The same into a PDF file of the layout's paper; false when the file cannot be written.
    bool writePdf(const QString& path, const QList<int>& pages = {}, int copies = 1);

    // The font of a report font: 宋体 and 黑体 fall back to the installed CJK serif and sans faces.
    static QFont font(const ReportFont& font);
    // The width of a text in report units in the face it prints with.
    static double textWidth(const ReportFont& font, const QString& text);

private:
    // origin: the band's top-left corner on the paper, in report units.
    void paintBand(QPainter& painter, int band, QPoint origin, int page, int row, qreal dpiX, qreal dpiY);
    QImage picture(const QString& file);
    struct ObjectFont;
    ObjectFont& fontFor(int band, int object, qreal scale, const QPainter& painter);

    const ReportLayout& m_layout;
    QString m_pictureFolder;
    QHash<QString, QImage> m_pictures;
    struct ObjectFont
    {
        qreal scale = -1;
        QFont font;
        QFontMetricsF metrics{QFont()};
    };
    std::vector<std::vector<ObjectFont>> m_fonts; // per band and object, for the scale last painted at
};

} // namespace report
