#pragma once

#include "ui/classlib/xpcommand.h"

// The 保存(S) button; screens give it its action.
class save : public xpcommand
{
    Q_OBJECT
public:
    explicit save(QWidget* parent = nullptr);
};
