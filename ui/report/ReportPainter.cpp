/*
 * Draws layout pages through a QPainter, scaling report units to device pixels separately for each
 * axis. writePdf() sets up a PDF device and hands it to print(), which runs the chosen pages and
 * calls paint() for each; paint() places the bands and paintBand() draws their objects.
 * Expressions are evaluated here, at paint time, while summary totals come ready from the layout.
 * Fonts and pictures are cached in the object between calls, so repeated painting at one scale
 * does not rebuild them.
 */
#include "ui/report/ReportPainter.h"

#include "ui/report/BarcodeSymbol.h"
#include "ui/report/TextFit.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace report {

ReportPainter::ReportPainter(const ReportLayout& layout) : m_layout(layout)
{
    m_fonts.resize(layout.definition().bands.size());
    for (size_t b = 0; b < m_fonts.size(); ++b)
        m_fonts[b].resize(layout.definition().bands[b].objects.size());
}

QFont ReportPainter::font(const ReportFont& f)
{
    QFont font;
    // The Windows faces of the templates where installed; otherwise Latin letters and digits from DejaVu and
    // Chinese from Noto CJK. (Qt's PDF output loses the digits after Latin letters of the Noto CJK faces, so
    // they never take Latin text.)
    const bool sans = f.family == QLatin1String("黑体");
    QStringList families{f.family};
    families << (sans ? QStringLiteral("SimHei") : QStringLiteral("SimSun"))
             << (sans ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif"))
             << (sans ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Noto Serif CJK SC"))
             << QStringLiteral("WenQuanYi Zen Hei");
    font.setFamilies(families);
    font.setPointSize(std::max(1, f.pointSize));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// The cached scale starts at -1, so the first use builds the font. The scale alone decides whether
// an entry is reused, although the metrics are taken from the painter's device, so one
// ReportPainter should keep to devices of one resolution.
ReportPainter::ObjectFont& ReportPainter::fontFor(int band, int object, qreal scale, const QPainter& painter)
{
    ObjectFont& f = m_fonts[band][object];
    if (f.scale != scale) {
        const ReportFont& rf = m_layout.definition().bands[band].objects[object].font;
        f.scale = scale;
        f.font = font(rf);
        f.font.setPointSizeF(rf.pointSize * scale);
        f.metrics = QFontMetricsF(f.font, painter.device());
    }
    return f;
}

double ReportPainter::textWidth(const ReportFont& reportFont, const QString& text)
{
    // An image of one pixel per report unit measures in report units.
    static const QImage unitDevice = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // An inch is 0.0254 metres, which turns units per inch into the dots per metre QImage
        // expects.
        const int dotsPerMetre = qRound(UnitsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    QFont f = font(reportFont);
    f.setPointSizeF(reportFont.pointSize);
    return QFontMetricsF(f, &unitDevice).horizontalAdvance(text);
}

// The cache is keyed by the name as written in the object, not by the resolved path, so a folder
// set later does not affect names already looked up. A file that fails to load is cached as a null
// image and not tried again.
QImage ReportPainter::picture(const QString& file)
{
    auto cached = m_pictures.constFind(file);
    if (cached != m_pictures.cend())
        return *cached;
    const QString path = QDir::isRelativePath(file) && !m_pictureFolder.isEmpty()
                             ? QDir(m_pictureFolder).filePath(file)
                             : file;
    return *m_pictures.insert(file, QImage(path));
}

void ReportPainter::paint(QPainter& painter, int page, qreal dpiX, qreal dpiY)
{
    const ReportDefinition& def = m_layout.definition();
    const ReportLayout::Page p = m_layout.page(page);
    // The first band of a kind is used; -1 means the definition has none and that part of the page
    // is left out.
    auto bandIndex = [&def](BandKind kind) {
        for (size_t b = 0; b < def.bands.size(); ++b)
            if (def.bands[b].kind == kind)
                return int(b);
        return -1;
    };
    const int header = bandIndex(BandKind::PageHeader);
    const int detail = bandIndex(BandKind::Detail);
    const int summary = bandIndex(BandKind::Summary);
    const int footer = bandIndex(BandKind::PageFooter);
    // Bands outside the detail are painted with row -1, so their expressions see the report's
    // named values and no row fields.
    if (header >= 0)
        paintBand(painter, header, {0, m_layout.headerTop()}, page, -1, dpiX, dpiY);
    if (detail >= 0)
        for (int r = 0; r < p.rowCount; ++r)
            paintBand(painter, detail, QPoint(0, m_layout.detailTop()) + m_layout.slotOffset(p.firstSlot + r), page,
                      p.firstRow + r, dpiX, dpiY);
    if (summary >= 0 && p.summaryTop >= 0)
        paintBand(painter, summary, {0, p.summaryTop}, page, -1, dpiX, dpiY);
    if (footer >= 0)
        paintBand(painter, footer, {0, m_layout.footerTop()}, page, -1, dpiX, dpiY);
}

void ReportPainter::paintBand(QPainter& painter, int band, QPoint origin, int page, int row, qreal dpiX, qreal dpiY)
{
    const ReportBand& b = m_layout.definition().bands[band];
    // At a dpi equal to UnitsPerInch one report unit is one pixel.
    const qreal sx = dpiX / UnitsPerInch;
    const qreal sy = dpiY / UnitsPerInch;
    // Pages are counted from 0 here but from 1 in expressions.
    const ReportExpression::Context cx{&m_layout.data(), row, page + 1, m_layout.pageCount(), m_layout.printTime()};
    // Point sizes are meant for the device's resolution, not the painter's logical one.
    const qreal fontScale = painter.device() ? dpiY / painter.device()->logicalDpiY() : 1.0;
    // Objects are drawn in definition order, so a later one covers an earlier one where they
    // overlap.
    for (size_t o = 0; o < b.objects.size(); ++o) {
        const ReportObject& obj = b.objects[o];
        if (obj.firstPageOnly && page != 0)
            continue;
        const QRectF box((origin.x() + obj.left) * sx, (origin.y() + obj.top) * sy, obj.width * sx, obj.height * sy);
        switch (obj.kind) {
        case ObjectKind::Text:
        case ObjectKind::Field: {
            QString text = obj.text;
            bool figure = false;
            if (obj.kind == ObjectKind::Field && obj.total && b.kind == BandKind::Summary) {
                text = m_layout.totalText(band, int(o));
                figure = true;
            } else if (obj.kind == ObjectKind::Field) {
                const QVariant value = m_layout.expression(band, int(o)).evaluate(cx);
                // Decided on the value itself, before the mask turns it into text.
                figure = ReportExpression::toNumber(value).has_value();
                text = ReportExpression::toText(value, obj.format);
            }
            if (text.isEmpty())
                break;
            ObjectFont& f = fontFor(band, int(o), fontScale, painter);
            painter.save();
            painter.setFont(f.font);
            painter.setPen(Qt::black);
            const TextFit fit = TextFit::into(text, f.metrics, box.width(), figure);
            if (fit.scale < 1) {
                // Squeezes the text sideways only. The origin moves to the box first, or the
                // scaling would shift its left edge too; the rectangle is widened to match, so at
                // scale 0.8 a box 80 wide is laid out as 100 and lands on 80 again, which keeps
                // the alignment right.
                painter.translate(box.topLeft());
                painter.scale(fit.scale, 1);
                painter.drawText(QRectF(0, 0, box.width() / fit.scale, box.height()),
                                 int(obj.alignment) | Qt::TextSingleLine, fit.text);
            } else {
                painter.drawText(box, int(obj.alignment) | Qt::TextSingleLine, fit.text);
            }
            painter.restore();
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Rectangle: {
            QPen pen(Qt::black);
            // A point is 1/72 inch, so 1 point at 600 dpi is about 8.3 pixels. Width 0 is Qt's
            // cosmetic pen, one pixel wide at any scale.
            pen.setWidthF(obj.penPoints > 0 ? obj.penPoints * dpiX / 72.0 : 0);
            // Qt's default square cap would run half a pen width past each end of the box.
            pen.setCapStyle(Qt::FlatCap);
            painter.save();
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // A line runs along the top or left edge of its box, so rules and verticals of adjacent rows meet.
            if (obj.kind == ObjectKind::Rectangle)
                painter.drawRect(box);
            else if (obj.width >= obj.height)
                painter.drawLine(box.topLeft(), box.topRight());
            else
                painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.restore();
            break;
        }
        case ObjectKind::Barcode: {
            const QString code =
                ReportExpression::toText(m_layout.expression(band, int(o)).evaluate(cx)).trimmed();
            BarcodeSymbol::paint(painter, box, obj.symbology, code, fontFor(band, int(o), fontScale, painter).font);
            break;
        }
        case ObjectKind::Picture: {
            // The text of a picture object is a file name taken literally, not an expression. The
            // image is stretched to the box, whatever its own proportions.
            const QImage image = picture(obj.text);
            if (!image.isNull())
                painter.drawImage(box, image);
            break;
        }
        }
    }
}

bool ReportPainter::print(QPagedPaintDevice& device, const QList<int>& pages, int copies)
{
    // A given list is kept in its order, repeats included. Pages 0 and 1 in two copies come out as
    // 0, 1, 0, 1.
    QList<int> run = pages;
    if (run.isEmpty())
        for (int p = 0; p < m_layout.pageCount(); ++p)
            run << p;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const qreal dpiX = device.logicalDpiX();
    const qreal dpiY = device.logicalDpiY();
    bool first = true;
    for (int c = 0; c < std::max(1, copies); ++c)
        for (int p : run) {
            // Skipped before newPage() is called, so a page number out of range leaves no blank
            // sheet.
            if (p < 0 || p >= m_layout.pageCount())
                continue;
            // The device already stands on its first page after begin(); asking for a new one
            // there would put out an empty page.
            if (!first && !device.newPage())
                return false;
            first = false;
            paint(painter, p, dpiX, dpiY);
        }
    return painter.end();
}

} // namespace report

namespace report {

bool ReportPainter::writePdf(const QString& path, const QList<int>& pages, int copies)
{
    QPdfWriter pdf(path);
    // Must be set before painting starts, since print() reads it back as the device's dpi.
    pdf.setResolution(1200);
    pdf.setTitle(m_layout.definition().title);
    pdf.setCreator(QStringLiteral("Vemora"));
    const QSize paper = m_layout.paper();
    // The layout's paper already has its orientation applied, so the page is Portrait with the
    // size as it stands. Zero margins put the painter's origin at the paper's corner, as paint()
    // expects.
    pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(paper.width(), paper.height()) / UnitsPerInch, QPageSize::Inch),
                                  QPageLayout::Portrait, QMarginsF()));
    return print(pdf, pages, copies);
}

} // namespace report
