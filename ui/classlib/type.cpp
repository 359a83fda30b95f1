/*
 * Passes caption, access key T and picture to xpcommand.
 */
#include "ui/classlib/type.h"

type::type(QWidget* parent)
    : xpcommand(QStringLiteral("分类"), QLatin1Char('T'), QStringLiteral("images/type.bmp"), parent)
{
}
