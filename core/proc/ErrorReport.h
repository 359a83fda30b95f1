#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The diagnostic report of an unexpected error: shown in the report window and appended to Error.log.
struct ErrorReport
{
    QString version; // the main window's caption
    QDateTime time;
    int number = 0;
    QString message;
    QString executable;
    QStringList callStack; // outermost first
    int line = 0;          // 0 when the error carries no source location
    QString code;
    int transactionLevel = 0;
    QString system;
    QString currentDir;
    qint64 diskBytes = 0;

    // The thirteen lines, each ending in CR LF.
    QString text() const;

    static QString logPath(const QString& folder);
    // Appends text to Error.log in folder, creating the file when missing; false when it could not be
    // written whole. It raises nothing: it runs on the error path itself.
    static bool appendToLog(const QString& folder, const QString& text);
};
