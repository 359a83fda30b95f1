#include "ui/classlib/select_.h"

select_::select_(QWidget* parent) : xpcommand(QStringLiteral("…"), QChar(), QString(), parent)
{
    // It sits beside a box: as narrow as its one character allows.
    setFixedWidth(fontMetrics().horizontalAdvance(text()) + 16);
}
