#pragma once

#include "ui/classlib/xpcommand.h"

// The 修改(E) button; screens give it its action.
class edit : public xpcommand
{
    Q_OBJECT
public:
    explicit edit(QWidget* parent = nullptr);
};
