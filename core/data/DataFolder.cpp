/*
 * Decides where the delivered parts and the office's data lie, and readies the data folder. locate
 * only computes the two paths; prepare and shareWithGroup act on them, and needsDatabase looks at
 * what the folder already holds. shareWithGroup changes the mode mask of the whole process, so it
 * affects only what is created after it.
 */
#include "core/data/DataFolder.h"

#include "core/datalib/ConnectionFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString OptionName = QStringLiteral("--data");

// One delivered picture stands for the whole set: a folder without images/logo.ico counts as
// holding no delivered parts.
bool holdsDeliveredParts(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("images/logo.ico"))).isFile();
}

QString defaultDataFolder(const QProcessEnvironment& environment)
{
    QString base = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is not valid and is ignored, as the desktops ignore it.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir(environment.value(QStringLiteral("HOME"), QDir::homePath())).filePath(QStringLiteral(".local/share"));
    return QDir(base).filePath(QStringLiteral("vemora"));
}

} // namespace

DataFolder DataFolder::locate(const QString& executableFolder, const QStringList& arguments,
                              const QProcessEnvironment& environment, QString* error)
{
    DataFolder where;
    const QString program = QDir(executableFolder).absolutePath();
    // The program's own folder wins when it holds the parts, and also when neither place does.
    const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/vemora"));
    where.delivered = holdsDeliveredParts(program) || !holdsDeliveredParts(installed) ? program : installed;

    QString named;
    for (int i = 0; i < arguments.size(); ++i) {
        // A repeated option overrides the earlier one. `--data` without a value and a bare
        // `--data=` both end in the error branch.
        if (arguments[i] == OptionName && i + 1 < arguments.size() && !arguments[i + 1].isEmpty()) {
            named = arguments[++i];
        } else if (arguments[i].startsWith(OptionName + QLatin1Char('=')) && arguments[i].size() > OptionName.size() + 1) {
            named = arguments[i].mid(OptionName.size() + 1);
        } else {
            if (error)
                *error = QStringLiteral("命令行无法识别：%1\n用法：vemora [--data 数据文件夹]").arg(arguments[i]);
            return {};
        }
    }
    if (named.isEmpty())
        named = environment.value(QStringLiteral("VEMORA_DATA"));
    // When the parts were found in the share folder, the program folder is not used for the data
    // even if it is writable.
    if (!named.isEmpty())
        where.data = QDir(named).absolutePath();
    else if (where.delivered == program && QFileInfo(program).isWritable())
        where.data = program;
    else
        where.data = defaultDataFolder(environment);
    where.data = QDir::cleanPath(where.data);
    return where;
}

bool DataFolder::prepare(QString* error) const
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("无法准备数据文件夹 %1：%2").arg(QDir::toNativeSeparators(data), what);
        return false;
    };
    if (!separate())
        return true;
    if (!QDir().mkpath(data) || !QDir().mkpath(QDir(data).filePath(QStringLiteral("sysbak"))))
        return fail(QStringLiteral("不能创建文件夹，请检查权限。"));
    const QDir from(QDir(delivered).filePath(QStringLiteral("report")));
    QDirIterator templates(from.path(), QDir::Files, QDirIterator::Subdirectories);
    // Existing targets are skipped, so a run that failed halfway can be repeated and copies only
    // what is still absent. Subfolders below report/ are kept.
    while (templates.hasNext()) {
        const QString source = templates.next();
        const QString target = QDir(data).filePath(QStringLiteral("report/") + from.relativeFilePath(source));
        if (QFileInfo::exists(target))
            continue;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return fail(QStringLiteral("不能复制 %1。").arg(QDir::toNativeSeparators(from.relativeFilePath(source))));
        // The delivered copies are read-only; the office's own must be editable in the designer.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return true;
}

void DataFolder::shareWithGroup() const
{
#ifdef Q_OS_UNIX
    struct stat folder = {};
    if (::stat(QFile::encodeName(data).constData(), &folder) != 0 || !(folder.st_mode & S_ISGID))
        return;
    // umask can only be read by setting it, hence the first call with 0. A mask of 022 becomes
    // 002, so a file asked for with 0666 is created as 0664 instead of 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask & ~mode_t(S_IWGRP | S_IRGRP));
#endif
}

bool DataFolder::needsDatabase() const
{
    return !QFileInfo::exists(QDir(data).filePath(QStringLiteral("Data.sdb"))) && !ConnectionFile::read(data);
}
