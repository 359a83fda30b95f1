/*
 * Presents a control to assistive tools as something that can be pressed, and turns their press
 * action into Pressable::click(). The widget need not be a QLabel or a Pressable by type, so both
 * are looked for at run time.
 */
#include "ui/classlib/PressAccessible.h"

#include "ui/classlib/Pressable.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

PressAccessible::PressAccessible(QWidget* control, QAccessible::Role role) : QAccessibleWidget(control, role)
{
}

QString PressAccessible::text(QAccessible::Text t) const
{
    QString s = QAccessibleWidget::text(t);
    // A name set on the widget comes first; a label without one is named by its text.
    if (t == QAccessible::Name && s.isEmpty())
        if (auto* label = qobject_cast<QLabel*>(widget()))
            s = label->text();
    return s;
}

QStringList PressAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // A disabled control does not offer the press action, and doAction() ignores a request for it.
    if (widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void PressAccessible::doAction(const QString& actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!widget()->isEnabled())
        return;
    // Later, as Qt's buttons do: the module opened may be a modal window, whose loop must not run inside the
    // assistive tool's call.
    QPointer<QWidget> control = widget();
    // The control may be destroyed or disabled before the timer fires, so both are checked again.
    QTimer::singleShot(0, control, [control] {
        if (control && control->isEnabled())
            if (auto* p = dynamic_cast<Pressable*>(control.data()))
                p->click();
    });
}

QStringList PressAccessible::keyBindingsForAction(const QString& actionName) const
{
    // These are the keys the control is expected to answer to; they are only reported here, not
    // handled.
    if (actionName == pressAction())
        return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
