/*
 * Shows a message window and gets it onto the screen while the caller still holds the event loop.
 * showText() sizes, centres and shows the window, then handles events itself until the window is
 * exposed, and paints it at once.
 */
#include "ui/classlib/WaitWindow.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/MainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QWindow>

namespace {
// Upper limit of the wait, so that a window that is never exposed, such as a covered one, cannot
// hold up the caller for good.
constexpr int ExposeWaitMs = 500;
}

WaitWindow::WaitWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    AccessibleControls::install();
    setObjectName(QStringLiteral("WaitWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblWait"));
    m_label->setFrameShape(QFrame::Box);
    m_label->setMargin(14);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

QString WaitWindow::text() const
{
    return m_label->text();
}

void WaitWindow::showText(const QString& text)
{
    m_label->setText(text);
    setAccessibleName(text);
    // Must precede centre(), which works from the size of the frame.
    adjustSize();
    centre();
    show();
    raise();
    // Wait briefly for the window system to map the window; until the caller's work is done nothing
    // else would paint it.
    QElapsedTimer waited;
    waited.start();
    // User input stays in the queue, so no click or key can start another action from inside this
    // call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < ExposeWaitMs) {
        QThread::msleep(5);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Paints immediately; update() would only post an event that waits for the caller to finish.
    repaint();
}

void WaitWindow::centre()
{
    QRect area;
    if (const QWidget* main = mainWindow(); main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}
