/*
 * Tries permissions first and tests them with a real open; only if that still succeeds does chattr
 * set the immutable flag.
 */
#include "ProtectedFile.h"

#include <QFile>
#include <QProcess>

namespace {
bool chattr(const char* flag, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("chattr"), {QLatin1String(flag), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

ProtectedFile::ProtectedFile(const QString& path) : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!isProtected())
        m_immutable = chattr("+i", path);
}

ProtectedFile::~ProtectedFile()
{
    // An immutable file refuses a change of permissions, so the flag goes first.
    if (m_immutable)
        chattr("-i", m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

bool ProtectedFile::isProtected() const
{
    QFile file(m_path);
    // ReadWrite leaves the contents in place, where WriteOnly would truncate them.
    return !file.open(QIODevice::ReadWrite);
}
