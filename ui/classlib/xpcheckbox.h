#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QCheckBox>

// A check box that takes part in the theme protocol without changing its look.
class xpcheckbox : public QCheckBox, public ThemeAware
{
    Q_OBJECT
public:
    explicit xpcheckbox(QWidget* parent = nullptr);
    explicit xpcheckbox(const QString& caption, QWidget* parent = nullptr);

    void ThemeChange(int) override {}
};
