/*
 * Supplies the caption, access letter and picture to xpcommand.
 */
#include "ui/classlib/preview.h"

preview::preview(QWidget* parent)
    : xpcommand(QStringLiteral("预览"), QLatin1Char('V'), QStringLiteral("images/preview.bmp"), parent)
{
}
