// Reads a spreadsheet as the import does, so that a test can hold it to a memory ceiling from outside:
//   sheetchild <file> [sheet index]
// prints "rows <count> columns <count>" or "refused <reason>", and ends with status 0 either way.
#include "core/proc/SheetTable.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2)
        return 2;
    SheetTable table;
    QString error;
    const bool read = table.read(args[1], &error, args.size() > 2 ? args[2].toInt() : -1);
    const QString line =
        read ? QStringLiteral("rows %1 columns %2").arg(table.rows().size()).arg(table.columnCount())
             : QStringLiteral("refused ") + error;
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    return 0;
}
