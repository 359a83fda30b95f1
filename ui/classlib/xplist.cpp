/*
 * Constructs a list widget that adds nothing to QListWidget's own behaviour.
 */
#include "ui/classlib/xplist.h"

xplist::xplist(QWidget* parent) : QListWidget(parent) {}
