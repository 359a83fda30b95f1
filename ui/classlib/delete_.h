#pragma once

#include "ui/classlib/xpcommand.h"

// The 删除(D) button; screens give it its action.
// (The trailing underscore: delete is a C++ keyword.)
class delete_ : public xpcommand
{
    Q_OBJECT
public:
    explicit delete_(QWidget* parent = nullptr);
};
