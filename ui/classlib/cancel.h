#pragma once

#include "ui/classlib/xpcommand.h"

// The 放弃(C) button; screens give it its action.
class cancel : public xpcommand
{
    Q_OBJECT
public:
    explicit cancel(QWidget* parent = nullptr);
};
