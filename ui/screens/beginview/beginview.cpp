/*
 * Shows the startup picture for a minimum time and later fades it out. The constructor starts the
 * waiting timer, showAndWait blocks until that timer has fired, and startFade then starts the
 * second timer, which lowers the opacity step by step and closes the window.
 */
#include "ui/screens/beginview/beginview.h"

#include "ui/classlib/AccessibleControls.h"
#include "ui/classlib/MainWindow.h"
#include "core/data/AppState.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

beginview::beginview()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(app().resource(QStringLiteral("images/startup.png"))), m_timer1(new QTimer(this)),
      m_timer2(new QTimer(this))
{
    AccessibleControls::install();
    // Closing deletes the object, so it has to be created with new and not touched after the fade.
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown without a title bar; the caption names the window for assistive tools.
    setWindowTitle(app().caption());
    setWindowIcon(QIcon(app().resource(QStringLiteral("images/logo.ico"))));
    setFixedSize(m_picture.isNull() ? QSize(480, 300) : m_picture.deviceIndependentSize().toSize());

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(25);
    connect(m_timer1, &QTimer::timeout, this, &beginview::timer1Tick);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(500);
    // A coarse timer may tick up to 5% early; the wait is at least its 500 ms.
    m_timer2->setTimerType(Qt::PreciseTimer);
    connect(m_timer2, &QTimer::timeout, this, &beginview::timer2Tick);
    // The wait counts from construction, so time spent before showAndWait is part of it.
    m_timer2->start();
}

void beginview::showAndWait()
{
    centreOnScreen();
    show();
    // If the timer has already fired, waitEnded will not come again and the loop below would never
    // quit.
    if (m_waitOver)
        return;
    QEventLoop wait;
    connect(this, &beginview::waitEnded, &wait, &QEventLoop::quit);
    wait.exec();
}

void beginview::startFade()
{
    m_timer1->start();
}

void beginview::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void beginview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Translucency needs a native window that takes an opacity; without one the splash closes unfaded.
    setWindowOpacity(1.0);
    m_layered = windowHandle() != nullptr;
}

void beginview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_picture.isNull())
        painter.fillRect(rect(), QColor(32, 86, 200));
    else
        painter.drawPixmap(rect(), m_picture);
}

void beginview::timer2Tick()
{
    m_timer2->stop();
    // Set before the signal, so the flag already holds for whoever reacts to it.
    m_waitOver = true;
    emit waitEnded();
}

void beginview::timer1Tick()
{
    if (!m_layered) {
        m_timer1->stop();
        // The main window's layout is brought up to date before the splash uncovers it.
        if (QMainWindow* main = mainWindow(); main && main->layout())
            main->layout()->activate();
        close();
    } else if (m_num > 0) {
        // Opacity runs from 0 to 1: a count of 204 gives 0.8, and the next tick, 25 ms later, uses
        // 199. A count of 255 would take 51 steps, about 1.3 seconds.
        setWindowOpacity(m_num / 255.0);
        m_num -= 5;
    } else {
        m_timer1->stop();
        close();
    }
}
