#pragma once

#include <QString>
#include <Qt>
#include <vector>

// A band report as plain data: what the grid print dialog generates on the fly and what a document template
// file is read into. Every position and size is in report units of 1/10,000 inch; an object's top is measured
// from the top of its band. The engine lays a definition out into pages first (ReportLayout) and then paints
// the pages onto any paged device (ReportPainter).
namespace report {

constexpr double UnitsPerMillimetre = 393.7;
constexpr int UnitsPerInch = 10000;

enum class BandKind {
    PageHeader, // at the top of every page
    Detail,     // once per data row
    Summary,    // once, after the last data row
    PageFooter, // at the bottom of every page
};

enum class ObjectKind {
    Text,      // fixed text
    Field,     // an expression over the row's fields and the named values (ReportExpression)
    Line,      // a horizontal or vertical line filling its box along the longer side
    Rectangle, // an outlined box
    Picture,   // an image file, scaled into the box
    Barcode,   // the symbol of an expression's value, drawn as bars (or modules) with its text under it
};

enum class Symbology {
    Ean13,
    Ean8,
    Code128,
    QrCode,
};

struct ReportFont
{
    QString family = QStringLiteral("宋体");
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;       // what the designer calls it; not printed
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    QString text;       // Text: the text; Field, Barcode: the expression; Picture: the file, relative to the template
    QString format;     // Field: the input mask numbers are formatted with; empty for the value as it is
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double penPoints = 0; // Line, Rectangle: the pen width in points; 0 is the thinnest line the device draws
    bool firstPageOnly = false;
    bool total = false; // Field in a summary band: the sum of the expression over every row of the report
    Symbology symbology = Symbology::Ean13; // Barcode
    bool operator==(const ReportObject&) const = default;
};

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    int height = 0;
    std::vector<ReportObject> objects;
    bool operator==(const ReportBand&) const = default;
};

struct ReportDefinition
{
    QString title;               // what the preview window and the print job are called
    int pageWidth = 82677;       // the paper as the definition was made for (A4 portrait by default);
    int pageHeight = 116929;     // ReportLayout takes the device's paper when it is given one
    bool landscape = false;
    int topMargin = 0;           // where the page header begins
    int bottomMargin = 0;        // the page footer ends this far above the paper's lower edge
    int columns = 1;             // detail bands side by side across the page (a sheet of labels)
    int columnWidth = 0;         // from one column's left edge to the next one's
    std::vector<ReportBand> bands; // at most one band of each kind
    bool operator==(const ReportDefinition&) const = default;

    const ReportBand* band(BandKind kind) const;
    ReportBand& addBand(BandKind kind, int height);
};

} // namespace report
