#include "core/datalib/ODBCConn.h"

#include "core/datalib/ConnectionFile.h"
#include "core/datalib/Schema.h"
#include "core/datalib/ServerStatement.h"
#include "core/datalib/SqliteStatement.h"
#include "core/datalib/SqlDialect.h"
#include "core/proc/ShowWait.h"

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
#include <QFile>
#include <QTimer>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
std::atomic<int> nextHandle{1};
constexpr int BusyTimeoutMs = 5000;
constexpr int LockWaitLimitMs = 30000;
constexpr int WaitMessageAfterMs = 300;
// Another instance's commits can follow each other closely: the lock is free only for moments, which a
// waiter must not sleep through.
constexpr int LockPollMs = 2;
// A server that restarts is back within seconds: the first tries come quickly, later ones once a second.
constexpr int ReconnectLimitMs = 30000;
constexpr int FirstReconnectPauseMs = 100;
constexpr int LongestReconnectPauseMs = 1000;
// The most of the file SQLite maps for reading (1 GB).
constexpr qint64 MapSize = qint64(1) << 30;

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
            *error = ODBCConn::errorText(q.lastError());
            return false;
        }
        QThread::msleep(5);
    }
}
} // namespace

QString ODBCConn::connectionStringFor(const QString& folder)
{
    if (const auto server = ConnectionFile::read(folder))
        return server->connectionString();
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};DBQ=%1;")
        .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Data.sdb"))));
}

ODBCConn::ODBCConn(const QString& cs, QObject* parent)
    : QObject(parent), connstring(cs),
      m_dialect(ConnectionFile::parse(cs) ? &SqlDialect::postgres() : &SqlDialect::sqlite()),
      m_reconnectLimitMs(ReconnectLimitMs), m_lockWaitLimitMs(LockWaitLimitMs)
{
    m_handle = nextHandle++;
    m_name = QStringLiteral("vemora-%1").arg(m_handle);
    activatehdl = -1;
    reopen();
}

bool ODBCConn::reopen()
{
    if (connected())
        return true;
    activatehdl = -1;
    if (isServer()) {
        if (!openServer())
            return false;
        m_away = m_broken = false;
        sqlserver = true;
        activatehdl = m_handle;
        return true;
    }
    if (!writable())
        return false;
    if (!open()) {
        m_lastError = openFailure(m_lastError);
        return false;
    }
    activatehdl = m_handle;
    if (sqlite3* db = sqliteHandle())
        sqlite3_busy_handler(db, &ODBCConn::waitForLock, this);
    return true;
}

void ODBCConn::dropStatements()
{
    qDeleteAll(m_statements);
    m_statements.clear();
}

void ODBCConn::closeFile()
{
    if (m_inTransaction)
        rollbacktrans();
    dropStatements();
    m_checkpointer.reset();
    if (m_db.isOpen())
        m_db.close();
    activatehdl = 0;
}

bool ODBCConn::aloneOnFile()
{
    return connected() && m_instances.takeExclusive();
}

void ODBCConn::shareFile()
{
    m_instances.releaseExclusive();
}

bool ODBCConn::writable()
{
    // Opened anyway, a file that cannot be written would be read and every save would fail later.
    const QFileInfo file(databasePath());
    if (!file.isFile() ||
        (QFile(file.filePath()).open(QIODevice::ReadWrite) && QFileInfo(file.path()).isWritable()))
        return true;
    m_lastError =
        QStringLiteral(
            "数据文件 %1 是只读的，不能保存。\n请去掉它的只读属性，并让本机可以写入它所在的文件夹。")
            .arg(QDir::toNativeSeparators(file.filePath()));
    return false;
}

QString ODBCConn::openFailure(const QString& cause) const
{
    const QString file = QDir::toNativeSeparators(databasePath());
    if (!QFileInfo(databasePath()).isFile())
        return QStringLiteral("找不到数据文件 %1。\n请把数据文件放回程序文件夹，或从备份中恢复数据。")
            .arg(file);
    // The schema check gives its own words; SQLite's for a file that is no database, or a damaged one, are
    // not.
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    return QStringLiteral("数据文件 %1 不能使用：%2\n请从备份中恢复数据，或放回本程序的数据文件。")
        .arg(file, cause.contains(chinese) ? cause : QStringLiteral("文件已损坏，或不是数据库。"));
}

