/*
 * Prepares, binds and steps statements on the application's connection and checks the cells, row
 * counts and failures that come back. A statement from prepare() is owned by the caller; one from
 * statement() is kept by the connection under its text, and a StatementReset or reset() readies it
 * for the next use. Parameters count from 1 and cells from 0. Each test function starts on a newly
 * opened TestFolder, so its row counts rest on its own inserts. Failures are read from the
 * connection, not from the statement.
 */
#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ServerStatement.h"
#include "core/proc/Currency.h"
#include "support/TestFolder.h"
#include "support/TestServer.h"

#include <QTest>
#include <sqlite3.h>

// The statement seam, on whichever backend the suite runs: values travel as parameters in their storage
// form and come back as the same cells, kept statements run again, and failures carry their kind.
class tst_Statement : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void namedParameters();
    void serverParameterNumbers_data();
    void serverParameterNumbers();
    void keptStatementRunsAgain();
    void fileMapGivenBack();
    void failuresCarryTheirKind();
    void lockWaitGivenUp();
    void lostServerConnection();

private:
    ODBCConn& conn() { return *app().ODBCConn; }
    std::unique_ptr<TestFolder> m_folder;
};

void tst_Statement::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
}

void tst_Statement::cleanup()
{
    m_folder.reset();
}

void tst_Statement::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cast"); // what the statement reads the parameter as
    QTest::addColumn<int>("cell");
    QTest::addColumn<QByteArray>("text"); // the cell's bytes, or its integer in decimal
    const int null = int(Statement::Cell::Null), integer = int(Statement::Cell::Integer),
              text = int(Statement::Cell::Text);
    QTest::newRow("null") << QVariant() << "BIGINT" << null << QByteArray();
    // The ticks travel as a plain integer, and 3000000000123 does not fit into 32 bits.
    QTest::newRow("currency past 2^31 ticks") << QVariant::fromValue(Currency::fromTicks(3000000000123LL)) << "BIGINT"
                                             << integer << QByteArray("3000000000123");
    QTest::newRow("largest 64-bit") << QVariant(qlonglong(9223372036854775807LL)) << "BIGINT" << integer
                                    << QByteArray("9223372036854775807");
    QTest::newRow("negative") << QVariant(-42) << "BIGINT" << integer << QByteArray("-42");
    QTest::newRow("bool") << QVariant(true) << "BIGINT" << integer << QByteArray("1");
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "TEXT" << text << QByteArray("2024-02-29");
    QTest::newRow("invalid date is null") << QVariant(QDate()) << "TEXT" << null << QByteArray();
    QTest::newRow("empty text is not null") << QVariant(QString("")) << "TEXT" << text << QByteArray("");
    QTest::newRow("chinese text") << QVariant(QStringLiteral("复印纸 A4")) << "TEXT" << text
                                  << QStringLiteral("复印纸 A4").toUtf8();
    QTest::newRow("quote in text") << QVariant(QStringLiteral("it's ';--")) << "TEXT" << text
                                   << QByteArray("it's ';--");
}

void tst_Statement::valuesRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QString, cast);
    QFETCH(int, cell);
    QFETCH(QByteArray, text);
    // The cast settles the type of the result cell, which a bare parameter would leave to the
    // backend.
    const auto st = conn().prepare(QStringLiteral("SELECT CAST(? AS %1)").arg(cast));
    QVERIFY2(st, qPrintable(conn().lastError()));
    st->bind(1, value);
    QCOMPARE(st->step(), Statement::Step::Row);
    QCOMPARE(int(st->cell(0)), cell);
    if (cell == int(Statement::Cell::Integer))
        QCOMPARE(QByteArray::number(st->int64(0)), text);
    else if (cell == int(Statement::Cell::Text))
        QCOMPARE(st->text(0).toByteArray(), text);
    else { // a NULL reads as 0 and as an empty text, which the fills rely on
        QCOMPARE(st->int64(0), 0);
        QVERIFY(st->text(0).isEmpty());
    }
    QCOMPARE(st->step(), Statement::Step::Done);
}

void tst_Statement::namedParameters()
{
    // A name used twice is one parameter; a name the text does not have is skipped; one not given is NULL.
    const auto st = conn().prepare(QStringLiteral("SELECT CAST(:n AS BIGINT) + CAST(:n AS BIGINT), CAST(:missing AS TEXT), "
                                                  "':n'"));
    QVERIFY2(st, qPrintable(conn().lastError()));
    // The two are n and missing; the ':n' in quotes is a text and comes back as written. With n =
    // 21 the sum is 42.
    QCOMPARE(st->parameterCount(), 2);
    st->bindNamed({{QStringLiteral("n"), 21}, {QStringLiteral("other"), 5}});
    QCOMPARE(st->step(), Statement::Step::Row);
    QCOMPARE(st->int64(0), 42);
    QVERIFY(st->isNull(1));
    QCOMPARE(st->string(2), QStringLiteral(":n"));
}

