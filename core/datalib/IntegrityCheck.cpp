#include "core/datalib/IntegrityCheck.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace IntegrityCheck {

namespace {

struct Connection
{
    sqlite3* db = nullptr;
    explicit Connection(const QByteArray& path)
    {
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            return;
        // Every page is read, many again and again: mapped and cached, each comes from the disk once.
        sqlite3_exec(db, "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    }
    ~Connection() { sqlite3_close(db); }
};

// A pragma's answer, its rows one a line; false when the statement could not run at all.
bool answer(sqlite3* db, const QByteArray& sql, QString* text)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    *text = rows.join(QLatin1Char('\n'));
    return rc == SQLITE_DONE && !rows.isEmpty();
}

} // namespace

Result run(const QString& path, QString* problem)
{
    const QByteArray file = QFile::encodeName(path);
    QList<QByteArray> checks{"PRAGMA quick_check"};
    {
        Connection c(file);
        sqlite3_stmt* stmt = nullptr;
        if (!c.db || sqlite3_prepare_v2(c.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                                        &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return Result::NotADatabase;
        }
        QList<std::pair<qint64, QByteArray>> tables;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // The largest rowid tells a large table in a step or two.
            QString largest;
            const QByteArray quoted = '"' + name.replace('"', "\"\"") + '"';
            answer(c.db, "SELECT max(rowid) FROM " + quoted, &largest);
            tables.append({largest.toLongLong(), "PRAGMA integrity_check(" + quoted + ")"});
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return Result::NotADatabase;
        std::stable_sort(tables.begin(), tables.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& t : std::as_const(tables))
            checks.append(t.second);
    }

    std::atomic<int> next{0};
    std::mutex found;
    Result result = Result::Ok;
    const auto worker = [&] {
        Connection c(file);
        for (int i = next++; i < checks.size(); i = next++) {
            QString text;
            const bool ran = c.db && answer(c.db, checks.at(i), &text);
            if (ran && text == QLatin1String("ok"))
                continue;
            const std::lock_guard<std::mutex> lock(found);
            if (result == Result::Ok) {
                result = ran ? Result::Damaged : Result::NotADatabase;
                if (problem)
                    *problem = ran ? text : QString::fromUtf8(sqlite3_errmsg(c.db));
            }
            next = int(checks.size());
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    std::vector<std::future<void>> running;
    for (int t = 1; t < threads; ++t)
        running.push_back(std::async(std::launch::async, worker));
    worker();
    for (auto& r : running)
        r.get();
    return result;
}

} // namespace IntegrityCheck
