#pragma once

#include "ui/classlib/xptextbox.h"
#include "core/proc/NumberMask.h"

// A numeric text box: its mask is fixed when the box is created, from its width and a number of decimals
// (see NumberMask::box), so that a setting changed later reaches only boxes created afterwards. Typing is
// held to the mask; leaving the box shows the value with the mask's decimals.
class NumberBox : public xptextbox
{
    Q_OBJECT
public:
    NumberBox(int widthPixels, int decimals, QWidget* parent);

    const NumberMask& mask() const { return m_mask; }
    QString InputMask() const { return m_mask.pattern(); }

    Currency value() const;
    void setValue(Currency value);

    QSize sizeHint() const override;

private:
    NumberMask m_mask;
    int m_width;
};
