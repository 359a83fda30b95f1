/*
 * Packs one file into a zip archive and unpacks it again, treating a backup as good only when it
 * holds exactly the one expected entry. write() runs pack(), flushes the result to disk and
 * reopens it through readsBack(), removing the archive if a step fails. unpack() checks the
 * entry's name, size and type before it creates the target, then copies in blocks and removes the
 * partial file on failure. FileStep::pass() stands before the main steps and can make each of them
 * fail.
 */
#include "core/data/BackupArchive.h"

#include "core/proc/FileStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace BackupArchive {

namespace {

// The constant false lets callers report and return in one expression; a null error pointer drops
// the text.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QString zipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync() works on the file and not on this descriptor, so a read-only one also flushes what
    // libzip wrote. The result is kept first so that the descriptor is closed even after a
    // failure.
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The archive as written: one entry of the name and size of the source, its structure consistent.
bool readsBack(const QString& archive, const QString& entryName, qint64 size, QString* error)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(error, QStringLiteral("写好的备份文件读不出来：%1").arg(why));
    }
    zip_stat_t st;
    zip_stat_init(&st);
    const bool ok = zip_get_num_entries(z, 0) == 1 && zip_stat_index(z, 0, 0, &st) == 0 &&
                    QString::fromUtf8(st.name) == entryName && (st.valid & ZIP_STAT_SIZE) &&
                    qint64(st.size) == size;
    // Nothing was changed, so the handle is discarded and not closed, which would be the call that
    // writes.
    zip_discard(z);
    return ok || fail(error, QStringLiteral("写好的备份文件不完整。"));
}

// The archive written and closed; libzip builds it under a name of its own and renames it when complete.
bool pack(const QString& archive, const QString& source, const QString& entryName, QString* error)
{
    if (!FileStep::pass("建立备份文件"))
        return fail(error, FileStep::failure("建立备份文件"));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!z)
        return fail(error, QStringLiteral("无法建立备份文件 %1。").arg(QDir::toNativeSeparators(archive)));
    // The message arrives as a finished QString, so text taken from the archive's error is copied
    // before the handle is freed.
    const auto discard = [z, error](const QString& why) {
        fail(error, why);
        zip_discard(z);
        return false;
    };
    // libzip reads the source only in zip_close(), so the file must stay in place and unchanged
    // until then.
    zip_source_t* src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
    if (!src)
        return discard(zipError(z));
    const zip_int64_t index = zip_file_add(z, entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive owns the source only once zip_file_add() has succeeded; until then it must
        // be freed here.
        zip_source_free(src);
        return discard(zipError(z));
    }
    // A plain file for every unpacking program: rw-r--r-- from a Unix system.
    zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(S_IFREG | 0644) << 16);
    // The level zip uses by default: libzip's own default is the slowest.
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    if (!FileStep::pass("写入备份文件"))
        return discard(FileStep::failure("写入备份文件"));
    // A failed zip_close() leaves the handle open, so the error can still be read and the handle
    // must then be discarded.
    if (zip_close(z) != 0)
        return discard(QStringLiteral("写入备份文件失败：%1").arg(zipError(z)));
    return true;
}

} // namespace

bool write(const QString& archive, const QString& source, const QString& entryName, QString* error)
{
    // pack() opens with ZIP_EXCL and would refuse an archive that already exists.
    QFile::remove(archive);
    bool ok = pack(archive, source, entryName, error);
    if (ok && !(FileStep::pass("保存备份文件") && syncFile(archive)))
        ok = fail(error, QStringLiteral("备份文件没有完整地写到磁盘上。"));
    if (ok && !FileStep::pass("检查备份文件"))
        ok = fail(error, FileStep::failure("检查备份文件"));
    // The size is compared with the source as it is now, so a source that changed its length
    // during packing fails the check.
    ok = ok && readsBack(archive, entryName, QFileInfo(source).size(), error);
    if (!ok)
        QFile::remove(archive);
    return ok;
}

