#pragma once

#include "ui/classlib/xpcommand.h"

// The 新建(N) button, its caption " 新建" beginning with a blank; screens give it its action.
// (The trailing underscore: new is a C++ keyword.)
class new_ : public xpcommand
{
    Q_OBJECT
public:
    explicit new_(QWidget* parent = nullptr);
};
