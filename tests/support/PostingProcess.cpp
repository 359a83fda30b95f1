/*
 * Runs a helper program as a child process and follows it by the lines it prints. The factories
 * choose the job through the first argument; read() turns the output into lines, which the waiting
 * and counting methods search. Lines are kept as long as the object lives, so a later question
 * also sees earlier output.
 */
#include "PostingProcess.h"

#include <QElapsedTimer>

PostingProcess::PostingProcess(const QStringList& arguments)
{
    // The child's errors go straight to the test's own error output; standard output stays with
    // read().
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(VEMORA_POSTING_CHILD), arguments);
}

std::unique_ptr<PostingProcess> PostingProcess::post(const QString& folder, int documents, quint32 startValue)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PostingProcess>(new PostingProcess(
        {QStringLiteral("post"), folder, QString::number(documents), QString::number(startValue)}));
}

std::unique_ptr<PostingProcess> PostingProcess::hold(const QString& folder, int milliseconds)
{
    return std::unique_ptr<PostingProcess>(
        new PostingProcess({QStringLiteral("hold"), folder, QString::number(milliseconds)}));
}

std::unique_ptr<PostingProcess> PostingProcess::work(const QString& what, const QString& folder,
                                                     const QString& archive)
{
    return std::unique_ptr<PostingProcess>(new PostingProcess({what, folder, archive}));
}

// Ends a child still at work, so that it does not go on writing in the folder after its test.
PostingProcess::~PostingProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

void PostingProcess::read()
{
    // Output may arrive cut anywhere: from "saved 1\nsav" the line "saved 1" is taken and "sav"
    // waits here for its rest.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
}

bool PostingProcess::waitFor(const QString& word, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Starts at the first line ever read, so a word printed before the call is found at once.
    qsizetype seen = 0;
    while (true) {
        read();
        for (; seen < m_lines.size(); ++seen)
            if (m_lines.at(seen).startsWith(word))
                return true;
        // Tested after the search, so a word printed just before the child ended still counts.
        if (m_process.state() == QProcess::NotRunning || clock.elapsed() >= milliseconds)
            return false;
        // At least 1, because the clock may have passed the limit since the test, and a negative
        // time would mean waiting without end.
        m_process.waitForReadyRead(int(std::max<qint64>(1, milliseconds - clock.elapsed())));
    }
}

bool PostingProcess::finish(int milliseconds)
{
    const bool ended = m_process.waitForFinished(milliseconds);
    read();
    // An exit code means something only after a normal exit, so that is tested first.
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString PostingProcess::state() const
{
    if (m_process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    // On Unix a process ended by a signal counts as crashed, so this is also the answer after
    // kill().
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed: ") + m_process.errorString();
    return QStringLiteral("ended with exit code %1").arg(m_process.exitCode());
}

// Returns early when the child ends by itself.
void PostingProcess::run(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (m_process.state() != QProcess::NotRunning && clock.elapsed() < milliseconds) {
        m_process.waitForReadyRead(int(std::max<qint64>(1, milliseconds - clock.elapsed())));
        read();
    }
}

void PostingProcess::kill()
{
    m_process.kill();
    // The signal alone does not wait. Reading after the end keeps what the child reported before
    // it died; a line cut short stays out of the results.
    m_process.waitForFinished(10000);
    read();
}

// Cuts off the word and its blank: "saved 12" gives "12".
QStringList PostingProcess::saved()
{
    read();
    QStringList numbers;
    for (const QString& line : std::as_const(m_lines))
        if (line.startsWith(QLatin1String("saved ")))
            numbers << line.mid(6);
    return numbers;
}

// Keeps the whole line, unlike saved().
QStringList PostingProcess::failed()
{
    read();
    QStringList reasons;
    for (const QString& line : std::as_const(m_lines))
        if (line.startsWith(QLatin1String("failed")))
            reasons << line;
    return reasons;
}
