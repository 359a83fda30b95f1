#pragma once

#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "ui/screens/desktop/Desktop.h"
#include "ui/classlib/xpform.h"
#include "core/proc/MessageLayer.h"

#include <QApplication>
#include <QMainWindow>

#include <functional>

// Shows nothing, answers the default button and names `filePath` for every file asked for.
class BenchPresenter : public Msg::Presenter
{
public:
    QString filePath;
    int answer = 0; // when set and offered, the answer instead of the default (a deletion's question is No)
    int message(const QString&, const QString&, Msg::Icon, int buttons, int defaultButton) override
    {
        if (answer && (buttons & answer))
            return answer;
        return defaultButton ? defaultButton : (buttons & Msg::Ok ? Msg::Ok : Msg::Yes);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString file(const Msg::FileRequest&) override { return filePath; }
    void showWait(const QString&) override {}
    void clearWait() override {}
};

// A benchmark's program: the folder named on its command line (a temporary "vemora-bench" by default) holding
// the program's tables beside the synthetic Data.sdb, opened as app() with the desktop in a main window, and
// every message answered by the benchmark's presenter. Offscreen unless QT_QPA_PLATFORM chooses otherwise.
class BenchProgram
{
public:
    BenchProgram(int& argc, char** argv);
    ~BenchProgram();

    // False after saying why on stderr.
    bool open(Msg::Presenter& presenter, const BenchDatabase::Size& size = {});

    // The window chosen on the desktop's menu, painted once: the first painting is part of the wait.
    template <class W> static W* openFromDesktop(const QString& menuItem, const QString& caption)
    {
        if (!Desktop::dispatch(menuItem))
            return nullptr;
        auto* w = qobject_cast<W*>(xpform::openWindow(caption));
        if (w)
            w->repaint();
        return w;
    }

    // Five openings of a window with the shared goods cursor re-read after each, reported against `limit`.
    // False after saying `failure` on stderr when the window did not open.
    static bool reportOpenings(const std::function<QWidget*()>& open, const char* what, const char* failure,
                               double limit);

private:
    static int& offscreen(int& argc);

    QApplication m_application;
    QMainWindow m_main;
};
