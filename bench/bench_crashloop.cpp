// The crash loop and the contention of tests/core/data/tst_crashloop and tst_contention, run for longer:
//   bench_crashloop [kills]                 kill -9 of a posting process at random moments, then the invariants
//   bench_crashloop contention [documents]  two processes posting while a third holds the lock now and then
// Each run starts from a new program folder with the demonstration data.
#include "support/CrashLoop.h"
#include "support/PostingProcess.h"
#include "support/StockInvariants.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <cstdio>

namespace {

void report(const char* what, qint64 ms, int kills, int postings, const QStringList& failures,
            const QStringList& broken)
{
    std::printf("%s: %.1f s, %d kills, %d postings, %d failed postings, %d broken checks\n", what, ms / 1000.0,
                kills, postings, int(failures.size()), int(broken.size()));
    for (const QString& line : failures + broken)
        std::printf("  %s\n", qPrintable(line));
}

int crashes(int kills)
{
    TestFolder folder(TestFolder::Content::Demo);
    QElapsedTimer clock;
    clock.start();
    const CrashLoopResult result = crashLoop(folder.path(), kills, 20261224, 1500);
    report("crash loop", clock.elapsed(), result.kills, result.postings, result.failures, result.broken);
    return result.failures.isEmpty() && result.broken.isEmpty() ? 0 : 1;
}

int contention(int documents)
{
    TestFolder folder(TestFolder::Content::Demo);
    QElapsedTimer clock;
    clock.start();
    auto a = PostingProcess::post(folder.path(), documents, 1);
    auto b = PostingProcess::post(folder.path(), documents, 2);
    // A long transaction elsewhere every few seconds, as a large full count or a backup would be.
    int holds = 0;
    while (!a->finish(3000) || !b->finish(1)) {
        if (a->saved().size() + b->saved().size() >= 2 * documents)
            break;
        auto holder = PostingProcess::hold(folder.path(), 8000);
        holder->finish(30000);
        ++holds;
    }
    a->finish(60000);
    b->finish(60000);
    const QStringList numbers = a->saved() + b->saved();
    QStringList failures = a->failed() + b->failed();
    if (QSet<QString>(numbers.cbegin(), numbers.cend()).size() != numbers.size())
        failures << QStringLiteral("a number was saved twice");
    const QStringList broken = brokenStockInvariants(folder.databasePath());
    std::printf("%d locks held for 8 s\n", holds);
    report("contention", clock.elapsed(), 0, int(numbers.size()), failures, broken);
    return failures.isEmpty() && broken.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("VEMORA_SOURCE_DIR"))
        qputenv("VEMORA_SOURCE_DIR", VEMORA_SOURCE_DIR);
    const QStringList args = application.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("contention"))
        return contention(args.size() > 2 ? args.at(2).toInt() : 2000);
    return crashes(args.size() > 1 ? args.at(1).toInt() : 400);
}
