#pragma once

#include "ui/classlib/NumberBox.h"

// A quantity box: AmountDec decimals, value 0 when created.
class amount : public NumberBox
{
    Q_OBJECT
public:
    explicit amount(QWidget* parent = nullptr, int widthPixels = 100);
};
