/*
 * Passes on the caption, access letter and picture to xpcommand.
 */
#include "ui/classlib/printer.h"

printer::printer(QWidget* parent)
    : xpcommand(QStringLiteral("打印"), QLatin1Char('P'), QStringLiteral("images/print.bmp"), parent)
{
}
