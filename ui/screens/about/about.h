#pragma once

#include "ui/classlib/xpform.h"

// The 关于 window: the program's picture and version, and the way to its help.
class about : public xpform
{
    Q_OBJECT
public:
    explicit about(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
