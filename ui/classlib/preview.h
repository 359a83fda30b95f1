#pragma once

#include "ui/classlib/xpcommand.h"

// The 预览(V) button; screens give it its action.
class preview : public xpcommand
{
    Q_OBJECT
public:
    explicit preview(QWidget* parent = nullptr);
};
