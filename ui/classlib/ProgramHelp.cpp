#include "ui/classlib/ProgramHelp.h"

#include "core/data/AppState.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

namespace {
QString helpFile()
{
    return app().path(QStringLiteral("Help.html"));
}
} // namespace

namespace ProgramHelp {

bool available()
{
    return QFileInfo(helpFile()).isFile();
}

bool open()
{
    return available() && QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile()));
}

void install(QWidget* mainWindow)
{
    auto* key = new QShortcut(
        QKeySequence::HelpContents, mainWindow, [] { open(); }, Qt::ApplicationShortcut);
    key->setObjectName(QStringLiteral("HelpKey"));
}

} // namespace ProgramHelp
