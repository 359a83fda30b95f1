/*
 * Constructs the combo box, leaving its QComboBox behaviour as it is.
 */
#include "ui/classlib/xpcombobox.h"

xpcombobox::xpcombobox(QWidget* parent) : QComboBox(parent) {}
