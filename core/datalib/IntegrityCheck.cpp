/*
 * Builds a list of SQL checks from the schema, then lets up to four threads draw them from a
 * shared counter, each thread on its own read-only connection. A check passes when its answer is
 * exactly "ok". The first other answer sets the result under a mutex and moves the counter to the
 * end, so the other threads stop after the check they are on. The check of the whole file's
 * structure stands first in the list, the table checks follow by falling largest rowid.
 */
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

// SQLITE_OPEN_NOMUTEX leaves out SQLite's locking within a connection, so a Connection must stay
// with the thread that uses it.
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
    // A failed open usually leaves a handle too, which holds the error message and has to be
    // closed; closing null does nothing.
    ~Connection() { sqlite3_close(db); }
};

// A check's answer, its rows one a line; false when the statement could not run at all. A check that meets a
// damaged page on its way answers so.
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
    // The mask reduces an extended code, such as SQLITE_CORRUPT_INDEX, to its primary code
    // SQLITE_CORRUPT.
    const bool damaged = rc != SQLITE_DONE && (sqlite3_extended_errcode(db) & 0xff) == SQLITE_CORRUPT;
    if (damaged)
        rows << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    *text = rows.join(QLatin1Char('\n'));
    // Damage counts as an answer, so run() reports it as Damaged; another error, or a statement
    // without rows, counts as not having run.
    return (rc == SQLITE_DONE || damaged) && !rows.isEmpty();
}

// Makes a name usable as an SQL identifier whatever it contains: a"b becomes "a""b".
QByteArray quoted(QByteArray name)
{
    return '"' + name.replace('"', "\"\"") + '"';
}

// The checks of a table's indexes against it, one statement each answering "ok" or the problem. *whole when an
// index is one these checks do not cover (unique, partial, on an expression): the table is then checked by
// integrity_check.
QList<QByteArray> indexChecks(sqlite3* db, const QByteArray& table, qint64 largestRowid, bool* whole)
{
    QList<QByteArray> checks;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, \"unique\", partial FROM pragma_index_list(?1)", -1, &list, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(list);
        *whole = true;
        return checks;
    }
    sqlite3_bind_text(list, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(list) == SQLITE_ROW) {
        const QByteArray index(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        if (sqlite3_column_int(list, 1) != 0 || sqlite3_column_int(list, 2) != 0) {
            *whole = true;
            break;
        }
        QList<QByteArray> columns;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", -1, &info, nullptr);
        sqlite3_bind_text(info, 1, index.constData(), int(index.size()), SQLITE_TRANSIENT);
        while (info && sqlite3_step(info) == SQLITE_ROW) {
            const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
            if (!column) {
                *whole = true; // an expression
                break;
            }
            columns.append(column);
        }
        sqlite3_finalize(info);
        if (*whole || columns.isEmpty()) {
            *whole = true;
            break;
        }
        // IS holds between two nulls where = does not, so a row with a null in an indexed column
        // still finds its entry. The rowid tells this row's entry from those of other rows with
        // equal values.
        QByteArray same = "i.rowid = t.rowid";
        for (const QByteArray& column : std::as_const(columns))
            same += " AND i." + quoted(column) + " IS t." + quoted(column);
        const QByteArray t = quoted(table), i = quoted(index);
        const QByteArray disagrees = "'index " + index + " disagrees with its table " + table + "'";
        // count(*) over a named b-tree counts its entries.
        checks.append("SELECT CASE WHEN (SELECT count(*) FROM " + t + " NOT INDEXED) = (SELECT count(*) FROM " + t +
                      " INDEXED BY " + i + ") THEN 'ok' ELSE " + disagrees + " END");
        // Each row's entry is sought in the index: a large table in parts by rowid, which the threads share.
        const qint64 parts = std::clamp<qint64>(largestRowid / 100000, 1, 16);
        // With a largest rowid of 250000 there are 2 parts and the step is 125001: the first part
        // takes the rowids up to 125000, the second those from 125001 on.
        const qint64 step = largestRowid / parts + 1;
        for (qint64 from = 0, part = 0; part < parts; ++part, from += step) {
            // The last part has no upper bound and the first also takes negative rowids, so each
            // row falls into exactly one part.
            const QByteArray range = part + 1 == parts ? "t.rowid >= " + QByteArray::number(from)
                                                       : "t.rowid >= " + QByteArray::number(from) + " AND t.rowid < " +
                                                             QByteArray::number(from + step);
            checks.append("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM " + t + " AS t NOT INDEXED WHERE " +
                          (part == 0 ? "(" + range + " OR t.rowid < 0)" : range) + " AND NOT EXISTS (SELECT 1 FROM " +
                          t + " AS i INDEXED BY " + i + " WHERE " + same + ")) THEN 'ok' ELSE " + disagrees + " END");
        }
    }
    sqlite3_finalize(list);
    return checks;
}

} // namespace

Result run(const QString& path, QString* problem)
{
    const QByteArray file = QFile::encodeName(path);
    QList<QByteArray> checks{"PRAGMA quick_check"};
    {
        Connection c(file);
        sqlite3_stmt* stmt = nullptr;
        // SQLite reads the file only when it is first used, so a file of another format opens
        // without error and fails here.
        if (!c.db || sqlite3_prepare_v2(c.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1,
                                        &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return Result::NotADatabase;
        }
        QList<std::pair<qint64, QByteArray>> work;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // The largest rowid tells a large table in a step or two.
            QString largest;
            // The return value is not needed: for an empty table, or one without rowids, the text
            // stays empty and toLongLong() makes it 0, which gives a single part.
            answer(c.db, "SELECT max(rowid) FROM " + quoted(name), &largest);
            bool whole = false;
            const QList<QByteArray> indexes = indexChecks(c.db, name, largest.toLongLong(), &whole);
            // Checks gathered before the uncovered index was met are dropped, as integrity_check
            // goes through all the table's indexes.
            if (whole)
                work.append({largest.toLongLong(), "PRAGMA integrity_check(" + quoted(name) + ")"});
            else
                for (const QByteArray& check : indexes)
                    work.append({largest.toLongLong(), check});
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return Result::NotADatabase;
        // A long check begun last would keep one thread busy while the others had nothing left to
        // do.
        std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& w : std::as_const(work))
            checks.append(w.second);
    }

    std::atomic<int> next{0};
    std::mutex found;
    Result result = Result::Ok;
    const auto worker = [&] {
        Connection c(file);
        // The atomic increment hands each index to one thread only.
        for (int i = next++; i < checks.size(); i = next++) {
            QString text;
            const bool ran = c.db && answer(c.db, checks.at(i), &text);
            if (ran && text == QLatin1String("ok"))
                continue;
            const std::lock_guard<std::mutex> lock(found);
            // Later failures are ignored, so result and *problem come from the same check.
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
    // Starts at 1 because the calling thread works too: of four threads, three are started here.
    for (int t = 1; t < threads; ++t)
        running.push_back(std::async(std::launch::async, worker));
    worker();
    // The workers use this function's locals by reference, so all must have ended before it
    // returns.
    for (auto& r : running)
        r.get();
    return result;
}

} // namespace IntegrityCheck
