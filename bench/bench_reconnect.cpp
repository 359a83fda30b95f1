// How soon the program works again after its server restarted: the synthetic data on a PostgreSQL cluster of
// the benchmark's own, stopped (-m immediate) and started again a second later while the program, its desktop
// shown, asks for a document number as an entry screen does. Timed from the moment the server accepts
// connections again to the number drawn, and to the shared tables read again afterwards (what the windows
// show). Run under tools/with-test-server, which names the PostgreSQL programs:
//   tools/with-test-server build/bench/bench_reconnect [folder]
#include "BenchProgram.h"
#include "BenchTiming.h"

#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/datalib/ODBCConn.h"
#include "support/TestCluster.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (!TestCluster::available()) {
        std::fprintf(stderr, "run under tools/with-test-server: it names the PostgreSQL programs\n");
        return 2;
    }
    TestCluster cluster;
    if (!cluster.ok()) {
        std::fprintf(stderr, "the cluster did not start: %s\n", qPrintable(cluster.error()));
        return 2;
    }
    const ConnectionFile server = cluster.server(QStringLiteral("vemora_bench"));
    // BenchDatabase copies the synthetic data to the server that libpq's variables name.
    qputenv("PGHOST", server.host.toUtf8());
    qputenv("PGPORT", QByteArray::number(server.port));
    qputenv("PGUSER", server.user.toUtf8());
    qputenv("VEMORA_BENCH_SERVER", "vemora_bench");
    BenchProgram program(argc, argv);
    BenchPresenter presenter;
    if (!program.open(presenter))
        return 1;
    constexpr int rounds = 5;

    BenchTiming::Figures drawn, reread;
    for (int round = 0; round < rounds; ++round) {
        if (!cluster.stop()) {
            std::fprintf(stderr, "the cluster did not stop: %s\n", qPrintable(cluster.error()));
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> backAt{-1};
        std::thread comeBack([&] {
            QThread::msleep(1000);
            if (cluster.start())
                backAt = clock.elapsed();
        });
        const QString number = DocumentNumber(QStringLiteral("RK"));
        const qint64 numberAt = clock.elapsed();
        comeBack.join();
        // The windows' re-read runs once the program is back in its event loop.
        QApplication::processEvents();
        const qint64 rereadAt = clock.elapsed();
        if (number.isEmpty() || backAt < 0) {
            std::fprintf(stderr, "round %d: no number after the restart: %s\n", round + 1,
                         qPrintable(app().ODBCConn->lastError()));
            return 1;
        }
        drawn.ms << double(numberAt - backAt);
        reread.ms << double(rereadAt - backAt);
    }
    BenchTiming::report("server back -> document number drawn", drawn, 2000);
    BenchTiming::report("server back -> shared tables read again", reread, 2000);
    return 0;
}
