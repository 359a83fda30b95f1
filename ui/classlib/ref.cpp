/*
 * Gives xpcommand the caption, access letter and picture it needs.
 */
#include "ui/classlib/ref.h"

ref::ref(QWidget* parent)
    : xpcommand(QStringLiteral("刷新"), QLatin1Char('R'), QStringLiteral("images/refresh.bmp"), parent)
{
}
