/*
 * Formats an error's details as a fixed block of labelled lines and appends text to a log file.
 * The two steps are separate: text() only reads the fields, and appendToLog() takes finished text,
 * so a caller can show and log the same string.
 */
#include "core/proc/ErrorReport.h"

#include <QDir>
#include <QFile>

namespace {
constexpr qint64 DiskUnit = 1024000;
}

QString ErrorReport::text() const
{
    QString stack;
    // {"Main", "Save"} becomes \Main\Save; an empty stack gives an empty string.
    for (const QString& name : callStack)
        stack += QLatin1Char('\\') + name;
    // Adding half a unit rounds to the nearest: 1536000 bytes give 2.
    const qint64 disk = (diskBytes + DiskUnit / 2) / DiskUnit;
    const QStringList lines = {
        QString(80, QLatin1Char('=')),
        QStringLiteral(" 错误版本: ") + version,
        QStringLiteral(" 出错时间: ") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QStringLiteral(" 错误号  : ") + QString::number(number),
        QStringLiteral(" 错误信息: ") + message,
        QStringLiteral(" 执行文件: ") + executable,
        QStringLiteral(" 调用堆栈: ") + stack,
        QStringLiteral(" 程序行号: ") + QString::number(line),
        QStringLiteral(" 相关代码: ") + code,
        QStringLiteral(" 事务嵌套: ") + QString::number(transactionLevel),
        QStringLiteral(" 操作系统: ") + system,
        QStringLiteral(" 当前目录: ") + currentDir,
        QStringLiteral(" 磁盘空间: ") + QString::number(disk).rightJustified(10, QLatin1Char(' ')),
    };
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    return text;
}

QString ErrorReport::logPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Error.log"));
}

bool ErrorReport::appendToLog(const QString& folder, const QString& text)
{
    QFile log(logPath(folder));
    const QByteArray bytes = text.toUtf8();
    // write() may only fill QFile's buffer, so a full disk can first show at flush().
    return log.open(QIODevice::WriteOnly | QIODevice::Append) && log.write(bytes) == bytes.size() &&
           log.flush();
}
