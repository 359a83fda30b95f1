#pragma once

#include "ui/classlib/xpcommand.h"

// The 退出(X) button: closes the window it is placed on, and only that one.
// (The trailing underscore keeps the class apart from the C library's function exit.)
class exit_ : public xpcommand
{
    Q_OBJECT
public:
    explicit exit_(QWidget* parent = nullptr);
};
