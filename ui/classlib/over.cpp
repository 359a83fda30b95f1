/*
 * Hands this button's caption, access letter and picture to xpcommand.
 */
#include "ui/classlib/over.h"

over::over(QWidget* parent)
    : xpcommand(QStringLiteral("完成"), QLatin1Char('O'), QStringLiteral("images/ok.bmp"), parent)
{
}
