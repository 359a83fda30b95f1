#pragma once

#include "ui/classlib/xpcommand.h"

// The "…" button beside a box, which screens give a pick action; no access key and no picture.
// (The trailing underscore keeps the class apart from the C library's function select.)
class select_ : public xpcommand
{
    Q_OBJECT
public:
    explicit select_(QWidget* parent = nullptr);
};
