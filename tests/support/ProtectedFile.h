#pragma once

#include <QString>

// A file made read-only for as long as this lives: its write permissions are taken away and, for a user
// whom permissions do not stop, it is made immutable where the file system can.
class ProtectedFile
{
public:
    explicit ProtectedFile(const QString& path);
    ~ProtectedFile();
    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;

    // False when this process can still write the file.
    bool isProtected() const;

private:
    QString m_path;
    bool m_immutable = false;
};
