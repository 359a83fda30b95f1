#pragma once

#include "ui/classlib/NumberBox.h"

// A price or amount-of-money box: PriceDec decimals, value 0 when created.
class price : public NumberBox
{
    Q_OBJECT
public:
    explicit price(QWidget* parent = nullptr, int widthPixels = 100);
};
