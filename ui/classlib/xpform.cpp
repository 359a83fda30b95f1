/*
 * Carries what the program's windows share: a one-time start with theme and permission check,
 * modal running, placing on the screen, a themed background, Enter and F1 handling, and the Tab
 * order. start() runs Init() once, and exec() calls start() before it shows the window and waits
 * in an event loop that hideEvent() ends. The window title must be set before start(), because the
 * permission check and the names given to grids read it. The Tab order is worked out at the first
 * show, when the layouts have placed the controls.
 */
#include "ui/classlib/xpform.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/ProgramHelp.h"
#include "ui/classlib/Theme.h"
#include "ui/classlib/xpgrid.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/ModulePermission.h"
#include "core/proc/MessageLayer.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace {

// A widget that hands its focus to a proxy does not count. isVisibleTo() also works while the
// window itself is still hidden.
bool isTabStop(const QWidget* w, const QWidget* window)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(window);
}

} // namespace

// Without a parent the main window becomes the owner; Qt::Window still makes this a window of its
// own.
xpform::xpform(QWidget* parent) : QWidget(parent ? parent : mainWindow(), Qt::Window)
{
    AccessibleControls::install();
    setWindowIcon(QIcon(app().resource(QStringLiteral("images/logo.ico"))));
    m_picture = Theme::backgroundPicture(0);
    m_background = Theme::background(0);
}

bool xpform::start()
{
    // The result is kept, so a second call neither repeats the check nor shows its message again.
    // Inputs are named after Init(), so that what it has set up is included.
    if (m_started == Started::No) {
        m_started = Init() ? Started::Yes : Started::Refused;
        if (m_started == Started::Yes)
            nameInputsByLabels();
    }
    return m_started == Started::Yes;
}

bool xpform::Init()
{
    themechange(app().ThemeType);
    return permissioncheck();
}

// Only Granted lets the window open. Unchecked refuses it as well, but reports through DataErr()
// instead of the permission message.
bool xpform::permissioncheck() const
{
    switch (ModulePermission::check(windowTitle(), app())) {
    case ModulePermission::Outcome::Granted:
        return true;
    case ModulePermission::Outcome::Refused:
        Msg::error(QStringLiteral("对不起，你没有此权限！"));
        return false;
    case ModulePermission::Outcome::Unchecked:
        DataErr();
        return false;
    }
    return false;
}

// The result tells whether the window was allowed to open, not what the operator did in it.
bool xpform::exec()
{
    if (!start())
        return false;
    // Closing may only hide the window, since the caller still uses the object after exec()
    // returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    showCentred();
    // The window may be hidden again before showCentred() returns. hideEvent() then had no loop to
    // quit, and a loop started now would have nothing to end it.
    if (!isVisible())
        return true;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    return true;
}

void xpform::showCentred()
{
    // A size set explicitly is kept; otherwise the window takes the size its contents ask for.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QWidget* main = mainWindow();
    QRect area;
    // The window is centred on a visible main window, or else on the primary screen.
    if (main && main->isVisible() && main != this)
        area = main->frameGeometry();
    const QScreen* screen = area.isValid() ? QGuiApplication::screenAt(area.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!area.isValid())
        area = available;
    // The layout stays; its grids take the room a larger screen gives.
    if (m_growsWithScreen && available.isValid())
        resize(std::max(width(), available.width() * 98 / 100),
               std::max(height(), available.height() * 90 / 100));
    QRect frame(QPoint(), size());
    frame.moveCenter(area.center());
    if (available.isValid()) {
        // std::clamp needs an upper bound not below the lower one, which the inner max ensures. A
        // window 2000 wide on a screen from 0 to 1919 would have the upper bound -81; it becomes
        // 0, so the left edge stays visible.
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() - frame.height())));
    }
    move(frame.topLeft());
    show();
    bringToFront(this);
}

void xpform::bringToFront(QWidget* window)
{
    // Only the minimised flag is taken away, so a maximised window comes back maximised.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void xpform::setTitlePicture(QLabel* label, const QString& file)
{
    label->setPixmap(QPixmap(app().resource(file)));
    label->setFixedSize(48, 48);
    label->setScaledContents(true);
}

void xpform::setTitleLook(QLabel* label)
{
    QFont f = label->font();
    f.setBold(true);
    // Relative to the label's present font: 10 points become 13.5, and a second call would enlarge
    // it again. Call it once for each label.
    f.setPointSizeF(f.pointSizeF() * 1.35);
    label->setFont(f);
}

QWidget* xpform::openWindow(const QString& caption, const QWidget* except)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && w->windowTitle() == caption)
            return w;
    return nullptr;
}

void xpform::themechange(int nType)
{
    m_picture = Theme::backgroundPicture(nType);
    m_background = Theme::background(nType);
    // The size has not changed, so paintEvent() would otherwise go on drawing the old theme's
    // picture.
    m_scaled = QPixmap();
    update();
    for (QObject* child : children())
        ThemeAware::pass(child, nType);
}

void xpform::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        return;
    // The background is scaled once for each size and then reused, so ordinary repaints only copy
    // it.
    if (m_scaled.size() != size()) {
        m_scaled = QPixmap(size());
        QPainter scaled(&m_scaled);
        Theme::paintBackground(scaled, rect(), m_background);
    }
    QPainter(this).drawPixmap(0, 0, m_scaled);
}

void xpform::resizeEvent(QResizeEvent* event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void xpform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring a minimised window, and
    // do not count as the first show.
    if (!event->spontaneous() && m_autoTabOrder && !m_tabsArranged) {
        m_tabsArranged = true;
        arrangeTabOrder();
    }
}

