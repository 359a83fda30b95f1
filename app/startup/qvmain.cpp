/*
 * Creates the Qt application before any window, finds the data folder, runs the start-up and then
 * the event loop. The exit code is 2 for an unusable command line, 0 or 1 when the start-up ends
 * early, otherwise the event loop's own.
 */
#include "app/startup/qvmain.h"

#include "ui/classlib/Application.h"
#include "ui/classlib/WidgetPresenter.h"
#include "app/startup/Startup.h"
#include "ui/screens/login/login.h"
#include "core/proc/MessageLayer.h"

int qvmain(int argc, char** argv)
{
    Application application(argc, argv);
    WidgetPresenter presenter;
    QString wrongCommandLine;
    const DataFolder where = DataFolder::locate(QCoreApplication::applicationDirPath(),
                                                QCoreApplication::arguments().mid(1),
                                                QProcessEnvironment::systemEnvironment(), &wrongCommandLine);
    if (where.data.isEmpty()) {
        Msg::error(wrongCommandLine);
        return 2;
    }
    Startup startup(where);
    startup.setLogin(runLogin);
    const Startup::Outcome outcome = startup.run();
    if (outcome != Startup::Outcome::Running)
        return Startup::exitCode(outcome);
    // The Startup object stays in scope here, keeping the main window alive meanwhile.
    return application.exec();
}
