/*
 * Also sets Import as object name and the plain caption as accessible name.
 */
#include "ui/classlib/import_.h"

import_::import_(QWidget* parent)
    : xpcommand(QStringLiteral("导入"), QLatin1Char('I'), QStringLiteral("images/import.bmp"), parent)
{
    setObjectName(QStringLiteral("Import"));
    setAccessibleName(QStringLiteral("导入"));
}
