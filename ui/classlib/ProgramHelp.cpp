#include "ui/classlib/ProgramHelp.h"

#include "core/data/AppState.h"
#include "ui/classlib/HelpWindow.h"
#include "ui/classlib/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>

#include <optional>

namespace {
QString helpFile()
{
    return app().resource(QStringLiteral("Help.html"));
}

QPointer<HelpWindow> shown;

// The help's sections are anchored by the captions of the windows they describe; the main window is the
// desktop. F1 in the help itself keeps its place.
std::optional<QString> topicOf(QWidget* window)
{
    if (!window || qobject_cast<HelpWindow*>(window))
        return std::nullopt;
    if (window == static_cast<QWidget*>(mainWindow()))
        return QStringLiteral("桌面");
    return window->windowTitle();
}
} // namespace

namespace ProgramHelp {

bool available()
{
    return QFileInfo(helpFile()).isFile();
}

QWidget* open()
{
    if (!available())
        return nullptr;
    const std::optional<QString> topic = topicOf(QApplication::activeWindow());
    // Over a modal window the help must be that window's own, or the modal window would block it.
    QWidget* owner = QApplication::activeModalWidget();
    if (shown && owner && shown->parentWidget() != owner && shown != owner)
        delete shown.data();
    const bool opening = !shown;
    if (opening)
        shown = xpform::open<HelpWindow>(helpFile(), owner);
    else
        xpform::bringToFront(shown);
    if (shown && topic)
        shown->showTopic(*topic);
    // A help just opened begins at its section: nothing to go back to.
    if (shown && opening)
        shown->Browser->clearHistory();
    return shown;
}

void install(QWidget* mainWindow)
{
    auto* key = new QShortcut(
        QKeySequence::HelpContents, mainWindow, [] { open(); }, Qt::ApplicationShortcut);
    key->setObjectName(QStringLiteral("HelpKey"));
}

} // namespace ProgramHelp
