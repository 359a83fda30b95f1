#pragma once

#include "ui/report/GridInfo.h"
#include "ui/report/ReportDefinition.h"

#include <QSize>

// The report of a grid print, made afresh from the printed columns, the dialog's choices and the paper each
// time it is printed or previewed: the title on the first page, a ruled table of captions, one row per data
// row and an optional totals row, and the print time and page numbers under every page. Columns keep their
// screen widths; those past the right margin are left out, never scaled.
class GridReport
{
public:
    struct Options
    {
        QString title;
        int leftMm = 20;
        int rightMm = 20;
        int topMm = 20;    // moves the whole page header down
        int bottomMm = 20; // the height of the page footer, which ends at the paper's edge
        bool printTime = true;
        bool printPage = true;
        bool printSum = false;
    };

    static constexpr int HeaderHeight = 15000;
    static constexpr int RowHeight = 2500;

    // paper: its width and height in report units, orientation already applied.
    static report::ReportDefinition definition(const GridInfo& columns, const Options& options, QSize paper);
    // The title's width: 1562.5 units per byte of its double-byte characters, 5000/3 per single-byte one.
    static double titleWidth(const QString& title);
    static int units(int millimetres);

    // The page number box holds "第N页 共M页" whole for any page count up to this, in the face it prints with.
    static constexpr int MostPages = 99999;
    static int pageNumberWidth();
    // What a value and a total print with: the column's print mask is cut to the column's width, but with
    // its decimals a figure gets every integer place of the grid's mask, and the printing condenses it into
    // the cell; so a figure prints as stars only where it does not fit the cell at all.
    static QString printedMask(const QString& columnMask);

private:
    static constexpr int TextPadding = 200; // room for the glyphs' side bearings
};
