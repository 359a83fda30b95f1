/*
 * Builds the benchmarks' SQLite file for a given Size and, when VEMORA_BENCH_SERVER names a
 * database, mirrors the file there. ensure() keeps a file whose stored stamp matches the size;
 * otherwise build() fills a side file that is renamed into place. In both cases ensureServer()
 * runs last. build() inserts the documents before the goods, because a goods row carries the stock
 * summed from its lines, and the counters that numbered the documents are then saved in Setting,
 * followed by the stamp.
 */
#include "BenchDatabase.h"

#include "core/data/ServerDatabase.h"
#include "core/datalib/ConnectionFile.h"

#include "core/data/DatabaseFile.h"
#include "core/proc/Clock.h"
#include "core/proc/Currency.h"

#include <QDir>
#include <cstdio>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace BenchDatabase {

namespace {

const char* const StampKey = "BenchSize";

// Joins all five sizes, so a change to any one of them forces a rebuild. The default size gives
// "100000/500/2000/200000/1000000".
QString stampOf(const Size& s)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(s.goods)
        .arg(s.categories)
        .arg(s.partners)
        .arg(s.documents)
        .arg(s.lines);
}

// Runs `work` on a connection of its own to the file, then closes it.
bool withDatabase(const QString& path, QString* error, const std::function<bool(QSqlDatabase&)>& work)
{
    // A fresh name for each call keeps this connection from replacing another one that is still
    // registered.
    const QString name = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The inner block destroys the handle before removeDatabase, which expects no QSqlDatabase
        // of that name to be in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            ok = work(db);
            // A reason already set by `work` is kept, since it is closer to the cause than the
            // connection's last error.
            if (!ok && error && error->isEmpty())
                *error = db.lastError().text();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool hasStamp(const QString& path, const Size& size)
{
    // Opening a missing file with SQLite would create an empty one, so its existence is checked
    // first.
    if (!QFileInfo::exists(path))
        return false;
    return withDatabase(path, nullptr, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"));
        q.addBindValue(QString::fromLatin1(StampKey));
        // A file without a Setting table or without the stamp fails here too and counts as not
        // built.
        return q.exec() && q.next() && q.value(0).toString() == stampOf(size);
    });
}

// A prepared insert of `columns` values into `table`.
class Insert
{
public:
    // Prepares one "?" for each column, so two columns end in "VALUES (?, ?)". Values are later
    // bound by position and must come in the order of `columns`.
    Insert(QSqlDatabase& db, const char* table, const QStringList& columns) : m_query(db)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_ok = m_query.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(QLatin1String(table), columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", "))));
    }
    // Runs the insert for one row. m_ok latches: after a failed prepare or a failed row, later
    // calls return false without touching the database, so error() still tells the first failure.
    bool operator()(const QVariantList& values)
    {
        if (!m_ok)
            return false;
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        m_ok = m_query.exec();
        return m_ok;
    }
    QString error() const { return m_query.lastError().text(); }

private:
    QSqlQuery m_query;
    bool m_ok = false;
};

// A kind of document: `id` is stored as its TransTypeId, `prefix` begins its TransCode, and `sign`
// makes the line counts positive for goods coming in and negative for goods going out.
struct Kind
{
    int id;
    const char* prefix;
    int sign; // of its lines
};