void tst_Statement::serverParameterNumbers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("marks") << "a = ? AND b = ?" << QByteArray("a = $1 AND b = $2") << QStringList{"", ""};
    // Three marks but two parameters: ?1 keeps its number when it comes again, and the list has
    // one nameless entry for each number.
    QTest::newRow("numbered") << "?1, ?2, ?1" << QByteArray("$1, $2, $1") << QStringList{"", ""};
    QTest::newRow("names") << ":x + :y_2 + :x" << QByteArray("$1 + $2 + $1") << QStringList{"x", "y_2"};
    // Marks inside single or double quotes are passed over, so the :x at the end is the first
    // parameter.
    QTest::newRow("quoted texts and names") << "':x' || \"?\" || :x" << QByteArray("':x' || \"?\" || $1")
                                            << QStringList{"x"};
    // The double colon is the server's cast, not the start of a name.
    QTest::newRow("cast") << "a::text = :a" << QByteArray("a::text = $1") << QStringList{"a"};
}

void tst_Statement::serverParameterNumbers()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, sent);
    QFETCH(QStringList, names);
    QStringList found;
    // The names come in the order of their numbers, so the first belongs to $1: ":x + :y_2 + :x"
    // gives x, then y_2.
    QCOMPARE(ServerStatement::positional(sql, &found), sent);
    QCOMPARE(found, names);
}

void tst_Statement::keptStatementRunsAgain()
{
    const QString insert = QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName) VALUES (?, ?)");
    for (int id : {1, 2}) {
        Statement* st = conn().statement(insert);
        QVERIFY2(st, qPrintable(conn().lastError()));
        // At the end of each pass this resets the statement, which the next pass gets again and
        // binds anew.
        const StatementReset done(st);
        st->bindInt64(1, id);
        st->bindText(2, QStringLiteral("纸张"));
        QCOMPARE(st->step(), Statement::Step::Done);
        QCOMPARE(st->rowsChanged(), 1);
    }
    QCOMPARE(conn().statement(insert), conn().statement(insert));

    // Left between rows, a kept statement comes back reset and without bindings.
    const QString select = QStringLiteral("SELECT GoodsTypeId FROM GoodsType WHERE GoodsTypeId >= ? ORDER BY GoodsTypeId");
    Statement* st = conn().statement(select);
    st->bindInt64(1, 1);
    QCOMPARE(st->step(), Statement::Step::Row);
    QCOMPARE(st->int64(0), 1);
    // Rows 1 and 2 both pass >= 1, so Done here shows that the binding is gone: a comparison with
    // NULL passes no row.
    st = conn().statement(select);
    QCOMPARE(st->step(), Statement::Step::Done);
    st->reset();
    st->bindInt64(1, 2);
    QCOMPARE(st->step(), Statement::Step::Row);
    QCOMPARE(st->int64(0), 2);
    st->reset();

    Statement* update = conn().statement(QStringLiteral("UPDATE GoodsType SET GoodsTypeMemo = ?"));
    const StatementReset done(update);
    update->bindText(1, QStringLiteral("x"));
    QCOMPARE(update->step(), Statement::Step::Done);
    QCOMPARE(update->rowsChanged(), 2);
}

void tst_Statement::fileMapGivenBack()
{
    // A failure gives -1, so that it cannot pass for an empty table. This lambda and the next let
    // their statement go on return, so neither leaves one open when dropFileMap() is called.
    const auto count = [this] {
        const std::unique_ptr<Statement> st = conn().prepare(QStringLiteral("SELECT COUNT(*) FROM GoodsType"));
        return st && st->step() == Statement::Step::Row ? st->int64(0) : -1;
    };
    const auto insert = [this](int id) {
        const std::unique_ptr<Statement> st =
            conn().prepare(QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName) VALUES (?, 'x')"));
        st->bindInt64(1, id);
        return st->step() == Statement::Step::Done;
    };
    QVERIFY(insert(1));
    conn().dropFileMap();
    QCOMPARE(count(), 1);
    if (!conn().isServer()) {
        // The file is mapped again under the same limit, so that reports keep reading without a call per page.
        const std::unique_ptr<Statement> limit = conn().prepare(QStringLiteral("PRAGMA mmap_size"));
        QCOMPARE(limit->step(), Statement::Step::Row);
        QCOMPARE(limit->int64(0), qint64(1) << 30);
    }
    // Inside a transaction nothing changes: its writes land with its commit.
    QVERIFY(conn().begintrans());
    QVERIFY(insert(2));
    // The second row is not yet committed here. The transaction has to be open after the call as
    // before it, and both rows are there once it commits.
    conn().dropFileMap();
    QVERIFY(conn().inTransaction());
    QVERIFY(conn().committrans());
    QCOMPARE(count(), 2);
}

