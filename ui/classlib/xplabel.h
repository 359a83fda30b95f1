#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QLabel>

// A label. It takes the theme without changing its look; classes derived from it may follow the theme.
class xplabel : public QLabel, public ThemeAware
{
    Q_OBJECT
public:
    explicit xplabel(QWidget* parent = nullptr);
    explicit xplabel(const QString& caption, QWidget* parent = nullptr);

    void ThemeChange(int) override {}
};
