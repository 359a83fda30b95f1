/*
 * Gives NumberBox the decimals that app().PriceDec holds at construction.
 */
#include "ui/classlib/price.h"

#include "core/data/AppState.h"

price::price(QWidget* parent, int widthPixels) : NumberBox(widthPixels, app().PriceDec, parent) {}