QString ODBCConn::lockTimeoutMessage() const
{
    return QStringLiteral("数据正被另一台电脑占用（例如正在保存大量数据或备份），本机已等候 %1 秒。\n"
                          "请稍后再试，已输入的内容都还在。")
        .arg((m_lockWaitLimitMs + 999) / 1000);
}

int ODBCConn::waitForLock(void* connection, int attempts)
{
    auto& conn = *static_cast<ODBCConn*>(connection);
    if (attempts == 0) {
        conn.m_waiting.start();
        conn.m_lockTimedOut = false;
    }
    const qint64 waited = conn.m_waiting.elapsed();
    if (waited >= conn.m_lockWaitLimitMs) {
        conn.m_lockTimedOut = true;
        conn.clearWaitMessage();
        return 0;
    }
    if (waited >= WaitMessageAfterMs && !conn.m_waitShown) {
        conn.m_waitShown = true;
        ShowWait(QStringLiteral("另一台电脑正在保存数据，请稍候..."));
        // Until the program is back in its event loop, when the work that waited is done.
        QTimer::singleShot(0, &conn, &ODBCConn::clearWaitMessage);
    }
    QThread::msleep(LockPollMs);
    return 1;
}

void ODBCConn::clearWaitMessage()
{
    if (m_waitShown)
        ClearWait();
    m_waitShown = false;
}

ODBCConn::~ODBCConn()
{
    closeFile();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ODBCConn::errorText(const QSqlError& error)
{
    const QString database = error.databaseText();
    if (!database.contains(QLatin1Char('\n')))
        return error.text();
    QString first = database.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.startsWith(QLatin1String("ERROR:")))
        first = first.mid(6).trimmed();
    return first;
}

