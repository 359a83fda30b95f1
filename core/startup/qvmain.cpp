/*
 * Runs the start-up with the login screen plugged in. Only a Running outcome enters the event
 * loop; any other ends the process with its exit code.
 */
#include "core/startup/qvmain.h"

#include "class/classlib/Application.h"
#include "class/classlib/WidgetPresenter.h"
#include "core/startup/Startup.h"
#include "screens/login/login.h"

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
