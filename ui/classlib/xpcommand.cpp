/*
 * Composes button captions with their access keys and handles the key press itself. Every
 * constructor and dialogButton() set the text through setCaption(), so captionWithKey() alone
 * fixes its form: "添加" with A becomes "添加(&A)", where the ampersand makes Qt register Alt+A.
 */
#include "ui/classlib/xpcommand.h"

#include "core/data/AppState.h"

#include <QShortcutEvent>

xpcommand::xpcommand(QWidget* parent) : xpcommand(QStringLiteral("Command1"), QChar(), QString(), parent) {}

xpcommand* xpcommand::dialogButton(QWidget* parent, const char* name, const QString& caption, QChar key)
{
    auto* c = new xpcommand(parent);
    c->setObjectName(QLatin1String(name));
    c->setCaption(caption, key);
    c->setMinimumWidth(80);
    return c;
}

xpcommand::xpcommand(const QString& text, QChar key, const QString& picture, QWidget* parent)
    : QPushButton(parent)
{
    // Keeps Enter in a dialog from pressing this button merely because it is an auto-default one.
    setAutoDefault(false);
    setCaption(text, key);
    if (!picture.isEmpty()) {
        setIcon(QIcon(app().resource(picture)));
        setIconSize(QSize(16, 16));
    }
}

QString xpcommand::captionWithKey(const QString& text, QChar key)
{
    if (key.isNull())
        return text;
    return text + QStringLiteral("(&") + key + QLatin1Char(')');
}

void xpcommand::setCaption(const QString& text, QChar key)
{
    setText(captionWithKey(text, key));
}

bool xpcommand::event(QEvent* event)
{
    // An ambiguous key goes on to QPushButton. An unambiguous one ends here even when the button
    // is hidden or disabled.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        if (isEnabled() && isVisible()) {
            setFocus(Qt::ShortcutFocusReason);
            click();
        }
        return true;
    }
    return QPushButton::event(event);
}
