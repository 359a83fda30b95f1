#pragma once

#include <QPlainTextEdit>

// A multi-line edit box that selects its whole content when the operator enters it and offers the edit menu
// on a right-click. Tab moves to the next control, as in every other box.
class xpedit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit xpedit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
