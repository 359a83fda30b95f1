/*
 * Shows the first page of a listener's report inside a frame whose size follows the paper. The
 * frame gives only the place: the window paints the page beneath it through the listener. The
 * listener is not owned, and it is told once when the window closes or is destroyed.
 */
#include "ui/report/previewform.h"

#include "ui/report/listener.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPainter>
#include <QPushButton>

previewform::previewform(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), Shape(new QFrame(this)), cmd(new QPushButton(this))
{
    setObjectName(QStringLiteral("previewform"));
    setAccessibleName(QStringLiteral("预览"));
    Shape->setObjectName(QStringLiteral("Shape"));
    Shape->setFrameShape(QFrame::Box);
    Shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setText(QStringLiteral("打印"));
    cmd->setAccessibleName(QStringLiteral("打印"));
    connect(cmd, &QPushButton::clicked, this, [this] {
        if (m_listener)
            m_listener->output();
    });
    setAutoFillBackground(true);
    // Places the box from the default paper, so it has a geometry before the first resize.
    setpaperwidth(m_paperWidth);
    setpaperheight(m_paperHeight);
}

previewform::~previewform()
{
    release();
}

void previewform::setreport(listener* report)
{
    m_listener = report;
    update();
}

void previewform::setpaperwidth(int value)
{
    m_paperWidth = value;
    // Paper of 2100 gives 630 pixels. A window 700 wide leaves 35 on the left; one 600 wide would
    // give -15, so the 10 applies and the box runs past the right edge.
    const int w = int(value * 0.3);
    const int left = std::max(10, (width() - w) / 2);
    Shape->setGeometry(left, Shape->y(), w, Shape->height());
    cmd->move(w + 2 * left, cmd->y());
    update();
}

void previewform::setpaperheight(int value)
{
    m_paperHeight = value;
    const int h = int(value * 0.3);
    const int top = std::max(10, (height() - h) / 2);
    Shape->setGeometry(Shape->x(), top, Shape->width(), h);
    cmd->move(cmd->x(), h + 3 * top);
    update();
}

void previewform::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setpaperwidth(m_paperWidth);
    setpaperheight(m_paperHeight);
}

// The page is drawn one pixel inside the box so that the frame line stays visible around it.
void previewform::paintEvent(QPaintEvent*)
{
    if (!m_listener)
        return;
    QPainter painter(this);
    // A box larger than the window still shows the whole page, scaled into what is visible of it.
    m_listener->drawPage(painter, 0, QRectF(Shape->geometry() & rect()).adjusted(1, 1, -1, -1));
}

void previewform::closeEvent(QCloseEvent* event)
{
    release();
    QWidget::closeEvent(event);
}

// Clearing the pointer makes a second call do nothing, so closing the window and then destroying
// it tells the listener once.
void previewform::release()
{
    if (m_listener)
        m_listener->previewClosed();
    m_listener = nullptr;
}
