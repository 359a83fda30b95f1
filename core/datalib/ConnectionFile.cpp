/*
 * Carries the choice of server between three forms: the ini file, the ODBCConn string and a short
 * text for messages. Reading the file and parsing a string both start from a default-constructed
 * object, so an absent entry keeps its default. The password is in none of these forms.
 */
#include "core/datalib/ConnectionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString Section = QStringLiteral("Connection/");
} // namespace

std::optional<ConnectionFile> ConnectionFile::read(const QString& folder)
{
    const QString path = QDir(folder).filePath(fileName());
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    ConnectionFile c;
    c.driver = ini.value(Section + QStringLiteral("Driver"), c.driver).toString().trimmed();
    c.host = ini.value(Section + QStringLiteral("Host")).toString().trimmed();
    // Text that is no number gives 0, which is also the default and leaves the port to libpq.
    c.port = ini.value(Section + QStringLiteral("Port"), c.port).toInt();
    c.database = ini.value(Section + QStringLiteral("Database")).toString().trimmed();
    c.user = ini.value(Section + QStringLiteral("User")).toString().trimmed();
    return c;
}

bool ConnectionFile::write(const QString& folder) const
{
    QSettings ini(QDir(folder).filePath(fileName()), QSettings::IniFormat);
    ini.setValue(Section + QStringLiteral("Driver"), driver);
    ini.setValue(Section + QStringLiteral("Host"), host);
    ini.setValue(Section + QStringLiteral("Port"), port);
    ini.setValue(Section + QStringLiteral("Database"), database);
    ini.setValue(Section + QStringLiteral("User"), user);
    // Forces the write now; before it, status() could not yet report a folder that refuses the
    // file.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString ConnectionFile::connectionString() const
{
    // One arg() call fills all places in a single pass, so a "%1" inside a value is not replaced
    // in turn.
    return QStringLiteral("Driver=%1;Host=%2;Port=%3;Database=%4;User=%5;")
        .arg(driver, host, QString::number(port), database, user);
}

std::optional<ConnectionFile> ConnectionFile::parse(const QString& connstring)
{
    ConnectionFile c;
    bool server = false;
    for (const QString& part : connstring.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Split at the first "=", so "Database=a=b" gives the value "a=b". Parts without "=" and
        // unknown keys are passed over.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("driver")) {
            c.driver = value;
            server = value.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("host")) {
            c.host = value;
        } else if (key == QLatin1String("port")) {
            c.port = value.toInt();
        } else if (key == QLatin1String("database")) {
            c.database = value;
        } else if (key == QLatin1String("user")) {
            c.user = value;
        }
    }
    // A string without the QPSQL driver, such as one for a database file, gives none even if it
    // has a host.
    return server ? std::optional(c) : std::nullopt;
}

QString ConnectionFile::describe() const
{
    // The fallbacks are for display; the fields stay empty or 0, and the connection still follows
    // libpq's own defaults.
    return QStringLiteral("%1:%2/%3")
        .arg(host.isEmpty() ? QStringLiteral("localhost") : host, port > 0 ? QString::number(port) : QStringLiteral("5432"),
             database);
}
