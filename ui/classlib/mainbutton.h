#pragma once

#include "ui/classlib/xplabel.h"

// A group heading of the desktop; it does nothing when clicked.
class mainbutton : public xplabel
{
    Q_OBJECT
public:
    explicit mainbutton(const QString& caption, QWidget* parent = nullptr);
};
