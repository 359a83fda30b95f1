#pragma once

#include <QProcess>
#include <QStringList>

#include <memory>

// Other program instances on one program folder, run as child processes (tests/child/postingchild).
class PostingProcess
{
public:
    // Posts `documents` documents (0: until killed).
    static std::unique_ptr<PostingProcess> post(const QString& folder, int documents, quint32 startValue);
    // Takes the write lock and keeps it for the time given.
    static std::unique_ptr<PostingProcess> hold(const QString& folder, int milliseconds);
    // Backs up into `archive`, restores it, or clears the documents ("backup", "restore", "clear").
    static std::unique_ptr<PostingProcess> work(const QString& what, const QString& folder,
                                                const QString& archive = QString());
    ~PostingProcess();

    // Waits until the process has printed a line beginning with `word`; false when it ended first or the time
    // ran out.
    bool waitFor(const QString& word, int milliseconds);
    // Waits for the end; true when it ended by itself with exit code 0.
    bool finish(int milliseconds);
    // How it stands: running, or how it ended.
    QString state() const;
    // Lets it run for the time given, reading what it prints.
    void run(int milliseconds);
    // kill -9.
    void kill();

    // The numbers of the documents saved, and the reasons of the failed postings, as printed so far.
    QStringList saved();
    QStringList failed();

private:
    explicit PostingProcess(const QStringList& arguments);
    void read();

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};
