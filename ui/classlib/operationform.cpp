/*
 * Lays out the title band and the panel, and previews keys through an event filter on the whole
 * application. The filter is in place from constructor to destructor and also sees events of other
 * windows, so eventFilter() picks out the key presses meant for this one. KeyPress()'s answer
 * becomes the filter's result: true stops the event, false lets it reach the control.
 */
#include "ui/classlib/operationform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

// Titleshape2 is created first and so lies beneath Titleshape1.
operationform::operationform(QWidget* parent)
    : xpform(parent), Titleshape2(new titleshape(this)), Titleshape1(new titleshape(this)),
      Image1(new QLabel(Titleshape1)), Title(new xplabel(QString(), Titleshape1)),
      Xpshape1(new xpshape(this)), bodyLayout(new QVBoxLayout(Xpshape1))
{
    setMinimumSize(400, 300);
    Titleshape1->setObjectName(QStringLiteral("Titleshape1"));
    Titleshape2->setObjectName(QStringLiteral("Titleshape2"));
    Titleshape2->setCurvature(0);
    Titleshape1->setUnderlay(Titleshape2);
    Image1->setObjectName(QStringLiteral("Image1"));
    setTitlePicture(Image1, QStringLiteral("images/wizoperation.png"));
    Title->setObjectName(QStringLiteral("Title"));
    setTitleLook(Title);
    Xpshape1->setObjectName(QStringLiteral("Xpshape1"));

    auto* band = new QHBoxLayout(Titleshape1);
    band->setContentsMargins(10, 6, 10, 6);
    band->addWidget(Image1, 0, Qt::AlignTop);
    band->addWidget(Title, 1);
    bodyLayout->setContentsMargins(10, 10, 10, 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addWidget(Titleshape1);
    layout->addWidget(Xpshape1, 1);

    qApp->installEventFilter(this);
}

operationform::~operationform()
{
    qApp->removeEventFilter(this);
}

bool operationform::KeyPress(QKeyEvent*)
{
    // By default no key is taken, so the focused control gets them all.
    return false;
}

bool operationform::eventFilter(QObject* watched, QEvent* event)
{
    // The application sees a key event once for each widget it travels up through; the first delivery, to
    // the focused widget, is the one previewed.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Without a focused widget the key goes to the window itself, hence the second test. A
        // dialog opened over this window has its own window() and keeps its keys.
        if (target->window() == this && (target == focus || (!focus && target == this)))
            return KeyPress(static_cast<QKeyEvent*>(event));
    }
    return xpform::eventFilter(watched, event);
}