bool ODBCConn::isServer() const
{
    return m_dialect->isServer();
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
    // Held for the connection's life, also while the file is closed for a restore.
    if (!m_instances.exclusive()) {
        switch (m_instances.share(path)) {
        case InstanceLock::Share::Taken:
            break;
        case InstanceLock::Share::Busy:
            m_lastError = QStringLiteral("另一台电脑正在恢复或清理这份数据，请等它完成后再打开。");
            return false;
        case InstanceLock::Share::NoLockFile:
            m_lastError = QStringLiteral("无法在数据文件所在的文件夹中建立锁文件 %1。")
                              .arg(QDir::toNativeSeparators(InstanceLock::lockFileFor(path)));
            return false;
        }
    }
    if (!m_db.isValid())
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    sqlserver = m_db.driverName() != QLatin1String("QSQLITE");
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    m_db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?mode=rw"));
    if (!m_db.open()) {
        m_lastError = errorText(m_db.lastError());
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
    // Reports read much of the file at once: mapped, its pages come without a system call and a copy each.
    // Where the system cannot map it, reads go through the page cache as before.
    run(QStringLiteral("PRAGMA mmap_size=%1").arg(MapSize));
    // A save never waits for the log to be folded back into the file.
    m_checkpointer = std::make_unique<WalCheckpointer>(sqliteHandle(), path);
    return true;
}

bool ODBCConn::openServer()
{
    const ConnectionFile server = *ConnectionFile::parse(connstring);
    if (!QSqlDatabase::isDriverAvailable(server.driver)) {
        m_lastError = QStringLiteral("本机缺少数据库服务器的驱动程序 %1。").arg(server.driver);
        return false;
    }
    m_db = QSqlDatabase::addDatabase(server.driver, m_name);
    if (!server.host.isEmpty())
        m_db.setHostName(server.host);
    if (server.port > 0)
        m_db.setPort(server.port);
    m_db.setDatabaseName(server.database);
    if (!server.user.isEmpty())
        m_db.setUserName(server.user);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    // Sums of 64-bit columns come back as NUMERIC: read whole, as the integers they are.
    m_db.setNumericalPrecisionPolicy(QSql::LowPrecisionInt64);
    QString error;
    bool empty = false;
    QString withoutRights;
    if (!m_db.open()) {
        error = errorText(m_db.lastError());
    } else if (!Schema::upgrade(m_db, &error)) {
        empty = Schema::isEmpty(m_db);
        // The tables are the first desk's: another desk's user sees them only once they are granted to it.
        QSqlQuery q(m_db);
        if (!empty && q.exec(QStringLiteral("SELECT current_user WHERE NOT has_table_privilege("
                                            "quote_ident(current_schema()) || '.vemora_schema', 'SELECT')")) &&
            q.next())
            withoutRights = q.value(0).toString();
        m_db.close();
    } else if (!findReadOnly(&error)) {
        m_db.close();
    } else {
        return true;
    }
    if (empty)
        m_lastError = QStringLiteral("数据库服务器 %1 上的数据库是空的，还没有本程序的数据表。\n"
                                     "请在本机运行 vemora-setup --create-on-server <程序文件夹> 建立数据表，"
                                     "或用 vemora-setup --copy-to-server <程序文件夹> 把已有的 Data.sdb 复制上去。")
                          .arg(server.describe());
    else if (!withoutRights.isEmpty())
        m_lastError = QStringLiteral("数据库用户 %1 还没有使用数据库服务器 %2 上本程序数据表的权限。\n"
                                     "请在建立数据表的电脑上运行 vemora-setup --grant-to %1 <程序文件夹>。")
                          .arg(withoutRights, server.describe());
    else
        m_lastError = QStringLiteral("不能使用数据库服务器 %1 上的数据：%2\n请检查 %3 和服务器的密码文件，或请管理员检查服务器。")
                          .arg(server.describe(), error.trimmed(), ConnectionFile::fileName());
    return false;
}

// Whether the database user may change every table of ours: a user with read rights only is told so at start,
// and its writes are refused before anything is sent.
bool ODBCConn::findReadOnly(QString* error)
{
    QStringList names;
    for (const Schema::Table& t : Schema::tables())
        names << t.name.toLower();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT current_user, (SELECT count(*) FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relname IN ('%1') "
                               "AND has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
                               "AND has_table_privilege(c.oid, 'DELETE'))")
                    .arg(names.join(QStringLiteral("', '")))) ||
        !q.next()) {
        *error = errorText(q.lastError());
        return false;
    }
    m_serverUser = q.value(0).toString();
    m_readOnly = q.value(1).toInt() < names.size();
    return true;
}

QString ODBCConn::readOnlyReason() const
{
    return QStringLiteral("数据库用户 %1 只能查看数据，不能保存、删除或修改任何数据。").arg(m_serverUser);
}

bool ODBCConn::lost() const
{
    return isServer() && connected() && (m_away || m_broken || !serverHandle());
}

bool ODBCConn::recover()
{
    if (!lost())
        return true;
    if (m_inTransaction)
        return false;
    // The first loss is waited out; while the server stays away, each later action tries once.
    return reconnectWithin(m_away ? 0 : m_reconnectLimitMs);
}

bool ODBCConn::recoverOutsideTransaction()
{
    return !m_inTransaction && lost() && recover();
}

bool ODBCConn::reconnectWithin(int milliseconds)
{
    ShowWait(QStringLiteral("与数据库服务器的连接断开了，正在重新连接，请稍候..."));
    dropStatements();
    m_db.close();
    QElapsedTimer waited;
    waited.start();
    QString error;
    for (int pause = FirstReconnectPauseMs;; pause = std::min(2 * pause, LongestReconnectPauseMs)) {
        if (m_db.open()) {
            if (findReadOnly(&error))
                break;
            m_db.close();
        } else {
            error = errorText(m_db.lastError());
        }
        if (waited.elapsed() + pause > milliseconds) {
            ClearWait();
            m_away = true;
            m_lastError = serverAwayText(error.trimmed());
            m_lastFailure = {StatementFailure::Kind::ConnectionLost, m_lastError};
            return false;
        }
        QThread::msleep(pause);
    }
    ClearWait();
    m_away = m_broken = false;
    m_lastError.clear();
    m_lastFailure = {};
    // Told once the program is back in its event loop, not inside the work that found the loss.
    QTimer::singleShot(0, this, &ODBCConn::restored);
    return true;
}

