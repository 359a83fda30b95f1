/*
 * Passes caption, access key S and picture to xpcommand.
 */
#include "ui/classlib/save.h"

save::save(QWidget* parent)
    : xpcommand(QStringLiteral("保存"), QLatin1Char('S'), QStringLiteral("images/save.bmp"), parent)
{
}
