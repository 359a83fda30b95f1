#pragma once

#include <QAccessibleWidget>

// A Pressable control as a button (or link) with a press action. Its pictures and caption are its look,
// not controls of their own, so it shows no children.
class PressAccessible : public QAccessibleWidget
{
public:
    PressAccessible(QWidget* control, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};
