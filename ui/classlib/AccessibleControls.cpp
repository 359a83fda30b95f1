#include "ui/classlib/AccessibleControls.h"

#include "ui/classlib/PressAccessible.h"
#include "ui/classlib/Pressable.h"
#include "ui/classlib/TextBoxAccessible.h"
#include "ui/classlib/WindowAccessible.h"
#include "ui/classlib/link_.h"
#include "ui/classlib/xptextbox.h"

#include <QAccessible>

namespace {

// Called for each class of the object from the most derived one up, until a factory answers.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A window made from a plain widget (module windows, the splash, the wait message) or a dialog that no
    // class on the way up described otherwise; Qt reports neither a modal state nor, for the former, a
    // window.
    if ((className == QLatin1String("QWidget") && widget->isWindow()) ||
        className == QLatin1String("QDialog"))
        return new WindowAccessible(widget);
    if (auto* box = qobject_cast<xptextbox*>(widget))
        return new TextBoxAccessible(box);
    if (dynamic_cast<Pressable*>(widget))
        return new PressAccessible(widget, qobject_cast<link_*>(widget) ? QAccessible::Link
                                                                        : QAccessible::PushButton);
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void install()
{
    // Qt tries the factories installed last first, so this one comes before the one for Qt's own widgets.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

} // namespace AccessibleControls
