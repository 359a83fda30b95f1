/*
 * Builds a NumberBox with the AmountDec decimals set at construction time.
 */
#include "class/classlib/amount.h"

#include "core/proc/AppState.h"

amount::amount(QWidget* parent, int widthPixels) : NumberBox(widthPixels, app().AmountDec, parent) {}
