#include "ui/classlib/reportform.h"

#include "core/data/AppState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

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

reportform::~reportform()
{
    // The grids and result sets are still alive here: the memory is given back once they are deleted too.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { app().giveBackMemory(); });
}

void reportform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}
