#pragma once

#include "ui/classlib/xpcommand.h"

// The 导入(I) button of the list screens; screens give it its action.
class import_ : public xpcommand
{
    Q_OBJECT
public:
    explicit import_(QWidget* parent = nullptr);
};
