/*
 * Fixes the two captions of a toggle-button option group.
 */
#include "ui/classlib/reportgroup.h"

reportgroup::reportgroup(QWidget* parent) : xpoptiongroup(Look::ToggleButtons, parent)
{
    setCaptions(QStringLiteral("汇总"), QStringLiteral("明细"));
}
