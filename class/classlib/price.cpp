/*
 * Builds a NumberBox with the PriceDec decimals set at construction time.
 */
#include "class/classlib/price.h"

#include "core/proc/AppState.h"

price::price(QWidget* parent, int widthPixels) : NumberBox(widthPixels, app().PriceDec, parent) {}
