#pragma once

#include <QSize>
#include <QString>

class QPrinter;
class QWidget;

// The program's printer settings, one for the whole run: the printer, its paper and orientation, changed
// through the page setup dialog and used by every print. Tests let a PDF file stand in for the printer, so
// they never need one installed.
namespace PrinterSettings {

QPrinter& printer();
// Whether there is something to print on: an installed printer, or the file standing in for one.
bool available();
// Prints go into this PDF file instead of a printer; an empty path returns to the installed printers.
void setOutputFile(const QString& pdf);
QString outputFile();
// The page setup dialog on the program's printer; true when the settings were accepted.
bool setup(QWidget* parent);
// The paper in report units, the orientation applied.
QSize paperUnits();
// The printer draws from the paper's corner, one copy at a time (a report paints its copies itself).
void prepareForReport(const QString& jobName);

} // namespace PrinterSettings
