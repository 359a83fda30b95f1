#pragma once

#include "ui/classlib/xpcommand.h"

// The 刷新(R) button; screens give it its action.
class ref : public xpcommand
{
    Q_OBJECT
public:
    explicit ref(QWidget* parent = nullptr);
};
