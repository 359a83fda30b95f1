#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QLineEdit>

// A single-line text box that selects its whole content when the operator enters it and offers the edit
// menu on a right-click. A password box is one with a masking echo mode.
class xptextbox : public QLineEdit, public ThemeAware
{
    Q_OBJECT
public:
    explicit xptextbox(QWidget* parent = nullptr);

    void ThemeChange(int) override {}
    // Holds the box to the width of the database field it is stored in, counted in GBK bytes while typing,
    // so that nothing is cut when it is saved; what does not fit is refused with the reason.
    void fitField(const QString& field);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