QString ODBCConn::serverAwayText(const QString& reason) const
{
    const ConnectionFile server = ConnectionFile::parse(connstring).value_or(ConnectionFile());
    return QStringLiteral("连接不上数据库服务器 %1：%2\n"
                          "请检查服务器是否在运行、网络是否通畅，或请管理员检查服务器。窗口都还开着，"
                          "已输入的内容都还在；下一次操作时本程序会再次连接。")
        .arg(server.describe(), reason);
}

void ODBCConn::dropFileMap()
{
    if (!connected() || isServer() || m_inTransaction)
        return;
    // SQLite unmaps the file when the limit changes and maps it again at the next read under the restored one.
    run(QStringLiteral("PRAGMA mmap_size=0"));
    run(QStringLiteral("PRAGMA mmap_size=%1").arg(MapSize));
}

bool ODBCConn::run(const QString& sql)
{
    const std::unique_ptr<Statement> statement = prepare(sql);
    if (!statement)
        return false;
    Statement::Step step;
    while ((step = statement->step()) == Statement::Step::Row) {
    }
    return step == Statement::Step::Done;
}

bool ODBCConn::begintrans()
{
    if (!connected() || m_inTransaction)
        return false;
    m_lockTimedOut = false;
    if (m_readOnly) {
        statementFailed({StatementFailure::Kind::NoPrivilege, readOnlyReason()});
        return false;
    }
    // Nothing is written before the write lock is held: a begin that finds the connection lost, at the BEGIN or
    // at the lock, begins once more on the restored connection.
    return beginLocked() || (recoverOutsideTransaction() && beginLocked());
}

// The transaction is open from its BEGIN on: a connection found lost while the lock is asked for is then not
// restored under it, which would ask for the lock outside any transaction on the new connection. A lock not
// had ends the transaction again, its cause kept.
bool ODBCConn::beginLocked()
{
    m_transactionId = 0;
    if (!run(m_dialect->beginWrite()))
        return false;
    m_inTransaction = true;
    if (isServer() && !takeServerWriteLock()) {
        rollbacktrans();
        return false;
    }
    return true;
}

// The server gives its advisory lock at once or not at all: it is asked again as SQLite's busy handler
// does, with the same wait message and limit.
bool ODBCConn::takeServerWriteLock()
{
    Statement* ask = statement(m_dialect->tryWriteLock());
    if (!ask)
        return false;
    for (int attempt = 0;; ++attempt) {
        const StatementReset done(ask);
        if (ask->step() != Statement::Step::Row) {
            clearWaitMessage();
            return false;
        }
        if (ask->int64(0) != 0) {
            m_transactionId = ask->int64(1);
            return true;
        }
        ask->reset();
        if (!waitForLock(this, attempt)) {
            statementFailed({StatementFailure::Kind::LockWait, lockTimeoutMessage()});
            return false;
        }
    }
}

bool ODBCConn::committrans()
{
    if (!connected() || !m_inTransaction)
        return false;
    if (!run(QStringLiteral("COMMIT")) && !committedBeforeLoss())
        return false;
    m_inTransaction = false;
    m_undo.clear();
    return true;
}

// A COMMIT whose answer was lost with the connection may have been carried out all the same: the restored
// connection asks the server how the transaction ended, so that a write that landed is neither refused nor
// saved twice. One that did not land stays to be rolled back by the caller, the loss its failure.
bool ODBCConn::committedBeforeLoss()
{
    if (!lost() || m_transactionId == 0)
        return false;
    const StatementFailure loss = m_lastFailure;
    const QString lossText = m_lastError;
    m_inTransaction = false;
    bool committed = false;
    const bool restored = recover();
    if (restored) {
        if (const std::unique_ptr<Statement> status = prepare(m_dialect->transactionStatus())) {
            status->bindInt64(1, m_transactionId);
            committed = status->step() == Statement::Step::Row && status->string(0) == QLatin1String("committed");
        }
    }
    m_inTransaction = !committed;
    // Restored, the failure is still the loss (the refusal says so); a server that stays away is named.
    if (restored && !committed) {
        m_lastFailure = loss;
        m_lastError = lossText;
    }
    return committed;
}

