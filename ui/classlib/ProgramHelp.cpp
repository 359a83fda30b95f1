#include "ui/classlib/ProgramHelp.h"

#include "core/data/AppState.h"
#include "ui/classlib/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>

namespace {
QString helpFile()
{
    return app().resource(QStringLiteral("Help.html"));
}

QPointer<HelpWindow> shown;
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
    // Over a modal window the help must be that window's own, or the modal window would block it.
    QWidget* owner = QApplication::activeModalWidget();
    if (shown && owner && shown->parentWidget() != owner && shown != owner)
        delete shown.data();
    if (shown) {
        xpform::bringToFront(shown);
        return shown;
    }
    shown = xpform::open<HelpWindow>(helpFile(), owner);
    return shown;
}

void install(QWidget* mainWindow)
{
    auto* key = new QShortcut(
        QKeySequence::HelpContents, mainWindow, [] { open(); }, Qt::ApplicationShortcut);
    key->setObjectName(QStringLiteral("HelpKey"));
}

} // namespace ProgramHelp
