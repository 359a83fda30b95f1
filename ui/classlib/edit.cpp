/*
 * Supplies xpcommand with this button's caption, access letter and picture.
 */
#include "ui/classlib/edit.h"

edit::edit(QWidget* parent)
    : xpcommand(QStringLiteral("修改"), QLatin1Char('E'), QStringLiteral("images/edit.bmp"), parent)
{
}
