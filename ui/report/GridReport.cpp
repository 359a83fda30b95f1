/*
 * Turns the printed columns, the dialog's options and the paper size into a report definition, by
 * arithmetic in report units alone. Rules, captions, values and totals are gathered in separate
 * header, detail, summary and footer lists, because one pass over the columns from left to right
 * feeds several of them at once. The lists are moved into their bands at the end. The width of the
 * page number box is the one value kept between calls. Text is measured with ReportPainter, so
 * that the boxes fit the faces they print with.
 */
#include "ui/report/GridReport.h"

#include "core/proc/Gbk.h"
#include "core/proc/NumberMask.h"
#include "ui/report/ReportPainter.h"

#include <cmath>

using namespace report;

namespace {

// A thick line gets a one point pen; a thin one gets pen 0, the thinnest line the device draws.
ReportObject line(int top, int left, int width, int height, bool thick)
{
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.top = top;
    o.left = left;
    o.width = width;
    o.height = height;
    o.penPoints = thick ? 1 : 0;
    return o;
}

ReportObject text(ObjectKind kind, const QString& content, int top, int left, int width, int height, bool bold,
                  const QString& name)
{
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.text = content;
    o.top = top;
    o.left = left;
    o.width = width;
    o.height = height;
    o.font.bold = bold;
    return o;
}

} // namespace

// Rounds to the nearest unit: 20 mm is 20 × 393.7 = 7874 units.
int GridReport::units(int millimetres)
{
    return int(std::lround(millimetres * UnitsPerMillimetre));
}

// Adds up the characters one by one: "中A" gives 3125 + 1666.7 = 4791.7 units. A surrogate pair is
// measured as one character, and the loop then steps over its second half so that it is not
// counted again.
double GridReport::titleWidth(const QString& title)
{
    double width = 0;
    for (int i = 0; i < title.size(); ++i) {
        const int n = title.at(i).isHighSurrogate() && i + 1 < title.size() ? 2 : 1;
        width += Gbk::width(QStringView(title).mid(i, n)) > 1 ? 2 * 1562.5 : 5000.0 / 3;
        i += n - 1;
    }
    return width;
}

// Measured once per run with the bold face of the page number. Both %1 places take MostPages, so
// the sample text is the longest allowed, "第99999页 共99999页". The result is never below 8000 units.
int GridReport::pageNumberWidth()
{
    static const int width = int(std::ceil(
        report::ReportPainter::textWidth(ReportFont{QStringLiteral("宋体"), 10, true},
                                         QStringLiteral("第%1页 共%1页").arg(MostPages)) + TextPadding));
    return std::max(8000, width);
}

QString GridReport::printedMask(const QString& columnMask)
{
    // Without a mask the value prints as it is, so no grid mask may be put in its place.
    if (columnMask.isEmpty())
        return {};
    const NumberMask full = NumberMask::grid(NumberMask::fromPattern(columnMask).decimals());
    // The full grid mask is taken only where it has more places than the column's mask has
    // characters; a column mask that is already as long stays.
    return full.places() > columnMask.size() ? full.pattern() : columnMask;
}

