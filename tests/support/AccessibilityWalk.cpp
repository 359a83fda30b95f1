/*
 * Checks a window's accessibility tree and returns what it finds as lines of text. findings judges
 * the window itself, then hands its children to walk, which goes depth first and appends to one
 * shared list. A clash of access keys shows only across the whole tree, so walk just gathers them
 * in a map, and findings reads that map at the end.
 */
#include "support/AccessibilityWalk.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QWidget>

#include <algorithm>

namespace AccessibilityWalk {

namespace {

// Roles that must carry a name even when the element cannot take the focus; walk adds the
// focusable ones.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Narrower than isControl: check boxes, radio buttons and drop-down buttons are not asked for a
// press action.
bool pressable(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::Link || role == QAccessible::ButtonMenu;
}

// The rows and cells of a list or table are its contents, named by what they show.
bool holdsItems(QAccessible::Role role)
{
    return role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List ||
           role == QAccessible::ComboBox;
}

// Falls back from the accessible name to the object name, the class name and last the role number,
// so a step of the path is not blank: a nameless QLineEdit without an object name reads
// "QLineEdit".
QString label(QAccessibleInterface* iface)
{
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (!name.isEmpty())
        return name;
    // An interface need not have a QObject behind it; then the role number is what remains.
    if (QObject* o = iface->object())
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                         : o->objectName();
    return QStringLiteral("(%1)").arg(int(iface->role()));
}

// The access key a control's caption gives (the letter after "&"), with what shows it; none for the rest.
QString accessKeyOf(QObject* o)
{
    // Stays empty for a null object too, as qobject_cast passes null through. A label counts only
    // with a buddy, because its "&" moves the focus there.
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(o))
        caption = button->text();
    else if (auto* label = qobject_cast<QLabel*>(o); label && label->buddy())
        caption = label->text();
    else if (auto* group = qobject_cast<QGroupBox*>(o))
        caption = group->title();
    // "&Save" gives "Alt+S"; "&&" is a plain ampersand and gives no key.
    return QKeySequence::mnemonic(caption).toString();
}

using AccessKeys = QMap<QString, QStringList>;

void walk(QAccessibleInterface* iface, const QString& path, QStringList& out, int depth, AccessKeys& keys)
{
    const QAccessible::State state = iface->state();
    // Leaving here drops the whole subtree, so access keys on hidden pages do not clash with
    // visible ones. The depth limit ends the recursion should the tree lead back into itself.
    if (state.invisible || depth > 64)
        return;
    const QAccessible::Role role = iface->role();
    const QString here = path + QStringLiteral(" › ") + label(iface);
    // Gathered before any check, so a key counts whatever the role. Two elements with the same
    // label still make two entries.
    if (const QString key = accessKeyOf(iface->object()); !key.isEmpty())
        keys[key] << label(iface);
    // Whatever takes the focus counts as a control, except Client, the role of a plain widget.
    const bool control = isControl(role) || (state.focusable && role != QAccessible::Client);
    const QString name = iface->text(QAccessible::Name);
    // At most one of the two name findings is given: blanks alone are no name, "+" is a name that
    // says nothing, "+1" passes.
    if (control && name.trimmed().isEmpty())
        out << here + QStringLiteral(": no name (role %1)").arg(int(role));
    else if (control && std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        out << here + QStringLiteral(": a name that does not say what it is");
    if (state.editable && state.readOnly)
        out << here + QStringLiteral(": both editable and read-only");
    if (pressable(role)) {
        QAccessibleActionInterface* actions = iface->actionInterface();
        // The null test must come first. A disabled button is let off, as it cannot be pressed at
        // that moment anyway.
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            if (!state.disabled)
                out << here + QStringLiteral(": a button without a press action");
    }
    // The container has been checked by now; going on would report its cells one by one.
    if (holdsItems(role))
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            walk(child, here, out, depth + 1, keys);
}

} // namespace

// The window must not be null: its title is read before anything is checked.
QStringList findings(QWidget* window)
{
    QStringList out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    QString name = window->windowTitle();
    if (name.isEmpty())
        name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                              : window->objectName();
    // Without an interface there is no tree to judge, so this is the sole finding.
    if (!root)
        return {name + QStringLiteral(": no accessible interface")};
    const QAccessible::Role role = root->role();
    if (role != QAccessible::Window && role != QAccessible::Dialog)
        out << name + QStringLiteral(": a window reported with role %1, not as a window or dialog")
                          .arg(int(role));
    // A modal window needs both the dialog role and the modal state; missing either one is
    // reported.
    if (window->isModal() && (role != QAccessible::Dialog || !root->state().modal))
        out << name + QStringLiteral(": a modal window that is not a dialog in the modal state");
    // Asks the interface, not the variable name, whose fallbacks would hide a missing title.
    if (root->text(QAccessible::Name).trimmed().isEmpty())
        out << name + QStringLiteral(": a window without a name");
    AccessKeys keys;
    // Starts below the root, which was judged above by rules of its own.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i))
            walk(child, name, out, 1, keys);
    // Alt with a letter that two controls share only moves between them: neither is pressed.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it->size() > 1)
            out << name + QStringLiteral(": the access key %1 on %2").arg(it.key(), it->join(QStringLiteral(", ")));
    return out;
}

} // namespace AccessibilityWalk