Unpacked unpack(const QString& archive, const QString& entryName, const QString& target, QString* error,
                qint64 limit)
{
    // Refused means that the archive itself is unacceptable, Failed that reading it or writing the
    // target did not work on this machine.
    const auto refuse = [error](const QString& why) {
        fail(error, why);
        return Unpacked::Refused;
    };
    const auto failed = [error](const QString& why) {
        fail(error, why);
        return Unpacked::Failed;
    };
    if (!FileStep::pass("打开备份文件"))
        return failed(FileStep::failure("打开备份文件"));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z)
        return code == ZIP_ER_OPEN || code == ZIP_ER_READ
                   ? failed(QStringLiteral("无法读取备份文件。"))
                   : refuse(QStringLiteral("不是 zip 压缩文件，或已损坏。"));
    const auto closeWith = [z](Unpacked result) {
        zip_discard(z);
        return result;
    };
    if (zip_get_num_entries(z, 0) != 1)
        return closeWith(refuse(QStringLiteral("备份文件中应当只有一个文件 %1。").arg(entryName)));
    zip_stat_t st;
    zip_stat_init(&st);
    // The raw name: a name that only the archive's own encoding turns into the expected one is not it.
    if (zip_stat_index(z, 0, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        QByteArray(st.name) != entryName.toUtf8())
        return closeWith(refuse(QStringLiteral("备份文件中没有 %1。").arg(entryName)));
    // The size must be declared, because the disk check, the copy loop and the final comparison
    // all depend on it.
    if (!(st.valid & ZIP_STAT_SIZE) || qint64(st.size) > limit)
        return closeWith(refuse(QStringLiteral("备份文件中的数据大得不合理。")));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return closeWith(refuse(QStringLiteral("备份文件是加密的。")));
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, 0, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // Unix archives keep the file mode in the upper 16 bits. A mode without type bits is
        // accepted, while a directory or symbolic link is refused.
        const mode_t mode = mode_t(attributes >> 16);
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
            return closeWith(refuse(QStringLiteral("备份文件中的 %1 不是普通文件。").arg(entryName)));
    }
    // A volume that is unknown or reports negative free space skips this check, and the write
    // errors below decide. The message rounds down to whole MB: 7864320 bytes are shown as 7.
    if (const QStorageInfo disk(QFileInfo(target).absolutePath());
        disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < qint64(st.size))
        return closeWith(failed(QStringLiteral("磁盘空间不足，恢复需要 %1 MB。").arg(st.size >> 20)));

    QFile out(target);
    // NewOnly makes the open fail if the target exists, and this exit does not remove it, so a
    // file that was already there is left alone.
    if (!FileStep::pass("建立临时文件") || !out.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return closeWith(failed(QStringLiteral("创建临时文件失败！")));
    zip_file_t* entry = zip_fopen_index(z, 0, 0);
    if (!entry) {
        out.remove();
        return closeWith(refuse(QStringLiteral("备份文件中的数据读不出来：%1").arg(zipError(z))));
    }
    // Never more than declared: a small declared size over a huge stream is cut off and refused.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    Unpacked result = Unpacked::Done;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            result = refuse(QStringLiteral("备份文件中的数据已损坏：%1")
                                .arg(QString::fromLocal8Bit(zip_file_strerror(entry))));
            break;
        }
        if (n == 0)
            break;
        total += n;
        // Tested before the write: with 10 bytes declared and 4096 delivered, nothing reaches the
        // target.
        if (total > qint64(st.size)) {
            result = refuse(QStringLiteral("备份文件中的数据比它声明的大。"));
            break;
        }
        if (!FileStep::pass("写入临时文件") || out.write(buffer.constData(), n) != n) {
            result = failed(QStringLiteral("写入临时文件失败：磁盘已满或无法写入。"));
            break;
        }
    }
    zip_fclose(entry);
    // The loop stops a stream that is too long; this catches one that ends early.
    if (result == Unpacked::Done && total != qint64(st.size))
        result = refuse(QStringLiteral("备份文件中的数据不完整。"));
    // flush() hands Qt's buffer to the system and fsync() puts it on the disk, so a full disk can
    // still show up here, before Done is returned.
    if (result == Unpacked::Done && (!out.flush() || ::fsync(out.handle()) != 0)) {
        result = failed(QStringLiteral("写入临时文件失败：磁盘已满或无法写入。"));
    }
    out.close();
    // Closed first, then removed, so that a target left on disk is a complete one.
    if (result != Unpacked::Done)
        out.remove();
    return closeWith(result);
}

} // namespace BackupArchive
