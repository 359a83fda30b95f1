#pragma once

#include "ui/classlib/xpoptiongroup.h"

// The choice of the grid that printing and export act on: "汇总" (value 1, selected) or "明细" (value 2),
// drawn as toggle buttons.
class reportgroup : public xpoptiongroup
{
    Q_OBJECT
public:
    explicit reportgroup(QWidget* parent = nullptr);
};
