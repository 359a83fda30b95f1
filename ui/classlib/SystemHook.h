#pragma once

#include <QObject>
#include <QPointer>

class QPalette;
class QWidget;

// The theme watcher: reads the desktop's colours into ThemeType and passes every change to the open windows
// and to the objects of the main window (the desktop). One object for the run, created by the start-up.
//
// The desktop's style is read from the application palette (Qt has no visual-style name):
//   -1  a dark palette (window colour darker than middle gray), or an accent (highlight) colour of a hue our
//       pictures do not match: red, orange, yellow, purple, pink. Blue pictures; title bands keep their
//       colour.
//    0  a blue accent: hue 165 to 264 degrees;
//    1  a gray accent: saturation below 40 of 255, so neutral that it has no hue to speak of;
//    2  a green accent: hue 75 to 164 degrees.
// The accent decides because the window colour of nearly every light desktop is a neutral gray.
class SystemHook : public QObject
{
    Q_OBJECT
public:
    explicit SystemHook(QObject* parent = nullptr);

    // Reads the theme into ThemeType and passes it on, then follows the main window's theme and palette
    // notifications (QEvent::ThemeChange, QEvent::ApplicationPaletteChange).
    void Init();
    // Reads the theme again, stores it in ThemeType and passes it on.
    void themechange();

    static int GetThemeType();
    static int GetThemeType(const QPalette& palette);
    // Calls ThemeChange(nType) on every open window and every object placed on the main window, skipping
    // silently those that lack it or fail in it.
    static void passTheme(int nType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_watched;
    bool m_pending = false;
};
