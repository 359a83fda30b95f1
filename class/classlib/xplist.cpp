/*
 * A QListWidget under its own type, adding no behaviour here.
 */
#include "class/classlib/xplist.h"

xplist::xplist(QWidget* parent) : QListWidget(parent) {}
