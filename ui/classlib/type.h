#pragma once

#include "ui/classlib/xpcommand.h"

// The 分类(T) button; screens give it its action.
class type : public xpcommand
{
    Q_OBJECT
public:
    explicit type(QWidget* parent = nullptr);
};
