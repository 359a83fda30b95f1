/*
 * Passes a script to python3 with -c and returns its trimmed output; inspect() is one such script
 * for an archive with a database inside.
 */
#include "support/PythonZip.h"

#include <QProcess>

namespace PythonZip {

QString run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess python;
    // After -c the arguments begin at sys.argv[1].
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    const bool ended = python.waitForFinished(120000);
    // A timeout, a crash and a non-zero exit code all count as failure, so an uncaught exception
    // in the script ends up here.
    if (!ended || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

QString inspect(const QString& archive, const QString& folder, QString* error)
{
    static const QString program = QStringLiteral(R"(
import sqlite3, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(' '.join(z.namelist()))
    path = z.extract('Data.sdb', sys.argv[2])
db = sqlite3.connect(path)
check = db.execute('PRAGMA integrity_check').fetchone()[0]
tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
print(check, ' '.join('%s=%d' % (t, db.execute('SELECT count(*) FROM "%s"' % t).fetchone()[0]) for t in tables))
)");
    return run(program, {archive, folder}, error);
}

} // namespace PythonZip