ReportDefinition GridReport::definition(const GridInfo& columns, const Options& options, QSize paper)
{
    const int P = paper.width();
    const int L = units(options.leftMm);
    const int R = units(options.rightMm);
    const int F = units(options.bottomMm);
    const int W = P - L - R;
    const int H = HeaderHeight;
    const int D = RowHeight;

    ReportDefinition def;
    def.title = options.title.trimmed();
    def.pageWidth = paper.width();
    def.pageHeight = paper.height();
    def.landscape = false; // the paper is given as it lies
    def.topMargin = units(options.topMm);
    // The bottom margin is carried by the page footer's height F, so the definition's own margin
    // stays 0.
    def.bottomMargin = 0;
    std::vector<ReportObject> header, detail, summary, footer;

    QString title = options.title.trimmed();
    ReportFont titleFont{QStringLiteral("黑体"), 22, true};
    // The rule's width where the face drawn fits it, else the room the face needs, about the same centre.
    double tw = title.isEmpty() ? 0
                                : std::max(titleWidth(title),
                                           report::ReportPainter::textWidth(titleFont, title) + TextPadding);
    const int titleLeft = int(std::lround((L + W - tw) / 2));
    // A report without a title still gets its title object, holding a blank in a box 1000 units
    // wide.
    if (title.isEmpty()) {
        title = QStringLiteral(" ");
        tw = 1000;
    }
    // The title box starts at 15000 - 2500 - 5000 = 7500 and ends at 11500, which leaves 1000
    // units above the caption row at 12500.
    ReportObject t = text(ObjectKind::Text, title, H - D - 5000, titleLeft, int(std::lround(tw)), 4000, true,
                          QStringLiteral("title"));
    t.font = titleFont;
    t.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    t.firstPageOnly = true;
    header.push_back(t);
    header.push_back(line(H - D - 5000, 10, 10, 100, true)); // keeps the title's room on every page
    header.push_back(line(H - D, L, W - 100, 100, true));
    header.push_back(line(H - 100, L, W - 100, 100, false));
    header.push_back(line(H - D, L, 100, D, true));
    header.push_back(line(H - D, L + W, 100, D, true));
    // Starting at -100 lets the side rules reach into the horizontal rule that closes the band or
    // row above, so the table's borders join without a gap.
    detail.push_back(line(-100, L, 100, D, true));
    detail.push_back(line(-100, L + W, 100, D, true));
    detail.push_back(line(D - 100, L, W - 100, 100, false));
    if (options.printSum) {
        summary.push_back(line(-100, L, 100, D, true));
        summary.push_back(line(-100, L + W, 100, D, true));
        summary.push_back(line(D - 100, L, W - 100, 100, true));
    }

    int x = L + 200;
    for (int i = 0; i < columns.count(); ++i) {
        const ColumnInfo& c = columns.items().at(i);
        // 104 units are close to 1/96 inch: a column of 80 pixels becomes 8320 units wide.
        const int w = c.FieldWidth * 104;
        ReportObject value = text(ObjectKind::Field, c.field, 400, x + 400, w - 400, 1700, false, c.field);
        value.format = printedMask(c.FieldInputMask);
        detail.push_back(value);
        // The total reuses the value object, so it lines up with its column and prints with the
        // same mask. The detail list already holds its own copy, which these changes do not reach.
        if (c.FieldAutoTotal && options.printSum) {
            value.top = 300;
            value.total = true;
            summary.push_back(value);
        }
        header.push_back(text(ObjectKind::Text, c.FieldCaption, H - 2000, x + 400, w - 400, 1700, true, c.field));
        x += w;
        // Tested after the column was added, so the column that crosses the right margin is still
        // in the report and the ones after it are dropped.
        if (x > P - R)
            break;
        // Dividers stand only between columns; the table's right border closes the last one.
        if (i + 1 < columns.count()) {
            header.push_back(line(H - D, x, 100, D, false));
            detail.push_back(line(-100, x, 100, D, false));
            if (options.printSum)
                summary.push_back(line(-100, x, 100, D, false));
        }
    }

    if (options.printSum)
        summary.push_back(text(ObjectKind::Text, QStringLiteral("合计"), 300, L + 400, 4000, 1700, true,
                               QStringLiteral("sumlabel")));
    if (options.printTime)
        footer.push_back(text(ObjectKind::Field, QStringLiteral("\"打印时间：\" + now()"), 0, L, 22000, 1700, true,
                              QStringLiteral("printtime")));
    if (options.printPage) {
        ReportObject number = text(ObjectKind::Field, QStringLiteral("\"第\" + page() + \"页 共\" + pages() + \"页\""),
                                   0, 0, pageNumberWidth(), 1700, true, QStringLiteral("pageno"));
        // The box is placed by its right edge, so its left can be set only once its width is
        // known.
        number.left = P - R - number.width;
        number.alignment = Qt::AlignRight | Qt::AlignVCenter;
        footer.push_back(number);
    }

    def.addBand(BandKind::PageHeader, H).objects = std::move(header);
    def.addBand(BandKind::Detail, D).objects = std::move(detail);
    if (options.printSum)
        def.addBand(BandKind::Summary, D).objects = std::move(summary);
    // The footer band is added even when it holds no objects, since its height keeps the bottom
    // margin free.
    def.addBand(BandKind::PageFooter, F).objects = std::move(footer);
    return def;
}
