#include "ui/classlib/reportform.h"

#include <QKeyEvent>

reportform::reportform(QWidget* parent)
    : xpform(parent), Titleshape1(new titleshape(this)), toolLayout(new QHBoxLayout(Titleshape1)),
      bodyLayout(new QVBoxLayout)
{
    setGrowsWithScreen(true);
    Titleshape1->setObjectName(QStringLiteral("Titleshape1"));
    toolLayout->setContentsMargins(10, 6, 10, 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Titleshape1);
    layout->addLayout(bodyLayout, 1);
}

void reportform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}
