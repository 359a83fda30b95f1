// Lays the database into a program folder: creates Data.sdb with the demonstration data when the folder
// has none. An existing Data.sdb is never touched.
#include "core/data/DatabaseFile.h"
#include "core/data/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vemora-setup <program folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString path = folder.filePath(QStringLiteral("Data.sdb"));
    if (QFileInfo::exists(path))
        return 0;
    const QString building = folder.filePath(QStringLiteral("Data.sdb.demo"));
    QFile::remove(building);
    QString error;
    if (!DatabaseFile::create(building, &error) || !DemoData::fill(building, &error) ||
        !QFile::rename(building, path)) {
        QFile::remove(building);
        std::fprintf(stderr, "vemora-setup: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