void xpform::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closing and hiding both pass here and end exec(). Minimising sends a spontaneous event,
    // which must not end it.
    if (!event->spontaneous() && m_loop)
        m_loop->quit();
}

void xpform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && ProgramHelp::available()) {
        ProgramHelp::open();
        return;
    }
    // The Enter key of the number pad carries the keypad modifier, so that one is ignored; Ctrl,
    // Shift or Alt with Enter is left to the base class.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter) {
        // Buttons of a plain window take only the space bar; the keyboard user expects Enter too. What no
        // control took presses the window's default button.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        // A focused button of this window goes before the default button, which is used only when
        // no such button has the focus.
        QPushButton* pressed = focused && focused->window() == this ? focused : m_defaultButton.data();
        if (pressed && pressed->isVisible() && pressed->isEnabled()) {
            pressed->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QPushButton* xpform::defaultButton() const
{
    return m_defaultButton.data();
}

void xpform::setDefaultButton(QPushButton* button)
{
    // The old button loses its mark first, so at most one button set here carries it. Null leaves
    // the window without a default button.
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

bool xpform::event(QEvent* event)
{
    // Status texts (of the edit menu's items, for one) belong in the main window's status bar.
    if (event->type() == QEvent::StatusTip) {
        // Without the comparison with this, a main window of this class would send the event to
        // itself without end.
        if (QWidget* main = mainWindow(); main && main != this) {
            QCoreApplication::sendEvent(main, event);
            return true;
        }
    }
    return QWidget::event(event);
}

// Collects the outermost tab stops, sorts them by their top edge, cuts them into rows, orders each
// row from left to right and links the result pairwise. Compound controls are put in afterwards,
// since they are no stops themselves.
void xpform::arrangeTabOrder()
{
    QList<QWidget*> stops;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->isWindow() || !isTabStop(w, this))
            continue;
        // A stop inside another stop is left out, as the outer one stands for it. A parent with a
        // focus proxy is no stop, so its inner widget stays in the list.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != this && !inner; p = p->parentWidget())
            inner = isTabStop(p, this);
        if (!inner)
            stops << w;
    }
    struct Stop
    {
        QWidget* widget;
        QRect rect;
    };
    QList<Stop> placed;
    // Positions are taken relative to the window, so that widgets in different containers can be
    // compared.
    for (QWidget* w : stops)
        placed.append({w, QRect(w->mapTo(this, QPoint(0, 0)), w->size())});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Stop& a, const Stop& b) { return a.rect.top() < b.rect.top(); });
    // A row: the widgets that begin above the bottom of the shortest widget already in it, so that a tall
    // grid or tree shares its first row only with the widgets level with that row's top.
    QList<Stop> ordered;
    for (qsizetype first = 0; first < placed.size();) {
        int rowBottom = placed.at(first).rect.bottom();
        qsizetype end = first + 1;
        while (end < placed.size() && placed.at(end).rect.top() < rowBottom) {
            // A grid from 10 to 300 starts a row with bottom 300. A box from 12 to 32 joins and
            // lowers it to 32, so a box that begins at 50 opens the next row although it lies
            // beside the grid.
            rowBottom = std::min(rowBottom, placed.at(end).rect.bottom());
            ++end;
        }
        QList<Stop> row = placed.mid(first, end - first);
        std::stable_sort(row.begin(), row.end(),
                         [](const Stop& a, const Stop& b) { return a.rect.left() < b.rect.left(); });
        ordered += row;
        first = end;
    }
    for (qsizetype i = 1; i < ordered.size(); ++i)
        setTabOrder(ordered.at(i - 1).widget, ordered.at(i).widget);
    // A compound control (the category tree over its inner list) takes the focus for its inner widget from
    // wherever it stands in the chain, so Tab would jump to it from there: it is moved to just before its
    // inner widget. Qt moves only plain focusable widgets, hence the moment without its proxy.
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        QWidget* inner = ordered.at(i).widget;
        for (QWidget* outer = inner->parentWidget(); outer && outer != this; outer = outer->parentWidget()) {
            if (outer->focusProxy() != inner)
                continue;
            // The order matters: Qt passes a widget's focus policy on to its proxy, so the policy
            // is changed and restored while there is none, and the proxy comes back last.
            const Qt::FocusPolicy policy = outer->focusPolicy();
            outer->setFocusProxy(nullptr);
            outer->setFocusPolicy(Qt::TabFocus);
            setTabOrder(ordered.at(i - 1).widget, outer);
            setTabOrder(outer, inner);
            outer->setFocusPolicy(policy);
            outer->setFocusProxy(inner);
        }
    }
}

// Gives inputs without an accessible name the text of the label whose buddy they are; a name set
// elsewhere is kept.
void xpform::nameInputsByLabels()
{
    for (QLabel* label : findChildren<QLabel*>()) {
        QWidget* input = label->buddy();
        if (!input || !input->accessibleName().isEmpty())
            continue;
        // "名称(&N)：" names its box 名称.
        QString name = label->text();
        // The bracketed key goes before the single ampersands. The other way round "(N)" would no
        // longer match and would stay in the name.
        name.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
        name.remove(QLatin1Char('&'));
        while (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':')))
            name.chop(1);
        input->setAccessibleName(name.trimmed());
    }
    // A grid that no caption names is what its window shows.
    for (xpgrid* grid : findChildren<xpgrid*>())
        if (grid->accessibleName().isEmpty())
            grid->setAccessibleName(windowTitle());
}
