/*
 * Keeps the chosen main window in a weak pointer, so that once it is destroyed mainWindow()
 * searches again instead of returning a dangling pointer.
 */
#include "ui/classlib/MainWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {
QPointer<QMainWindow> chosen;
}

QMainWindow* mainWindow()
{
    if (chosen)
        return chosen;
    // A top-level window can still have a parent that owns it; such windows are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && !main->parentWidget())
            return main;
    return nullptr;
}

void setMainWindow(QMainWindow* window)
{
    chosen = window;
}
