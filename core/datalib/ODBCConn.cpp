#include "core/datalib/ODBCConn.h"

#include "core/datalib/Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>
#include <sqlite3.h>

namespace {
std::atomic<int> nextHandle{1};
constexpr int BusyTimeoutMs = 5000;

// The switch of a new file to WAL needs the file to itself for a moment, and SQLite answers "database is
// locked" at once rather than waiting when other instances are opening it too: the switch is tried again
// within the busy time-out.
bool switchToWal(QSqlDatabase& db, QString* error)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return true;
        const QString code = q.lastError().nativeErrorCode();
        const bool busy =
            code == QLatin1String("5") || code == QLatin1String("6"); // SQLITE_BUSY, SQLITE_LOCKED
        if (!busy || waited.elapsed() >= BusyTimeoutMs) {
            *error = q.lastError().text();
            return false;
        }
        QThread::msleep(5);
    }
}
} // namespace

QString ODBCConn::connectionStringFor(const QString& folder)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};DBQ=%1;")
        .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Data.sdb"))));
}

ODBCConn::ODBCConn(const QString& cs, QObject* parent) : QObject(parent), connstring(cs)
{
    sqlserver = cs.contains(QLatin1String("SQL"), Qt::CaseInsensitive);
    const int handle = nextHandle++;
    m_name = QStringLiteral("vemora-%1").arg(handle);
    activatehdl = open() ? handle : -1;
}

ODBCConn::~ODBCConn()
{
    if (m_inTransaction)
        rollbacktrans();
    qDeleteAll(m_prepared);
    m_prepared.clear();
    for (sqlite3_stmt* stmt : std::as_const(m_sqliteStatements))
        sqlite3_finalize(stmt);
    m_sqliteStatements.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ODBCConn::databasePath() const
{
    for (const QString& part : connstring.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.startsWith(QLatin1String("DBQ"), Qt::CaseInsensitive)) {
            const int eq = p.indexOf(QLatin1Char('='));
            return eq < 0 ? QString() : QDir::fromNativeSeparators(p.mid(eq + 1).trimmed());
        }
    }
    return QString();
}

bool ODBCConn::open()
{
    const QString path = databasePath();
    // The file must already exist: a missing Data.sdb is never replaced by an empty one.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("数据文件不存在：%1").arg(path);
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    m_db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?mode=rw"));
    if (!m_db.open()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    // Reading the schema first proves the file is an SQLite database of ours before anything is written.
    QString error;
    if (!Schema::upgrade(m_db, &error) || !switchToWal(m_db, &error) ||
        !run(QStringLiteral("PRAGMA synchronous=FULL"))) {
        if (!error.isEmpty())
            m_lastError = error;
        m_db.close();
        return false;
    }
    return true;
}

bool ODBCConn::run(const QString& sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_lastError = q.lastError().text();
    return false;
}

bool ODBCConn::begintrans()
{
    if (!connected() || m_inTransaction)
        return false;
    if (!run(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    m_inTransaction = true;
    return true;
}

bool ODBCConn::committrans()
{
    if (!connected() || !m_inTransaction)
        return false;
    if (!run(QStringLiteral("COMMIT")))
        return false;
    m_inTransaction = false;
    m_undo.clear();
    return true;
}

bool ODBCConn::rollbacktrans()
{
    if (!connected() || !m_inTransaction)
        return false;
    const bool ok = run(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    const auto undo = std::exchange(m_undo, {});
    for (auto it = undo.crbegin(); it != undo.crend(); ++it)
        (*it)();
    return ok;
}

QSqlQuery* ODBCConn::prepared(const QString& sql)
{
    if (!connected())
        return nullptr;
    if (QSqlQuery* q = m_prepared.value(sql))
        return q;
    auto q = std::make_unique<QSqlQuery>(m_db);
    if (!q->prepare(sql)) {
        m_lastError = q->lastError().text();
        return nullptr;
    }
    return m_prepared.insert(sql, q.release()).value();
}

sqlite3* ODBCConn::sqliteHandle() const
{
    const QVariant h = m_db.driver() ? m_db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

sqlite3_stmt* ODBCConn::sqliteStatement(const QString& sql)
{
    if (!connected())
        return nullptr;
    if (sqlite3_stmt* stmt = m_sqliteStatements.value(sql))
        return stmt;
    sqlite3* handle = sqliteHandle();
    if (!handle)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_sqliteStatements.insert(sql, stmt);
    return stmt;
}

void ODBCConn::onRollback(std::function<void()> undo)
{
    if (m_inTransaction)
        m_undo.append(std::move(undo));
}

int ODBCConn::execute(const QVariant& sql)
{
    if (sql.typeId() != QMetaType::QString)
        return -1;
    if (!connected())
        return -2;
    return run(sql.toString()) ? 1 : -1;
}
