#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QComboBox>

// A combo box that takes part in the theme protocol without changing its look.
class xpcombobox : public QComboBox, public ThemeAware
{
    Q_OBJECT
public:
    explicit xpcombobox(QWidget* parent = nullptr);

    void ThemeChange(int) override {}
};
