/*
 * Starts a fresh posting process per round, waits for its "ready", lets it run for a random time
 * and kills it; the folder is checked once, after the last round.
 */
#include "CrashLoop.h"

#include "PostingProcess.h"
#include "StockInvariants.h"

#include <QDir>
#include <QRandomGenerator>

CrashLoopResult crashLoop(const QString& folder, int kills, quint32 startValue, int longestRunMs)
{
    CrashLoopResult result;
    // Seeds the children and sets the delays, so the same arguments give the same sequence of
    // both.
    QRandomGenerator random(startValue);
    while (result.kills < kills) {
        auto child = PostingProcess::post(folder, 0, random.generate());
        if (!child->waitFor(QStringLiteral("ready"), 30000)) {
            result.failures << QStringLiteral("the posting process did not start (%1): %2")
                                   .arg(child->state(), child->failed().join(u' '));
            break;
        }
        // Anywhere in a posting: while it draws, writes, commits or waits for the disk.
        child->run(int(random.bounded(1, longestRunMs)));
        child->kill();
        ++result.kills;
        result.postings += int(child->saved().size());
        result.failures << child->failed();
    }
    result.broken = brokenFolderInvariants(folder);
    return result;
}