bool build(QSqlDatabase& db, const Size& size, QString* error)
{
    // The fixed seed repeats the same draws on each run with the same standard library, so timings
    // stay comparable. Adding or moving a pick() changes all the data drawn after it.
    std::mt19937 random(20240315);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto fail = [&](const Insert& insert) {
        if (error)
            *error = insert.error();
        return false;
    };
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    if (!db.transaction())
        return false;

    const QStringList units = {QStringLiteral("个"), QStringLiteral("包"), QStringLiteral("盒"),
                               QStringLiteral("支"), QStringLiteral("本"), QStringLiteral("箱"),
                               QStringLiteral("把"), QStringLiteral("台")};
    Insert category(db, "GoodsType",
                    {"GoodsTypeId", "GoodsTypeName", "GoodsTypeUnits", "GoodsTypeUpStorage",
                     "GoodsTypeDownStorage", "GoodsTypeMemo", "GoodsTypeParentId"});
    // The first 20 categories are top level; later ones hang under id / 5, so 21 goes under 4 and
    // 500 under 100. A parent's id is smaller than the child's, so its row is already there.
    for (int id = 1; id <= size.categories; ++id)
        if (!category({id, QStringLiteral("类别%1").arg(id), units[id % units.size()],
                       qlonglong(Currency::fromInt(500).ticks()), qlonglong(Currency::fromInt(10).ticks()),
                       QString(), id <= 20 ? 0 : id / 5}))
            return fail(category);

    Insert custType(db, "CustType", {"CustTypeId", "CustTypeName", "CustType"});
    constexpr int CustTypes = 10;
    // Types 1 to 5 get -1 and types 6 to 10 get -2, the ids that the CK and RK documents use
    // below.
    for (int id = 1; id <= CustTypes; ++id)
        if (!custType({id, QStringLiteral("往来类别%1").arg(id), id <= CustTypes / 2 ? -1 : -2}))
            return fail(custType);
    // Odd partners are recipients, even ones suppliers.
    Insert cust(db, "Cust", {"CustId", "CustTypeId", "CustName", "CustPinYin", "CustPhone", "CustAddress"});
    // Odd ids land in types 1 to 5 and even ids in 6 to 10: partner 7 gets 1 + 2 = 3, partner 8
    // gets 1 + 5 + 3 = 9.
    for (int id = 1; id <= size.partners; ++id)
        if (!cust({id, id % 2 ? 1 + id % (CustTypes / 2) : 1 + CustTypes / 2 + id % (CustTypes / 2),
                   QStringLiteral("单位%1").arg(id), QStringLiteral("DW%1").arg(id),
                   QStringLiteral("010-%1").arg(60000000 + id), QStringLiteral("北京市海淀区%1号").arg(id)}))
            return fail(cust);

    Insert transType(db, "TransType", {"TransTypeId", "TransTypeName", "TransTypeType"});
    const std::pair<const char*, const char*> kindsOfChange[] = {{"报损", "出库"}, {"赠送", "出库"},
                                                                 {"盘盈", "入库"}, {"退货", "出库"},
                                                                 {"调入", "入库"}, {"其他", ""}};
    // Ids follow the order of the array. Kinds 1 and 3 below rely on it: the first entry is
    // outgoing and the third incoming, matching their signs.
    int transTypes = 0;
    for (const auto& [name, direction] : kindsOfChange)
        if (!transType({++transTypes, QString::fromUtf8(name), QString::fromUtf8(direction)}))
            return fail(transType);

    Insert user(db, "SysUser", {"UserId", "UserName", "UserMemo", "UserPwd"});
    constexpr int Users = 3;
    for (int id = 1; id <= Users; ++id)
        if (!user({id, QStringLiteral("操作员%1").arg(id), QString(), QString()}))
            return fail(user);

    // Documents oldest first over two years up to yesterday; the lines spread evenly over them.
    std::vector<qint64> stock(size.goods + 1, 0);
    // Both vectors have one extra slot so that a goods id, which starts at 1, indexes them
    // directly.
    std::vector<qint64> inPrice(size.goods + 1, 0);
    // Prices are quarters of a whole number, from 0.25 to 125. They are drawn before the documents
    // because the lines need them.
    for (int id = 1; id <= size.goods; ++id)
        inPrice[id] = Currency::fromInt(pick(1, 500)).ticks() / 4;
    // The dice roll below picks from this array by index, so the order of the entries matters.
    const Kind kinds[] = {{-2, "RK", 1}, {-1, "CK", -1}, {1, "QT", -1},
                          {3, "QT", 1},  {-4, "PD", 1},  {-3, "QC", 1}};
    Insert trans(db, "Trans",
                 {"TransId", "TransTypeId", "CustId", "UserId", "TransCode", "TransDate", "TransMemo"});
    Insert list(db, "List", {"ListId", "TransId", "GoodsId", "ListCount", "ListPrice", "ListTotal"});
    // Keyed by prefix and day. The two QT kinds share a prefix and so draw from one sequence,
    // which keeps their numbers distinct.
    QHash<QString, int> numberCounters;
    const QDate today = Clock::today();
    constexpr int Days = 730;
    int listId = 0;
    for (int transId = 1; transId <= size.documents; ++transId) {
        // Out of 100 rolls, 40 give RK, 45 CK, 5 each of the two QT kinds, 3 PD and 2 QC. That
        // makes half of the documents incoming and half outgoing.
        const int roll = pick(0, 99);
        const Kind& kind = kinds[roll < 40   ? 0
                                 : roll < 85 ? 1
                                 : roll < 90 ? 2
                                 : roll < 95 ? 3
                                 : roll < 98 ? 4
                                             : 5];
        // Document 1 falls 730 days back. The last of 200000 gets 199999 * 730 / 200000 = 729,
        // which is yesterday.
        const QDate date = today.addDays(-Days + qint64(transId - 1) * Days / size.documents);
        const QString counter = QLatin1String(kind.prefix) + date.toString(QStringLiteral("yyyyMMdd"));
        const int sequence = ++numberCounters[counter];
        // RK documents draw an even partner and CK documents an odd one, in line with the partner
        // types above; other kinds store -1 for no partner. pick() needs low <= high, so there
        // must be at least two partners.
        const int custId = kind.id == -2   ? 2 * pick(1, size.partners / 2)
                           : kind.id == -1 ? 2 * pick(1, size.partners / 2) - 1
                                           : -1;
        // Operator 0 has no SysUser row; it is the id Startup::logIn gives the admin. The number
        // is padded to three digits, so the seventh of a day ends in 007, and it grows to four
        // digits after 999.
        if (!trans({transId, kind.id, custId, pick(0, Users),
                    counter + QString::number(sequence).rightJustified(3, QLatin1Char('0')),
                    date.toString(Qt::ISODate), QString()}))
            return fail(trans);
        // The running total of lines due after this document. With 10 lines over 4 documents it is
        // 2, 5, 7, 10, so rounding loses none. The product reaches 200000 * 1000000 by default,
        // too large for an int.
        const int lineEnd = int(qint64(transId) * size.lines / size.documents);
        std::vector<int> used;
        for (; listId < lineEnd;) {
            const int goodsId = pick(1, size.goods);
            // A goods appears at most once in a document; a repeat is drawn again. The loop
            // therefore needs at least as many goods as a document has lines, 5 by default.
            if (std::find(used.begin(), used.end(), goodsId) != used.end())
                continue;
            used.push_back(goodsId);
            // Incoming lines go up to 60 and outgoing ones up to 20, so stock tends to build up.
            // The sign carries over into ListTotal through the product.
            const Currency count = Currency::fromInt(kind.sign * pick(1, kind.sign > 0 ? 60 : 20));
            const Currency price = Currency::fromTicks(inPrice[goodsId]);
            stock[goodsId] += count.ticks();
            if (!list({++listId, transId, goodsId, qlonglong(count.ticks()), qlonglong(price.ticks()),
                       qlonglong((count * price).ticks())}))
                return fail(list);
        }
    }

    Insert goods(db, "Goods",
                 {"GoodsId", "GoodsTypeId", "GoodsName", "GoodsPinYin", "GoodsUnits", "GoodsKey", "GoodsCode",
                  "GoodsDownStorage", "GoodsUpStorage", "GoodsInPrice", "GoodsOutPrice", "GoodsStorage",
                  "GoodsCost", "GoodsMemo"});
    // Written only now that `stock` holds the final sums. The key is "A" and six digits, the code
    // "69" and eleven digits, and the selling price is 5/4 of the purchase price, so 10 becomes
    // 12.5.
    for (int id = 1; id <= size.goods; ++id)
        if (!goods({id, 1 + id % size.categories, QStringLiteral("货品%1 规格%2").arg(id).arg(id % 97),
                    QStringLiteral("HP%1").arg(id), units[id % units.size()],
                    QStringLiteral("A%1").arg(id, 6, 10, QLatin1Char('0')),
                    QStringLiteral("69%1").arg(id, 11, 10, QLatin1Char('0')),
                    qlonglong(Currency::fromInt(10).ticks()), qlonglong(Currency::fromInt(500).ticks()),
                    qlonglong(inPrice[id]), qlonglong(inPrice[id] * 5 / 4), qlonglong(stock[id]),
                    qlonglong(inPrice[id]), QString()}))
            return fail(goods);

    Insert setting(db, "Setting", {"SettingId", "SettingValue"});
    // Setting receives the last number used for each prefix and day as well as the last id of each
    // table, so that numbering can go on from there.
    QHash<QString, int> counters = numberCounters;
    counters.insert(QStringLiteral("Goods"), size.goods);
    counters.insert(QStringLiteral("GoodsType"), size.categories);
    counters.insert(QStringLiteral("Cust"), size.partners);
    counters.insert(QStringLiteral("CustType"), CustTypes);
    counters.insert(QStringLiteral("TransType"), transTypes);
    counters.insert(QStringLiteral("SysUser"), Users);
    counters.insert(QStringLiteral("Permit"), 0);
    counters.insert(QStringLiteral("trans"), size.documents);
    counters.insert(QStringLiteral("list"), listId);
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        if (!setting({it.key(), QString::number(it.value())}))
            return fail(setting);
    // The stamp is the last row, so a build that stopped earlier does not carry it.
    if (!setting({QString::fromLatin1(StampKey), stampOf(size)}))
        return fail(setting);
    return db.commit();
}

} // namespace

