#pragma once

#include "ui/classlib/MainWindow.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ca.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

// What the tests of the master-data list screens share.
namespace ListScreenSupport {

// The program's pictures in a test's program folder, so that screenshots show the real window.
inline void copyPictures(const QString& programFolder)
{
    const QDir source(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    QDir(programFolder).mkpath(QStringLiteral("images"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), programFolder + QStringLiteral("/images/") + name);
}

// The demonstration data over a visible main window, on a fixed day; the operator is the administrator.
struct Program
{
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<QMainWindow> main;

    bool start()
    {
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
        copyPictures(folder->path());
        if (!folder->open())
            return false;
        main = std::make_unique<QMainWindow>();
        main->resize(1024, 700);
        setMainWindow(main.get());
        main->show();
        return true;
    }

    ~Program()
    {
        setMainWindow(nullptr);
        main.reset();
        folder.reset();
        Clock::setNow({});
    }
};

// A window the test made, started and shown as xpform::open shows one: nullptr when it does not start (it is
// deleted then) or never becomes the active window.
template <class W> W* started(W* window)
{
    if (!window->start()) {
        delete window;
        return nullptr;
    }
    window->show();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// Saves the window as <name>.png into VEMORA_SCREENSHOT_DIR when it is set; false only when saving failed.
inline bool screenshot(QWidget& window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    // Layouts and repaints still pending are drawn first.
    QApplication::processEvents();
    return window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Another program instance on the same Data.sdb runs one statement.
inline bool otherInstanceExecutes(const QString& sql)
{
    ODBCConn other(ODBCConn::connectionStringFor(app().folder));
    return other.connected() && other.execute(sql) > 0;
}

// The first column of a query's rows, as text.
inline QStringList stored(const QString& sql)
{
    ca q;
    q.selectCmd = sql;
    if (!q.fill())
        return {QStringLiteral("<query failed: %1>").arg(q.lastError())};
    QStringList values;
    for (int r = 0; r < q.count(); ++r)
        values << q.value(r, 0).toString();
    return values;
}

// Goods whose stored stock differs from the sum of their lines' quantities (empty when all agree).
inline QStringList goodsOffTheirLines()
{
    return stored(
        QStringLiteral("SELECT g.GoodsName FROM Goods g WHERE g.GoodsStorage <> "
                       "(SELECT COALESCE(SUM(l.ListCount), 0) FROM List l WHERE l.GoodsId = g.GoodsId)"));
}

// A scripted presenter that lets something happen while the first question (a box with 是) is on the
// screen, as another program instance may do while the operator decides.
class AskingPresenter : public ScriptedPresenter
{
public:
    std::function<void()> whileAsking;

    int message(const QString& text, const QString& title, Msg::Icon icon, int buttons,
                int defaultButton) override
    {
        if ((buttons & Msg::Yes) && whileAsking)
            std::exchange(whileAsking, nullptr)();
        return ScriptedPresenter::message(text, title, icon, buttons, defaultButton);
    }
};

} // namespace ListScreenSupport