void tst_Statement::failuresCarryTheirKind()
{
    using Kind = StatementFailure::Kind;
    // A repeated key: a constraint, with the backend's first line as the connection's error.
    for (int run = 0; run < 2; ++run) {
        // The first run stores key 7 and the second fails on it. The key is part of the text, so
        // both runs ask for the same kept statement.
        Statement* st = conn().statement(QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName) VALUES (7, 'a')"));
        QVERIFY(st);
        const StatementReset done(st);
        QCOMPARE(st->step(), run == 0 ? Statement::Step::Done : Statement::Step::Failed);
    }
    QCOMPARE(conn().lastFailure().kind, Kind::Constraint);
    QVERIFY(!conn().lastFailure().message.isEmpty());
    QVERIFY(!conn().lastFailure().message.contains(QLatin1Char('\n')));
    QCOMPARE(conn().lastError(), conn().lastFailure().message);

    // A text that is no statement: refused where it prepares (kept) or where it runs (one run).
    QVERIFY(!conn().statement(QStringLiteral("SELEKT 1")));
    QCOMPARE(conn().lastFailure().kind, Kind::Other);
    const auto once = conn().prepare(QStringLiteral("SELECT * FROM NoSuchTable"));
    // Which of the two happens is left to the backend, so a null statement counts as refused and
    // is not stepped.
    QVERIFY(!once || once->step() == Statement::Step::Failed);
    QCOMPARE(conn().lastFailure().kind, Kind::Other);

    // A read the database refuses to this user.
    if (TestServer::active()) {
        // Roles belong to the whole server and outlast a test folder, so this one may be left from
        // an earlier run; the duplicate error is swallowed.
        QVERIFY(conn().prepare(QStringLiteral("DO $$ BEGIN CREATE ROLE vemora_statement_reader NOLOGIN; "
                                              "EXCEPTION WHEN duplicate_object THEN NULL; END $$"))
                    ->step() == Statement::Step::Done);
        // The role is given no rights on GoodsType here, so the read fails when it is stepped.
        // RESET ROLE then returns the connection to its own user before cleanup().
        QVERIFY(conn().prepare(QStringLiteral("SET ROLE vemora_statement_reader"))->step() == Statement::Step::Done);
        QCOMPARE(conn().prepare(QStringLiteral("SELECT * FROM GoodsType"))->step(), Statement::Step::Failed);
        QVERIFY(conn().prepare(QStringLiteral("RESET ROLE"))->step() == Statement::Step::Done);
    } else {
        // SQLite asks the authorizer while it prepares, so the refusal shows as a null statement
        // and there is nothing to step. The lambda captures nothing, which lets it pass as the C
        // callback.
        auto deny = [](void*, int action, const char*, const char*, const char*, const char*) {
            return action == SQLITE_READ ? SQLITE_DENY : SQLITE_OK;
        };
        sqlite3_set_authorizer(conn().sqliteHandle(), deny, nullptr);
        QVERIFY(!conn().prepare(QStringLiteral("SELECT * FROM GoodsType")));
        // Left in place, the callback would refuse later reads on this connection too.
        sqlite3_set_authorizer(conn().sqliteHandle(), nullptr, nullptr);
    }
    // On a server RESET ROLE has succeeded since the refusal, so this also relies on a success not
    // clearing the last failure.
    QCOMPARE(conn().lastFailure().kind, Kind::NoPrivilege);
}

void tst_Statement::lockWaitGivenUp()
{
    // This second connection to the same database holds the transaction that conn() then waits for
    // in vain.
    ODBCConn other(conn().connstring);
    QVERIFY2(other.begintrans(), qPrintable(other.lastError()));
    conn().setLockWaitLimit(50);
    QVERIFY(!conn().begintrans());
    QCOMPARE(conn().lastFailure().kind, StatementFailure::Kind::LockWait);
    QCOMPARE(conn().lastError(), conn().lockTimeoutMessage());
    QVERIFY(other.rollbacktrans());
    // The try that was given up has left no transaction open, so the same connection can begin one
    // as soon as the other side has rolled back.
    QVERIFY(conn().begintrans());
    QVERIFY(conn().rollbacktrans());
}

void tst_Statement::lostServerConnection()
{
    if (!TestServer::active())
        QSKIP("a server connection only");
    // A connection of its own is ended here, so conn() is not the one lost. It has to be connected
    // first, or the failure below would not show a loss.
    ODBCConn other(conn().connstring);
    QVERIFY(other.connected());
    // The statement ends the very server process that runs it, so no row can come back and the
    // step fails.
    const auto end = other.prepare(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
    QVERIFY(end);
    QCOMPARE(end->step(), Statement::Step::Failed);
    QCOMPARE(other.lastFailure().kind, StatementFailure::Kind::ConnectionLost);
    QVERIFY(!other.lastFailure().message.isEmpty());
}

QTEST_MAIN(tst_Statement)
#include "tst_statement.moc"
