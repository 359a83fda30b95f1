/*
 * Builds a bold label with its caption as accessible name.
 */
#include "ui/classlib/mainbutton.h"

mainbutton::mainbutton(const QString& caption, QWidget* parent) : xplabel(caption, parent)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setAccessibleName(caption);
}
