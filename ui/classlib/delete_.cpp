/*
 * Hands xpcommand the caption, access letter and picture; adds no behaviour.
 */
#include "ui/classlib/delete_.h"

delete_::delete_(QWidget* parent)
    : xpcommand(QStringLiteral("删除"), QLatin1Char('D'), QStringLiteral("images/delete.bmp"), parent)
{
}
