#pragma once

#include <QAccessibleWidget>

// A window: a frame, or a dialog (in the modal state while it is shown modal).
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget* window);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
};
