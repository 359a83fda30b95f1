#pragma once

#include "ui/classlib/xpcommand.h"

// The 导出(E) button; screens give it its action.
class excel : public xpcommand
{
    Q_OBJECT
public:
    explicit excel(QWidget* parent = nullptr);
};
