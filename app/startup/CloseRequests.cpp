/*
 * Puts a close of the main window and an interactive end of the desktop session to the same
 * question, leaving(). A yes quits the event loop; a no swallows the close event or cancels the
 * session's end. Both paths share m_asking, so a request that arrives while the dialog is open is
 * answered with no.
 */
#include "app/startup/CloseRequests.h"

#include "core/data/ProgramEnd.h"
#include "ui/screens/shutdown/shutdown.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

CloseRequests::CloseRequests(QWidget* mainWindow, QObject* parent) : QObject(parent), m_main(mainWindow)
{
    mainWindow->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &CloseRequests::commitData);
}

bool CloseRequests::leaving()
{
    if (ProgramEnd::immediate())
        return true;
    // A second request while the dialog is open is the same request.
    if (m_asking)
        return false;
    m_asking = true;
    const bool leave = shutdown::leave();
    m_asking = false;
    return leave;
}

bool CloseRequests::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_main || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // Returning true keeps the ignored event from the window, whose own handler could accept it
    // again.
    if (!leaving()) {
        event->ignore();
        return true;
    }
    event->accept();
    QCoreApplication::quit();
    return false;
}

void CloseRequests::commitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction()) {
        // Without the dialog the program ends as if the operator had said yes.
        if (!ProgramEnd::immediate())
            shutdown::autobackup();
        return;
    }
    const bool leave = leaving();
    // Interaction is handed back once the dialog is done, before the answer is passed on.
    manager.release();
    if (!leave)
        manager.cancel();
    else
        QCoreApplication::quit();
}
