/*
 * Gives xpcommand this button's caption, access letter and picture.
 */
#include "ui/classlib/excel.h"

excel::excel(QWidget* parent)
    : xpcommand(QStringLiteral("导出"), QLatin1Char('E'), QStringLiteral("images/excel.bmp"), parent)
{
}
