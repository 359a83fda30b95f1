/*
 * Creates the application, the message presenter and the start-up object in that order, so that
 * Startup and its main window are destroyed first, and enters the event loop only when run()
 * returns Running.
 */
#include "app/startup/qvmain.h"

#include "ui/classlib/Application.h"
#include "ui/classlib/WidgetPresenter.h"
#include "app/startup/Startup.h"
#include "ui/screens/login/login.h"

int qvmain(int argc, char** argv)
{
    Application application(argc, argv);
    WidgetPresenter presenter;
    Startup startup(QCoreApplication::applicationDirPath());
    startup.setLogin(runLogin);
    const Startup::Outcome outcome = startup.run();
    if (outcome != Startup::Outcome::Running)
        return Startup::exitCode(outcome);
    return application.exec();
}
