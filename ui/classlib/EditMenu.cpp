/*
 * Builds the shortcut menu of a text box in two steps. targetOf reads the box's state once and
 * wraps its edit operations in functions that check, when run, whether the box still exists;
 * create turns the result into menu items, enabled by that state. exec opens such a menu and
 * deletes it after it closes. Highlighting an item sends its status text to the box as an event,
 * and closing the menu sends an empty one.
 */
#include "ui/classlib/EditMenu.h"

#include "core/data/AppState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusTipEvent>
#include <functional>

namespace {

// What the menu needs of a box, whatever its kind.
struct Target
{
    bool selection = false;
    bool masked = false;
    bool readOnly = false;
    std::function<void()> undo, redo, cut, copy, paste, remove, selectAll;
};

// An action on the box while it exists; one that changes the text does nothing in a read-only box.
template <class Box, class Action> std::function<void()> on(Box* box, Action action, bool changes)
{
    // The weak pointer is captured by value, so a box destroyed before the action runs leaves it
    // null and the action does nothing. isReadOnly is asked again at that moment because the box
    // can change after the menu was built.
    QPointer<Box> p(box);
    return [p, action, changes] {
        if (p && !(changes && p->isReadOnly()))
            (p.data()->*action)();
    };
}

// A template, because the two box classes share these member names but no base class that declares
// them.
template <class Box> void bindCommon(Target& t, Box* box)
{
    t.readOnly = box->isReadOnly();
    t.undo = on(box, &Box::undo, true);
    t.redo = on(box, &Box::redo, true);
    t.cut = on(box, &Box::cut, true);
    t.copy = on(box, &Box::copy, false);
    t.paste = on(box, &Box::paste, true);
    t.selectAll = on(box, &Box::selectAll, false);
}

void removeSelection(QPlainTextEdit* edit)
{
    // textCursor gives a copy: removing through it changes the document, and setTextCursor then
    // makes the box take over its position.
    QTextCursor c = edit->textCursor();
    c.removeSelectedText();
    edit->setTextCursor(c);
}

Target targetOf(QWidget* box)
{
    Target t;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        bindCommon(t, line);
        t.selection = line->hasSelectedText();
        t.masked = line->echoMode() != QLineEdit::Normal;
        // Without a selection del removes the character after the cursor; the menu item is enabled
        // only with one.
        t.remove = on(line, &QLineEdit::del, true);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        bindCommon(t, edit);
        t.selection = edit->textCursor().hasSelection();
        QPointer<QPlainTextEdit> p(edit);
        t.remove = [p] {
            if (p && !p->isReadOnly())
                removeSelection(p);
        };
    }
    return t;
}

void showStatus(QWidget* box, const QString& text)
{
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(box, &tip);
}

} // namespace

namespace EditMenu {

QMenu* create(QWidget* box, QWidget* parent)
{
    const Target t = targetOf(box);
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("EditMenu"));
    QPointer<QWidget> target(box);

    const auto item = [&](const QString& text, const QKeySequence& key, const QString& status,
                          const char* picture, bool enabled, const std::function<void()>& action) {
        QAction* a = menu->addAction(text);
        if (picture)
            a->setIcon(QIcon(app().resource(QLatin1String(picture))));
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        a->setStatusTip(status);
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, menu, action);
    };

    // Masked text is never copied out of its box; a read-only box is never changed.
    const bool out = t.selection && !t.masked;
    const bool change = !t.readOnly;
    const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();

    // Undo and redo are enabled whatever the box's state; in a read-only box they do nothing when
    // chosen.
    item(QStringLiteral("撤消编辑操作(&U)"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         QStringLiteral("撤消上一次命令或操作"), "images/undo.bmp", true, t.undo);
    item(QStringLiteral("重做编辑操作(&D)"), QKeySequence(Qt::CTRL | Qt::Key_R),
         QStringLiteral("重做上一次命令或操作"), "images/redo.bmp", true, t.redo);
    menu->addSeparator();
    // A password box with a selection has out false, so cut and copy are disabled while delete,
    // which puts nothing on the clipboard, stays enabled; a read-only box keeps copy but loses
    // cut, paste and delete.
    item(QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X),
         QStringLiteral("移去选定内容并将其放入剪贴板"), "images/Cut.bmp", out && change, t.cut);
    item(QStringLiteral("复制(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C),
         QStringLiteral("将选定内容复制到剪贴板上"), "images/Copy.bmp", out, t.copy);
    item(QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("粘贴剪贴板上的内容"),
         "images/Paste.bmp", clipboardText && change, t.paste);
    item(QStringLiteral("删除(&D)"), QKeySequence(), QStringLiteral("移去选定内容，并且不将其放到剪贴板上"),
         "images/Delete.bmp", t.selection && change, t.remove);
    menu->addSeparator();
    item(QStringLiteral("全选(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A),
         QStringLiteral("选定当前窗口中的所有文本或数据项"), nullptr, true, t.selectAll);

    QObject::connect(menu, &QMenu::hovered, menu, [target](QAction* a) {
        if (target)
            showStatus(target, a->statusTip());
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [target] {
        if (target)
            showStatus(target, QString());
    });
    return menu;
}

void exec(QWidget* box, const QPoint& globalPos)
{
    // The box owns the menu too, so that a box destroyed meanwhile takes its menu along.
    QPointer<QMenu> menu = create(box, box);
    menu->exec(globalPos);
    // exec runs its own event loop, in which the box and its menu may be destroyed; the pointer is
    // then null and the delete does nothing.
    delete menu.data();
}

} // namespace EditMenu
