/*
 * Brings the program up in a fixed sequence of named stages: delivered parts, data folder,
 * database, login, desktop. A stage that cannot finish returns its own Outcome at once, so each
 * later stage can rely on the earlier ones. The folders, the connection and the user travel
 * between stages through app(), while the main window exists from construction and gets its
 * desktop only after the login. Once the splash is up, the message boxes and the login window
 * opened here hide it first.
 */
#include "app/startup/Startup.h"

#include "ui/classlib/Application.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/SystemHook.h"
#include "ui/screens/desktop/Desktop.h"
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/MessageLayer.h"
#include "core/data/SettingsStore.h"
#include "app/startup/CloseRequests.h"
#include "ui/classlib/ProgramHelp.h"
#include "ui/screens/beginview/beginview.h"
#include "core/data/LocalTable.h"
#include "core/data/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSqlDatabase>

// Both folders become the same absolute path. It must be absolute because run() may change the
// working folder, after which a relative path would point elsewhere.
Startup::Startup(const QString& programFolder, QObject* parent)
    : Startup(DataFolder{QDir(programFolder).absolutePath(), QDir(programFolder).absolutePath()}, parent)
{
}

// Creates a widget, so the QApplication must already exist.
Startup::Startup(const DataFolder& where, QObject* parent)
    : QObject(parent), m_where(where), m_main(std::make_unique<QMainWindow>())
{
    m_main->setObjectName(QStringLiteral("vemora"));
    setMainWindow(m_main.get());
}

Startup::~Startup()
{
    // The splash has no parent, so it is deleted here; the QPointer makes this a harmless delete
    // of null when the window is already gone. The hook and the close filter are children of this
    // object and are deleted after m_main.
    delete m_splash;
    // Unregisters only its own window, so a main window registered later by someone else stays in
    // place.
    if (mainWindow() == m_main.get())
        setMainWindow(nullptr);
}

// Null until run() reaches the splash step, and again once the window has been destroyed, so
// callers must check it.
beginview* Startup::splash() const
{
    return m_splash;
}

Desktop* Startup::desktop() const
{
    return m_desktop;
}

// Names come back relative to the delivered folder, such as images/logo.ico; run() only asks
// whether the list is empty.
QStringList Startup::missingParts(const QString& deliveredFolder)
{
    QStringList missing;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        missing << QStringLiteral("QSQLITE");
    const QDir folder(deliveredFolder);
    // Read as far as the header: a picture that is there but cannot be read is as good as missing.
    for (const char* picture :
         {"startup.png", "logo.ico", "blue.jpg", "gray.jpg", "green.jpg", "wizoperation.png", "wizbase.png",
          "wizsys.png", "home1.png", "home2.png", "in1.png", "in2.png", "out1.png", "out2.png"}) {
        const QString path = folder.filePath(QStringLiteral("images/") + QLatin1String(picture));
        if (!QImageReader(path).canRead())
            missing << QStringLiteral("images/") + QLatin1String(picture);
    }
    // Read whole: a table that is there but empty or garbled is as good as missing.
    const QList<std::pair<const char*, FieldList>> tables = {
        {"Model.txt", LocalTable::modelFields()}, {"ReportList.txt", LocalTable::reportListFields()}};
    for (const auto& [table, fields] : tables) {
        // A scratch cursor for one table, dropped at the end of each pass; only the success of the
        // load matters.
        MemoryCursor rows(fields);
        if (!LocalTable::load(folder.filePath(QLatin1String(table)), fields, rows))
            missing << QLatin1String(table);
    }
    return missing;
}

Startup::Outcome Startup::run()
{
    step("workingFolder");
    app().folder = m_where.data;
    app().delivered = m_where.delivered;
    // With a separate data folder the working folder changes later, in prepareDataFolder(), once
    // that folder is ready.
    if (!m_where.separate())
        QDir::setCurrent(m_where.data);

    step("installation");
    // Tested before the data folder is touched, so an incomplete installation ends without
    // preparing one.
    if (!missingParts(m_where.delivered).isEmpty()) {
        Msg::error(QStringLiteral("系统发生错误，请重新安装软件！"));
        return Outcome::Reinstall;
    }

    step("dataFolder");
    // Running here only means "carry on"; any other outcome has already been settled with the user
    // and is passed on unchanged.
    if (const Outcome prepared = prepareDataFolder(); prepared != Outcome::Running)
        return prepared;

    step("help");
    if (ProgramHelp::available())
        ProgramHelp::install(m_main.get());

    step("splash");
    m_splash = new beginview;
    m_splash->showAndWait();

    step("caption");
    m_main->setWindowTitle(app().caption());
    m_main->setWindowIcon(QIcon(app().resource(QStringLiteral("images/logo.ico"))));

    step("PreSettings");
    PreSettings();

    step("OpenData");
    if (!OpenData())
        return Outcome::NoData;

    step("ScreenSettings");
    app().ScreenSettings();
    app().removeLeftovers();

    step("login");
    if (!logIn())
        return Outcome::NoLogin;

    step("desktop");
    m_hook = new SystemHook(this);
    m_hook->Init();
    // The main window owns the desktop as its central widget, so m_desktop only watches it.
    m_desktop = new Desktop(m_main.get());
    m_main->setCentralWidget(m_desktop);
    m_desktop->show();

    step("show");
    Application::installSysErr();
    if (m_splash)
        m_splash->startFade();
    m_main->show();
    // Lays the window out now instead of at the next layout event, so the desktop has its size
    // before run() returns.
    if (m_main->layout())
        m_main->layout()->activate();

    step("closeRequests");
    // Created last, so a return from an earlier stage never has this filter in place.
    m_close = new CloseRequests(m_main.get(), this);
    return Outcome::Running;
}

