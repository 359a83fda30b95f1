/*
 * Passes xpcommand the caption, access letter and picture.
 */
#include "ui/classlib/new_.h"

new_::new_(QWidget* parent)
    : xpcommand(QStringLiteral(" 新建"), QLatin1Char('N'), QStringLiteral("images/new.bmp"), parent)
{
}
