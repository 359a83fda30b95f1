#pragma once

#include "ui/classlib/xpcommand.h"

// The 完成(O) button; screens give it its action.
class over : public xpcommand
{
    Q_OBJECT
public:
    explicit over(QWidget* parent = nullptr);
};
