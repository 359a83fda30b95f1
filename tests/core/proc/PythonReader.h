#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Reads files back with the system's own Python readers, independent of the code that wrote them.
namespace PythonReader {

inline const QString Python = QStringLiteral("/usr/bin/python3");

inline bool hasModule(const QString& module)
{
    if (!QFile::exists(Python))
        return false;
    QProcess p;
    p.start(Python, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs `script` with `args` and parses the JSON object it prints; `error` gets the reader's complaint.
inline QJsonObject run(const QString& script, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(Python, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError)
        *error = parse.errorString();
    return doc.object();
}

} // namespace PythonReader
