/*
 * Builds a label captioned "Label1" unless the caller passes a caption.
 */
#include "ui/classlib/xplabel.h"

xplabel::xplabel(QWidget* parent) : xplabel(QStringLiteral("Label1"), parent) {}

xplabel::xplabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}
