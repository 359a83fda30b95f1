#pragma once

#include <QString>
#include <QTemporaryDir>

// A program folder of its own for one test: the local tables, the pictures, the document templates and a new
// Data.sdb (empty or with the demonstration data), opened as the application state's shared connection.
class TestFolder
{
public:
    enum class Content { Empty, Demo };
    explicit TestFolder(Content content = Content::Empty);
    ~TestFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString databasePath() const { return file(QStringLiteral("Data.sdb")); }
    // OpenData and ScreenSettings on this folder; the operator is the administrator.
    bool open();

private:
    QTemporaryDir m_dir;
};
