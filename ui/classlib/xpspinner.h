#pragma once

#include <QSpinBox>

// A spinner that selects its whole content when the operator enters it. A right-click opens the edit menu
// of the text boxes, so that its menu speaks Chinese like theirs.
class xpspinner : public QSpinBox
{
    Q_OBJECT
public:
    explicit xpspinner(QWidget* parent = nullptr);

    // The whole numbers from `minimum` to `maximum`, for the arrows and for typing alike; a typed value
    // outside them is refused with the reason.
    void holdTo(int minimum, int maximum);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
