#include "support/TestFolder.h"

#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"
#include "core/data/AppState.h"

#include <QDir>
#include <QFile>

TestFolder::TestFolder(Content content)
{
    const QString source = QStringLiteral(VEMORA_SOURCE_DIR);
    for (const char* table : {"Model.txt", "ReportList.txt"})
        QFile::copy(source + QStringLiteral("/tables/") + QLatin1String(table), file(QLatin1String(table)));
    // The pictures, so that windows in tests and their screenshots look as they do in the program, and the
    // document templates.
    for (const char* name : {"images", "report"}) {
        const QString folder = QLatin1String(name);
        QDir(path()).mkdir(folder);
        const QDir delivered(source + QLatin1Char('/') + folder);
        for (const QString& name : delivered.entryList(QDir::Files))
            QFile::copy(delivered.filePath(name), file(folder + QLatin1Char('/') + name));
    }
    DatabaseFile::create(databasePath());
    if (content == Content::Demo)
        DemoData::fill(databasePath());
}

TestFolder::~TestFolder()
{
    app().close();
}

bool TestFolder::open()
{
    if (!app().OpenData(path()))
        return false;
    app().ScreenSettings();
    app().UserId = 0;
    app().UserName = QStringLiteral("admin(系统管理员)");
    return true;
}