namespace {

// The database of the server's copy: dropped and made again empty when the copy differs from the file.
bool ensureServer(const QString& path, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString database = qEnvironmentVariable("VEMORA_BENCH_SERVER");
    // Removed before anything can fail: the file exists afterwards only if the copy is in place
    // and write() has run.
    QFile::remove(QDir(folder).filePath(ConnectionFile::fileName()));
    if (database.isEmpty())
        return true;
    ConnectionFile server;
    server.database = database;
    server.host = qEnvironmentVariable("PGHOST");
    server.port = qEnvironmentVariableIntValue("PGPORT");
    server.user = qEnvironmentVariable("PGUSER");
    if (!ServerDatabase::differences(path, server).isEmpty()) {
        std::printf("copying %s to the server's database %s...\n", qPrintable(path), qPrintable(database));
        std::fflush(stdout);
        const QString name = QStringLiteral("bench-admin");
        bool ok = false;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            // A database cannot be dropped over a connection to itself, hence the detour through
            // "postgres". Host, port and user are not set here; libpq takes them from the PG
            // variables.
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (admin.open()) {
                QSqlQuery q(admin);
                // FORCE ends other sessions that would block the drop. The name goes in unquoted
                // and PostgreSQL folds it to lower case, while setDatabaseName keeps its case, so
                // the variable must hold a plain lower-case name.
                ok = q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database)) &&
                     q.exec(QStringLiteral("CREATE DATABASE %1").arg(database));
                if (!ok && error)
                    *error = q.lastError().text();
            } else if (error) {
                *error = admin.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(name);
        if (!ok || !ServerDatabase::copyFrom(path, server, error))
            return false;
        QSqlDatabase analyse = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        analyse.setDatabaseName(database);
        if (analyse.open())
            QSqlQuery(analyse).exec(QStringLiteral("VACUUM ANALYZE"));
        analyse.close();
        // Lets go of the handle, as the inner block does above, before the connection is removed.
        analyse = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return server.write(folder);
}

} // namespace