void Startup::PreSettings()
{
    m_main->setMinimumSize(750, 500);
    // Where no window manager maximises the window, it still takes the whole screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_main->setGeometry(screen->availableGeometry());
    // Set while the window is still hidden; it takes effect at show() in run().
    m_main->setWindowState(Qt::WindowMaximized);
}

Startup::Outcome Startup::prepareDataFolder()
{
    if (!m_where.separate())
        return Outcome::Running;
    m_where.shareWithGroup();
    // Read once before prepare(), and used both for the question and for the decision to lay a
    // database.
    const bool newFolder = m_where.needsDatabase();
    DatabaseFile::Content content = DatabaseFile::Content::Empty;
    if (newFolder) {
        const int answer = Msg::box(
            QStringLiteral("这是一个新的数据文件夹，本单位的数据将保存在：\n%1\n\n"
                           "要以演示数据开始吗？\n"
                           "选“是”：装入演示数据，便于先熟悉软件；\n"
                           "选“否”：从空的数据库开始，直接登记本单位的货品。")
                .arg(QDir::toNativeSeparators(m_where.data)),
            QStringLiteral("新的数据文件夹"), Msg::Icon::Question, Msg::Yes | Msg::No | Msg::Cancel, Msg::Yes);
        // Cancelling leaves before prepare() and lay(), and NoLogin gives exit code 0, since this
        // is no error.
        if (answer == Msg::Cancel)
            return Outcome::NoLogin;
        content = answer == Msg::Yes ? DatabaseFile::Content::Demonstration : DatabaseFile::Content::Empty;
    }
    QString why;
    // The order matters: lay() runs only after prepare() succeeded and only when the folder needed
    // a database, so existing data is not laid over. Whichever call fails leaves its reason in
    // why.
    if (!m_where.prepare(&why) || (newFolder && !DatabaseFile::lay(m_where.data, content, &why))) {
        Msg::error(QStringLiteral("打开数据失败！\n") + why, QStringLiteral("发生错误"));
        return Outcome::NoData;
    }
    QDir::setCurrent(m_where.data);
    return Outcome::Running;
}

bool Startup::OpenData()
{
    if (app().OpenData(m_where.data, m_where.delivered)) {
        tellReadOnly();
        return true;
    }
    // The user must learn what to do: the file missing, read-only, damaged or not the program's.
    const QString why = app().ODBCConn ? app().ODBCConn->lastError() : QString();
    // The reason was copied above, so the message does not depend on the connection surviving
    // close().
    app().close();
    // The splash stays on top of every window: it must not hide the message.
    if (m_splash)
        m_splash->hide();
    Msg::error(QStringLiteral("打开数据失败！") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
               QStringLiteral("发生错误"));
    return false;
}

// Once, at start: a database user with read rights only would otherwise learn it from every refused save.
void Startup::tellReadOnly()
{
    const ODBCConn* conn = app().ODBCConn.get();
    if (!conn || !conn->readOnly())
        return;
    if (m_splash)
        m_splash->hide();
    // arg() applies to the literal alone, so a percent sign in the reason text is not taken for a
    // placeholder.
    Msg::info(conn->readOnlyReason() +
                  QStringLiteral("\n要修改数据，请数据库管理员给它修改数据的权限（vemora-setup --grant-to %1）。")
                      .arg(conn->serverUser()),
              QStringLiteral("提示"));
}

bool Startup::logIn()
{
    // An empty admin value skips the login window, and the session runs as user 0.
    if (ReadValue(QStringLiteral("admin"), QString()).isEmpty()) {
        app().UserId = 0;
        app().UserName = QStringLiteral("admin(系统管理员)");
        return true;
    }
    // Both windows stay on top; the login window must not lie under the splash.
    if (m_splash)
        m_splash->hide();
    // Without a login callback this is false and run() ends with NoLogin. UserId is read after the
    // callback has run; 0 is accepted, negative values are refused.
    return m_login && m_login() && app().UserId >= 0;
}
