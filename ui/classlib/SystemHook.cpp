/*
 * Turns the application palette into a theme number, stores it and hands it to the open windows.
 * Init() does this once and installs an event filter on the main window; from then on a theme or
 * palette event schedules themechange(), which repeats the reading and the passing.
 */
#include "ui/classlib/SystemHook.h"

#include "ui/classlib/MainWindow.h"
#include "ui/classlib/ThemeAware.h"
#include "core/data/AppState.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QTimer>

SystemHook::SystemHook(QObject* parent) : QObject(parent) {}

int SystemHook::GetThemeType()
{
    return GetThemeType(QGuiApplication::palette());
}

int SystemHook::GetThemeType(const QPalette& palette)
{
    if (palette.color(QPalette::Active, QPalette::Window).lightness() < 128)
        return -1;
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight).toHsv();
    // Must come before the hue tests: a pure gray has hue -1 and would otherwise end at the last
    // return.
    if (accent.hsvSaturation() < 40)
        return 1;
    const int hue = accent.hsvHue();
    if (hue >= 75 && hue < 165)
        return 2;
    if (hue >= 165 && hue < 265)
        return 0;
    return -1;
}

void SystemHook::passTheme(int nType)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        ThemeAware::pass(w, nType);
    // Child windows were already reached among the top-level widgets; children that are no widgets
    // are passed too.
    if (QMainWindow* main = mainWindow())
        for (QObject* child : main->children())
            if (auto* w = qobject_cast<QWidget*>(child); !w || !w->isWindow())
                ThemeAware::pass(child, nType);
}

void SystemHook::Init()
{
    app().ThemeType = GetThemeType();
    passTheme(app().ThemeType);
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = mainWindow();
    if (m_watched)
        m_watched->installEventFilter(this);
}

void SystemHook::themechange()
{
    app().ThemeType = GetThemeType();
    passTheme(app().ThemeType);
}

bool SystemHook::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the desktop's theme brings both notifications; the windows are re-themed once.
    if (watched == m_watched && !m_pending &&
        (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange)) {
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so that a change arriving during it schedules another pass.
            m_pending = false;
            themechange();
        });
    }
    return QObject::eventFilter(watched, event);
}
