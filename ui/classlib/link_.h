#pragma once

#include "ui/classlib/Pressable.h"
#include "ui/classlib/xplabel.h"

// A web link: a hand pointer, the caption bold while the mouse is over it; a click, or Enter or Space while
// it has the focus, opens `url` in the system's web browser. (The trailing underscore keeps the class
// apart from the C library's function link.)
class link_ : public xplabel, public Pressable
{
    Q_OBJECT
public:
    explicit link_(QWidget* parent = nullptr);

    QString url;

    void open() const;
    void click() override { open(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Underlined while it has the focus, as a label draws no focus frame.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setBold(bool bold);
    void setUnderline(bool underline);
};
