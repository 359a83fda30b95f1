/*
 * Looks up its window at the moment of each click.
 */
#include "ui/classlib/exit_.h"

exit_::exit_(QWidget* parent)
    : xpcommand(QStringLiteral("退出"), QLatin1Char('X'), QStringLiteral("images/exit.bmp"), parent)
{
    connect(this, &QPushButton::clicked, this, [this] { window()->close(); });
}
