#pragma once

#include "ui/classlib/ThemeAware.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class QLabel;
class QPushButton;

// The base of every module window: the program icon, a background picture that follows the theme, centring
// over the main window, and the module permission check. The caption is the window's title and at the same
// time the module name the check looks up.
//
// A module window is a top-level window owned by the main window (Qt::Window with the main window as
// parent), not a sub-window of a QMdiArea: the desktop fills the whole main window with live controls, which
// an MDI area could show only as its background; an owned window stays above the main window (never lost
// behind it), can be moved freely, and is a real modal dialog when it has to be one.
//
// Opening: the screen's constructor builds the controls; Init runs before the window is ever shown, a screen
// first doing its own work and then returning its base class's Init (screen, then editform, then xpform).
// A window that Init refuses is destroyed without having been visible:
//
//   if (auto* w = xpform::open<goodstype>()) ...      // modeless; deletes itself when closed
//   pickgoods dlg;  if (dlg.exec()) use(dlg.result);  // modal, on the caller's stack
//
// On its first showing the window orders its tab stops by position, from the top left, and gives every
// input control that a label names through its buddy the label's text without the colon as accessible name;
// a grid that no label names takes the window's caption.
class xpform : public QWidget, public ThemeAware
{
    Q_OBJECT
public:
    // parent: the owning window; by default the main window.
    explicit xpform(QWidget* parent = nullptr);

    template <class W, class... Args> static W* open(Args&&... args)
    {
        auto* w = new W(std::forward<Args>(args)...);
        if (!w->start()) {
            delete w;
            return nullptr;
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->showCentred();
        return w;
    }

    // Modal: runs Init and, when it lets the window open, shows it modal over the main window and returns
    // when the window is hidden or closed. False when Init refused the window, which was never shown.
    bool exec();
    // Runs Init once and keeps its answer.
    bool start();
    // Shows the window centred over the main window (over the screen while that is hidden) and brings it
    // to the front; one that grows with the screen first takes most of the screen it opens on.
    void showCentred();
    // For windows of a grid (the reports): opened as large as most of the screen, never smaller than made.
    void setGrowsWithScreen(bool on) { m_growsWithScreen = on; }
    // Brings an open window to the front, restoring it when minimised.
    static void bringToFront(QWidget* window);

    // Sets the background picture for the theme, then passes ThemeChange to each object placed directly on
    // the window, skipping silently those that lack it or fail in it.
    void themechange(int nType);
    void ThemeChange(int nType) override { themechange(nType); }
    // The background picture, relative to the program folder.
    QString Picture() const { return m_picture; }

    // The tab order by position: rows from the top, left to right within a row. Widgets inside a focusable
    // widget keep the order it gives them.
    void arrangeTabOrder();
    void setAutoTabOrder(bool on) { m_autoTabOrder = on; }

    // The button that Enter presses when the focused control does not take the key itself (an editor's 完成);
    // drawn as the default. A focused button is pressed by Enter in any case.
    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const;

    // The open top-level window captioned exactly `caption`, other than `except`; nullptr when none is.
    static QWidget* openWindow(const QString& caption, const QWidget* except = nullptr);

protected:
    // A title label: larger and bold.
    static void setTitleLook(QLabel* label);
    // The picture of a title band, a file of the program folder shown 48 pixels square.
    static void setTitlePicture(QLabel* label, const QString& file);

    // Applies the current theme and checks the permission; false keeps the window from opening.
    virtual bool Init();
    // The permission check for the caption: true when it names no module, for the administrator, and for an
    // operator with a Permit row for the module. Refusals and failed queries are reported here.
    bool permissioncheck() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // F1 over a modal window, where the program-wide help key does not reach.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void nameInputsByLabels();

    QString m_picture;
    QPixmap m_background;
    QPixmap m_scaled;
    enum class Started { No, Yes, Refused } m_started = Started::No;
    bool m_autoTabOrder = true;
    bool m_growsWithScreen = false;
    bool m_tabsArranged = false;
    QPointer<QEventLoop> m_loop;
    QPointer<QPushButton> m_defaultButton;
};
