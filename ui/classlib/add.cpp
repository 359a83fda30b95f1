/*
 * Sets up an xpcommand button with caption, letter and picture.
 */
#include "ui/classlib/add.h"

add::add(QWidget* parent)
    : xpcommand(QStringLiteral("添加"), QLatin1Char('A'), QStringLiteral("images/add.bmp"), parent)
{
}