// Building aside and renaming last means that an interrupted build leaves no half-filled file at
// `path`, only a ".building" file that the next run removes.
bool ensure(const QString& path, const Size& size, QString* error)
{
    if (hasStamp(path, size))
        return ensureServer(path, error);
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    // QFile::rename does not overwrite, so the old file has to go first. Its -wal and -shm files
    // go too, since SQLite could take them for part of the new database.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!DatabaseFile::create(building, error))
        return false;
    if (!withDatabase(building, error, [&](QSqlDatabase& db) { return build(db, size, error); }) ||
        !QFile::rename(building, path)) {
        QFile::remove(building);
        return false;
    }
    return ensureServer(path, error);
}

QString folderFromArguments(const QStringList& arguments)
{
    // Starts after the program's name and skips --goods together with its value, so "--goods 5000
    // data" yields "data".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--goods")) {
            ++i;
            continue;
        }
        return arguments[i];
    }
    return QDir::temp().filePath(QStringLiteral("vemora-bench"));
}

Size sizeFromArguments(const QStringList& arguments, Size size)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--goods"));
    // Text that is not a number converts to 0 and is raised to 1; a --goods without a value leaves
    // the size as it was.
    if (at >= 0 && at + 1 < arguments.size())
        size.goods = std::max(1, arguments[at + 1].toInt());
    return size;
}

} // namespace BenchDatabase
