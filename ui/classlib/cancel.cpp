/*
 * Passes the button's caption, access letter and picture to xpcommand.
 */
#include "ui/classlib/cancel.h"

cancel::cancel(QWidget* parent)
    : xpcommand(QStringLiteral("放弃"), QLatin1Char('C'), QStringLiteral("images/undo.bmp"), parent)
{
}
