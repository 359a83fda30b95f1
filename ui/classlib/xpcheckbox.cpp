/*
 * Constructs the check box, captioned Check1 when no caption is given.
 */
#include "ui/classlib/xpcheckbox.h"

xpcheckbox::xpcheckbox(QWidget* parent) : xpcheckbox(QStringLiteral("Check1"), parent) {}

xpcheckbox::xpcheckbox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}
