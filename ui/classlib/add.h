#pragma once

#include "ui/classlib/xpcommand.h"

// The 添加(A) button; screens give it its action.
class add : public xpcommand
{
    Q_OBJECT
public:
    explicit add(QWidget* parent = nullptr);
};
