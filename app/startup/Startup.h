#pragma once

#include "core/data/DataFolder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CloseRequests;
class QMainWindow;
class SystemHook;
class beginview;
class Desktop;

// The start-up routine: brings the program up in its fixed order, from the working folder to the close
// requests routed to the exit dialog. qvmain then runs the event loop. Each step announces itself with
// stepStarted before it runs.
class Startup : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Running,   // the desktop is up: run the event loop
        Reinstall, // a part the program cannot run without is missing
        NoData,    // the database could not be opened or a shared cursor not filled
        NoLogin,   // nobody logged in, or no database chosen for a new data folder
    };
    // Shows the login window modally; true when someone logged in.
    using Login = std::function<bool()>;

    // The data beside the program (a build folder, a copied folder).
    explicit Startup(const QString& programFolder, QObject* parent = nullptr);
    explicit Startup(const DataFolder& where, QObject* parent = nullptr);
    ~Startup() override;

    void setLogin(Login login) { m_login = std::move(login); }

    // Every outcome but Running ends the program at once, without the exit dialog.
    Outcome run();
    static int exitCode(Outcome outcome)
    {
        return outcome == Outcome::Reinstall || outcome == Outcome::NoData ? 1 : 0;
    }

    // What the program cannot run without and is not there or cannot be read: the SQLite driver, the pictures
    // of the start-up and the desktop, the local tables. Empty when everything is in place.
    static QStringList missingParts(const QString& deliveredFolder);

    QMainWindow* mainWindow() const { return m_main.get(); }
    beginview* splash() const;
    Desktop* desktop() const;

signals:
    void stepStarted(const QString& step);

private:
    void step(const char* name) { emit stepStarted(QString::fromLatin1(name)); }
    void PreSettings();
    Outcome prepareDataFolder(); // Running when the data folder is ready
    bool OpenData();
    void tellReadOnly();
    bool logIn();

    DataFolder m_where;
    Login m_login;
    std::unique_ptr<QMainWindow> m_main;
    QPointer<beginview> m_splash;
    QPointer<Desktop> m_desktop;
    SystemHook* m_hook = nullptr;
    CloseRequests* m_close = nullptr;
};
