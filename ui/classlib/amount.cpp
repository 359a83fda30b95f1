/*
 * Builds a NumberBox with the AmountDec of the application state.
 */
#include "ui/classlib/amount.h"

#include "core/data/AppState.h"

amount::amount(QWidget* parent, int widthPixels) : NumberBox(widthPixels, app().AmountDec, parent) {}