bool ODBCConn::rollbacktrans()
{
    if (!connected() || !m_inTransaction)
        return false;
    // A failed statement may have ended the transaction itself (a full disk does; a connection restored after
    // its COMMIT was lost has none): then there is nothing left to roll back, and in any case the error to
    // report is the one that caused the rollback.
    const QString cause = m_lastError;
    sqlite3* handle = sqliteHandle();
    pg_conn* server = serverHandle();
    const bool ended = (handle && sqlite3_get_autocommit(handle)) ||
                       (server && !lost() && PQtransactionStatus(server) == PQTRANS_IDLE);
    const bool ok = ended || run(QStringLiteral("ROLLBACK"));
    if (!cause.isEmpty())
        m_lastError = cause;
    m_inTransaction = false;
    const auto undo = std::exchange(m_undo, {});
    for (auto it = undo.crbegin(); it != undo.crend(); ++it)
        (*it)();
    return ok;
}

std::unique_ptr<Statement> ODBCConn::makeStatement(const QString& sql, bool kept)
{
    auto sink = [this](const StatementFailure& failure) { statementFailed(failure); };
    if (sqlite3* handle = sqliteHandle())
        return SqliteStatement::prepare(handle, sql, kept, sink);
    if (pg_conn* handle = serverHandle())
        return ServerStatement::prepare(handle, sql, kept, sink);
    statementFailed({StatementFailure::Kind::ConnectionLost, QStringLiteral("没有连接到数据库。")});
    return nullptr;
}

// Every statement failure of the connection passes here.
void ODBCConn::statementFailed(const StatementFailure& failure)
{
    m_lastFailure = failure;
    // libpq reports the first statement on a connection that the server closed while it was idle as failed,
    // yet keeps its status good until the next; a read of what waits on the connection tells at once.
    pg_conn* handle = isServer() ? serverHandle() : nullptr;
    if (handle && !m_broken)
        m_broken = failure.kind == StatementFailure::Kind::ConnectionLost || PQstatus(handle) == CONNECTION_BAD ||
                   PQconsumeInput(handle) == 0;
    if (m_broken)
        m_lastFailure.kind = StatementFailure::Kind::ConnectionLost;
    using Kind = StatementFailure::Kind;
    m_lastError = m_lastFailure.kind == Kind::LockWait && (m_lockTimedOut || !isServer()) ? lockTimeoutMessage()
                  : m_lastFailure.kind == Kind::NoPrivilege && isServer()
                      ? (m_readOnly ? readOnlyReason()
                                    : QStringLiteral("数据库用户 %1 没有修改这些数据的权限。").arg(m_serverUser))
                      : failure.message;
}

std::unique_ptr<Statement> ODBCConn::prepare(const QString& sql)
{
    if (lost() && !recoverOutsideTransaction())
        return nullptr;
    return makeStatement(sql, false);
}

Statement* ODBCConn::statement(const QString& sql)
{
    if (!connected()) {
        statementFailed({StatementFailure::Kind::ConnectionLost, QStringLiteral("没有连接到数据库。")});
        return nullptr;
    }
    if (lost() && !recoverOutsideTransaction())
        return nullptr;
    if (Statement* kept = m_statements.value(sql)) {
        kept->reset();
        return kept;
    }
    // A kept statement is prepared on the server at once: the first to find the connection lost is prepared
    // again on the restored one.
    std::unique_ptr<Statement> made = makeStatement(sql, true);
    if (!made && recoverOutsideTransaction())
        made = makeStatement(sql, true);
    return made ? m_statements.insert(sql, made.release()).value() : nullptr;
}

sqlite3* ODBCConn::sqliteHandle() const
{
    const QVariant h = m_db.driver() ? m_db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

pg_conn* ODBCConn::serverHandle() const
{
    const QVariant h = m_db.driver() ? m_db.driver()->handle() : QVariant();
    // The driver declares the handle by libpq's typedef or by the struct's own name, as the headers it was
    // built with spell it.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(h.constData());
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
