#include "support/CrashLoop.h"
#include "support/TestFolder.h"

#include <QTest>

// A posting program killed with kill -9 at random moments leaves a file whose stock records hold: nothing
// half-written, nothing drawn twice. bench_crashloop runs the same loop for longer.
class tst_CrashLoop : public QObject
{
    Q_OBJECT
private slots:
    void killedPostingsLeaveConsistentData();
};

void tst_CrashLoop::killedPostingsLeaveConsistentData()
{
    TestFolder folder(TestFolder::Content::Demo);
    const CrashLoopResult result = crashLoop(folder.path(), 25, 20261224);
    QCOMPARE(result.kills, 25);
    QVERIFY2(result.postings > 0, "the processes were killed before they posted anything");
    QVERIFY2(result.failures.isEmpty(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    QVERIFY2(result.broken.isEmpty(), qPrintable(result.broken.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_CrashLoop)
#include "tst_crashloop.moc"
