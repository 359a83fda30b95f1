// Posting a 10-line stock-in and a 10-line stock-out on a database of realistic size, through the posting
// module and the shared cursors, against a bare SQLite program doing the same statements on the same file
// (WAL, synchronous=FULL, the file mapped, statements prepared once). Both are timed in the same run, round by round, and
// compared by their medians; the id draws of a posting are timed on their own as well. The two take turns
// on separate connections, so each posting follows the other one's write, as with a second desk writing
// between postings: the program's connection finds its file changed every time.
//
//   bench_posting [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchDatabase.h"

#include "core/data/SilentPresenter.h"
#include "core/data/StockPosting.h"
#include "core/data/AppState.h"
#include "core/proc/Currency.h"
#include "core/proc/MessageLayer.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <time.h>
#include <vector>

namespace {

constexpr int Rounds = 200;
constexpr int LinesPerDocument = 10;

// One line of a document before posting. The quantity is positive for both directions; the bare
// posting turns the sign itself for a stock-out.
struct PlannedLine
{
    int goodsId;
    Currency quantity, price;
};

// Draws the documents of one case from a generator seeded with `start`, so the same build plans
// the same documents on every run. Goods ids are taken from 1 to goodsCount, which must be at
// least LinesPerDocument: with fewer goods the inner loop could not find enough different ones and
// would not end.
std::vector<std::vector<PlannedLine>> plan(int goodsCount, unsigned start)
{
    std::mt19937 random(start);
    std::vector<std::vector<PlannedLine>> documents(Rounds);
    for (auto& lines : documents) {
        while (int(lines.size()) < LinesPerDocument) {
            const int id = std::uniform_int_distribution<int>(1, goodsCount)(random);
            // A goods already in the document is thrown away and the loop draws again, so a
            // document has ten different goods and updates ten different rows.
            if (std::none_of(lines.begin(), lines.end(),
                             [id](const PlannedLine& l) { return l.goodsId == id; }))
                lines.push_back(
                    {id, Currency::fromInt(std::uniform_int_distribution<int>(1, 10)(random)),
                     Currency::fromTicks(std::uniform_int_distribution<int>(1000, 500000)(random))});
        }
    }
    return documents;
}

// Wall time and the thread's processor time of one posting, in ms: the difference is mostly the wait for
// the disk (synchronous=FULL), which both paths share.
class Stopwatch
{
public:
    Stopwatch()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    double wall() const { return m_wall.nsecsElapsed() / 1e6; }
    double cpu() const { return (cpuNow() - m_cpu) / 1e6; }

private:
    // This clock counts only the calling thread, so a stopwatch has to be read on the thread that
    // made it; work handed to another thread would be missing from cpu().
    static qint64 cpuNow()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // The seconds are widened before the multiplication to keep it in 64 bits: 2 s and 500 ns
        // give 2000000500.
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu;
};

// The same statements as the posting, on a plain sqlite3 connection.
class BarePosting
{
public:
    // A failure here throws nothing: m_ok stays false and the caller has to ask ok() before
    // posting.
    explicit BarePosting(const QString& path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database,
        // so the file must have been built before.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        // The program's connection writes to the same file; a lock it holds is waited for up to 5
        // s instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 5000);
        // WAL mode is stored in the file, but synchronous belongs to the connection, so it has to
        // be set here for the bare commits to wait for the disk too.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // The program's own: the file mapped, which SQLite drops and maps again after another connection's write.
        sqlite3_exec(m_db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
        // BEGIN IMMEDIATE takes the write lock before the counters are read, so no other
        // connection can draw the same id between the read and the write. The chain stops at the
        // first statement that does not compile; those before it are already in m_all and are
        // still finalized.
        m_ok =
            prepare(m_begin, "BEGIN IMMEDIATE") && prepare(m_commit, "COMMIT") &&
            prepare(m_rollback, "ROLLBACK") &&
            prepare(m_counterGet, "SELECT SettingValue FROM Setting WHERE SettingId = ?") &&
            prepare(m_counterPut,
                    "INSERT INTO Setting (SettingId, SettingValue) VALUES (?, ?) "
                    "ON CONFLICT (SettingId) DO UPDATE SET SettingValue = excluded.SettingValue") &&
            prepare(
                m_trans,
                "INSERT INTO Trans (CustId, TransDate, TransId, TransMemo, TransTypeId, TransCode, UserId) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)") &&
            prepare(m_list, "INSERT INTO List (ListId, TransId, GoodsId, ListCount, ListPrice, ListTotal) "
                            "VALUES (?, ?, ?, ?, ?, ?)") &&
            prepare(m_goods,
                    "SELECT GoodsName, GoodsPinYin, GoodsUnits, GoodsKey, GoodsCode, GoodsDownStorage, "
                    "GoodsUpStorage, GoodsInPrice, GoodsOutPrice, GoodsStorage, GoodsCost, GoodsMemo, "
                    "GoodsId, GoodsTypeId FROM Goods WHERE GoodsId = ?") &&
            prepare(m_stockAndCost, "UPDATE Goods SET GoodsStorage = ?, GoodsCost = ? WHERE GoodsId IS ?") &&
            prepare(m_stock, "UPDATE Goods SET GoodsStorage = ? WHERE GoodsId IS ?");
    }
    // The statements go first: sqlite3_close refuses with SQLITE_BUSY while one is left and keeps
    // the connection open.
    ~BarePosting()
    {
        for (sqlite3_stmt* s : m_all)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    bool ok() const { return m_ok; }

    // Posts one document in a transaction of its own. When any step inside fails, the rollback
    // takes back the header, the lines, the stock and the drawn ids together.
    bool post(int kind, int partner, const std::vector<PlannedLine>& lines, const QByteArray& code)
    {
        if (!step(m_begin))
            return false;
        if (!postInTransaction(kind, partner, lines, code)) {
            step(m_rollback);
            return false;
        }
        return step(m_commit);
    }

    // The ids of one posting drawn in a transaction that is then rolled back: the draws' time alone, in ms.
    double drawIds(int n)
    {
        step(m_begin);
        // The watch starts after BEGIN and is read before ROLLBACK, so neither waiting for the
        // lock nor undoing the draws is counted.
        const Stopwatch t;
        for (int i = 0; i < n; ++i)
            nextId("list");
        const double ms = t.wall();
        step(m_rollback);
        return ms;
    }

private:
    bool prepare(sqlite3_stmt*& s, const char* sql)
    {
        // The persistent flag tells SQLite that the statement will be kept for long, as these are
        // for the whole run.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            return false;
        m_all.push_back(s);
        return true;
    }
    bool step(sqlite3_stmt* s)
    {
        // The result is kept before the reset, which makes the statement ready for new values and
        // the next run. A reset does not clear bound values, so callers bind again whatever
        // differs.
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    // Reads the last id under `key`, writes the next one back and returns it: a stored 41 gives
    // 42. Without a row the count starts at 1. 0 means the write failed, so callers must not use
    // it as an id. Needs an open write transaction to be free of duplicates.
    int nextId(const char* key)
    {
        sqlite3_bind_text(m_counterGet, 1, key, -1, SQLITE_STATIC);
        int last = 0;
        if (sqlite3_step(m_counterGet) == SQLITE_ROW)
            last = sqlite3_column_int(m_counterGet, 0);
        sqlite3_reset(m_counterGet);
        const QByteArray next = QByteArray::number(last + 1);
        sqlite3_bind_text(m_counterPut, 1, key, -1, SQLITE_STATIC);
        // SQLite copies this text because `next` is gone when the method returns, while the
        // binding stays on the statement.
        sqlite3_bind_text(m_counterPut, 2, next.constData(), -1, SQLITE_TRANSIENT);
        return step(m_counterPut) ? last + 1 : 0;
    }
    // Writes the header, then for each line its List row and the new stock of its goods. It leaves
    // the transaction open in every case; post() commits or rolls back.
    bool postInTransaction(int kind, int partner, const std::vector<PlannedLine>& lines,
                           const QByteArray& code)
    {
        const int transId = nextId("trans");
        sqlite3_bind_int(m_trans, 1, partner);
        sqlite3_bind_text(m_trans, 2, "2024-03-15", -1, SQLITE_STATIC);
        sqlite3_bind_int(m_trans, 3, transId);
        sqlite3_bind_text(m_trans, 4, "", -1, SQLITE_STATIC);
        sqlite3_bind_int(m_trans, 5, kind);
        sqlite3_bind_text(m_trans, 6, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(m_trans, 7, 0);
        if (transId == 0 || !step(m_trans))
            return false;
        const bool in = kind == AppState::_TransIn;
        for (const PlannedLine& line : lines) {
            // A stock-out is stored with negative count and total: 3 pieces at 20 become -3 and
            // -60. The same addition to the stock then serves both directions, and the check at
            // the end of main can simply sum the lines.
            const Currency count = in ? line.quantity : -line.quantity;
            const Currency total = count * line.price;
            const int listId = nextId("list");
            sqlite3_bind_int(m_list, 1, listId);
            sqlite3_bind_int(m_list, 2, transId);
            sqlite3_bind_int(m_list, 3, line.goodsId);
            sqlite3_bind_int64(m_list, 4, count.ticks());
            sqlite3_bind_int64(m_list, 5, line.price.ticks());
            sqlite3_bind_int64(m_list, 6, total.ticks());
            if (listId == 0 || !step(m_list))
                return false;
            sqlite3_bind_int(m_goods, 1, line.goodsId);
            // An unknown goods id ends the posting; the reset releases the read before post()
            // rolls back.
            if (sqlite3_step(m_goods) != SQLITE_ROW) {
                sqlite3_reset(m_goods);
                return false;
            }
            // Columns count from 0 in the SELECT's order: 9 is GoodsStorage, 10 is GoodsCost. They
            // are read out before the reset, after which the row is no longer available.
            const Currency stock = Currency::fromTicks(sqlite3_column_int64(m_goods, 9));
            const Currency cost = Currency::fromTicks(sqlite3_column_int64(m_goods, 10));
            sqlite3_reset(m_goods);
            const Currency after = stock + count;
            // Only a stock-in changes the cost; a stock-out writes the stock alone, and its
            // statement has one parameter less, which moves the goods id from place 3 to place 2.
            sqlite3_stmt* update = in ? m_stockAndCost : m_stock;
            sqlite3_bind_int64(update, 1, after.ticks());
            if (in) {
                // The average cost weighted by quantity: 10 in stock at 5 and 10 more at 7 give
                // (50 + 70) / 20 = 6. When the stock is still zero or below after the line, as
                // with -10 + 4, no average can be formed and the line's price becomes the cost.
                const Currency newCost =
                    after > Currency() ? Currency::mulAddDiv(cost, stock, total, after) : line.price;
                sqlite3_bind_int64(update, 2, newCost.ticks());
            }
            sqlite3_bind_int(update, in ? 3 : 2, line.goodsId);
            if (!step(update))
                return false;
        }
        return true;
    }

    sqlite3* m_db = nullptr;
    bool m_ok = false;
    // Every statement that compiled, for the destructor; the named pointers below refer to the
    // same statements and own nothing.
    std::vector<sqlite3_stmt*> m_all;
    sqlite3_stmt *m_begin = nullptr, *m_commit = nullptr, *m_rollback = nullptr, *m_counterGet = nullptr,
                 *m_counterPut = nullptr, *m_trans = nullptr, *m_list = nullptr, *m_goods = nullptr,
                 *m_stockAndCost = nullptr, *m_stock = nullptr;
};

struct Figures
{
    double median, worst;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With an
// even count the upper of the two middle values is the median: of 200 values, the one at index
// 100.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("vemora-bench"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Data.sdb"));

    QElapsedTimer clock;
    clock.start();
    const BenchDatabase::Size size;
    QString error;
    if (!BenchDatabase::ensure(path, size, &error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    std::printf("database %s: %d goods, %d documents, %d lines (ready in %.1f s)\n", qPrintable(path),
                size.goods, size.documents, size.lines, clock.elapsed() / 1000.0);

    clock.restart();
    app().OpenData(folder); // the local tables are not needed here
    // Comparing the count shows that the shared goods cursor really was filled, with the goods the
    // plans draw from.
    if (!app().ODBCConn->connected() || app().Goods->count() != size.goods) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    app().UserId = 0;
    std::printf("opened with the shared cursors in %.1f s\n", clock.elapsed() / 1000.0);
    SilentPresenter silent;
    Msg::setPresenter(&silent);

    BarePosting bare(path);
    if (!bare.ok()) {
        std::fprintf(stderr, "cannot prepare the bare statements\n");
        return 1;
    }

    struct Case
    {
        const char* name;
        int kind;
        int partner;
        const char* prefix;
    };
    const Case cases[] = {{"stock-in", AppState::_TransIn, 2, "RK"},
                          {"stock-out", AppState::_TransOut, 1, "CK"}};
    std::printf("\n%-10s %10s %10s %10s %10s %6s   %10s %10s %6s\n", "10 lines", "median ms", "worst ms",
                "bare med.", "bare worst", "ratio", "cpu med.", "bare cpu", "ratio");
    bool consistent = true;
    std::vector<double> allPostings, allBare;
    for (const Case& c : cases) {
        const auto documents = plan(size.goods, unsigned(c.kind + 100));
        std::vector<double> qt, sqlite, qtCpu, sqliteCpu;
        for (int i = 0; i < Rounds; ++i) {
            StockPosting::Document d;
            d.kind = c.kind;
            d.partnerId = c.partner;
            d.number = DocumentNumber(QLatin1String(c.prefix)); // drawn when the screen opens
            d.date = QDate(2024, 3, 15);
            for (const PlannedLine& l : documents[i])
                d.lines.append({l.goodsId, l.quantity, l.price, l.quantity * l.price});
            {
                const Stopwatch t;
                // The posting stands left of &&, so it still runs after an earlier one has failed;
                // the other way round the remaining rounds would time nothing.
                consistent = StockPosting(app()).post(d) == StockPosting::Outcome::Saved && consistent;
                qt.push_back(t.wall());
                qtCpu.push_back(t.cpu());
            }
            // The number is drawn before the watch starts, as for the program's posting.
            const QByteArray code = DocumentNumber(QLatin1String(c.prefix)).toLatin1();
            const Stopwatch t;
            // The bare side posts the document half the plan away (round 150 takes document 50),
            // so the two sides do not post the same document in one round, yet over all rounds
            // both have posted the same 200.
            consistent =
                bare.post(c.kind, c.partner, documents[(i + Rounds / 2) % Rounds], code) && consistent;
            sqlite.push_back(t.wall());
            sqliteCpu.push_back(t.cpu());
        }
        allPostings.insert(allPostings.end(), qt.begin(), qt.end());
        allBare.insert(allBare.end(), sqlite.begin(), sqlite.end());
        const Figures q = figures(qt), s = figures(sqlite), qc = figures(qtCpu), sc = figures(sqliteCpu);
        std::printf("%-10s %10.3f %10.3f %10.3f %10.3f %6.2f   %10.3f %10.3f %6.2f\n", c.name, q.median,
                    q.worst, s.median, s.worst, q.median / s.median, qc.median, sc.median,
                    qc.median / sc.median);
    }

    // The median over both cases together, 400 postings a side, not the mean of the two ratios
    // above.
    const double ratio = figures(allPostings).median / figures(allBare).median;
    std::printf("\nall postings: median %.3f ms, bare %.3f ms, ratio %.2f (goal at most 1.10)\n",
                figures(allPostings).median, figures(allBare).median, ratio);

    // What the ids cost: eleven draws for a 10-line posting (the document and its lines).
    std::vector<double> draws, bareDraws;
    for (int i = 0; i < Rounds; ++i) {
        {
            // Timed like drawIds(): the watch starts once the unit is open and is read before the
            // block ends it.
            UnitOfWork unit(app().ODBCConn.get(), app().Events);
            const Stopwatch t;
            for (int n = 0; n <= LinesPerDocument; ++n)
                GetNextId(QStringLiteral("list"));
            draws.push_back(t.wall());
        }
        bareDraws.push_back(bare.drawIds(LinesPerDocument + 1));
    }
    std::printf("%d id draws: median %.3f ms, bare %.3f ms\n", LinesPerDocument + 1, figures(draws).median,
                figures(bareDraws).median);

    // The bare program bypasses the cursors: what they hold is stale now, the file is not.
    QSqlQuery check(app().ODBCConn->db());
    // Goods without lines need the coalesce: their sum is NULL, and a comparison with NULL would
    // leave a wrong stock uncounted. A query that fails counts as a broken invariant.
    const bool invariant =
        check.exec(QStringLiteral(
            "SELECT count(*) FROM Goods g WHERE GoodsStorage <> (SELECT coalesce(sum(ListCount), 0) "
            "FROM List l WHERE l.GoodsId = g.GoodsId)")) &&
        check.next() && check.value(0).toInt() == 0;
    std::printf("\nall postings saved: %s; stock equals the sum of lines for every goods: %s\n",
                consistent ? "yes" : "NO", invariant ? "yes" : "NO");
    // The presenter is a local of main, so it is taken out before it goes out of scope.
    Msg::setPresenter(nullptr);
    app().close();
    // Only wrong data makes the run fail; a ratio above the goal is printed and leaves the exit
    // code at 0.
    return consistent && invariant ? 0 : 1;
}
