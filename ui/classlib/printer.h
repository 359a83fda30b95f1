#pragma once

#include "ui/classlib/xpcommand.h"

// The 打印(P) button; screens give it its action.
class printer : public xpcommand
{
    Q_OBJECT
public:
    explicit printer(QWidget* parent = nullptr);
};
