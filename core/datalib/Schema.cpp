/*
 * Describes the program's tables as data, and creates, upgrades and checks databases by that list.
 * step1(), the lookups by name and recognise() all read tables(), so a change there reaches them
 * together. create() and upgrade() first read the stored version through userVersion(), then hand
 * over to runSteps(), which applies the outstanding steps in order. SQL that depends on the kind
 * of database comes from the SqlDialect of the connection's driver.
 */
#include "core/datalib/Schema.h"

#include "core/datalib/ODBCConn.h"

#include "core/datalib/SqlDialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Schema {

namespace {

using T = FieldType;

Field text(const char* name, int width) { return {QString::fromLatin1(name), T::Text, width}; }
Field integer(const char* name) { return {QString::fromLatin1(name), T::Integer, 0}; }
Field money(const char* name) { return {QString::fromLatin1(name), T::Currency, 0}; }
Field date(const char* name) { return {QString::fromLatin1(name), T::Date, 0}; }

// Document numbers are the prefix, eight date digits and at least three sequence digits; the field
// leaves room for a sequence beyond 999 in a day.
constexpr int TransCodeWidth = 16;
// Stored passwords take the salted hash form, up to 128 bytes.
constexpr int PasswordWidth = 128;

// Each entry gives a table's name, its keys and its fields in order. A key has to be spelled
// exactly as its field, because step1() compares the two with case. A field name used in several
// tables needs the same type and width in each, because field() keeps one entry per name.
QList<Table> buildTables()
{
    return {
        {"Cust", {"CustId"}, {text("CustAddress", 100), text("CustBank", 50), text("CustBankCode", 50),
                              text("CustContName", 50), text("CustEmail", 50), text("CustFax", 50),
                              text("CustMemo", 250), text("CustMobile", 50), text("CustName", 50),
                              text("CustPhone", 50), text("CustPinYin", 50), text("CustPostCode", 6),
                              text("CustTaxCode", 50), text("CustWeb", 50), integer("CustId"),
                              integer("CustTypeId")}},
        {"CustType", {"CustTypeId"}, {text("CustTypeName", 50), integer("CustTypeId"), integer("CustType")}},
        {"Goods", {"GoodsId"}, {text("GoodsName", 50), text("GoodsPinYin", 50), text("GoodsUnits", 20),
                                text("GoodsKey", 20), text("GoodsCode", 20), money("GoodsDownStorage"),
                                money("GoodsUpStorage"), money("GoodsInPrice"), money("GoodsOutPrice"),
                                money("GoodsStorage"), money("GoodsCost"), text("GoodsMemo", 250),
                                integer("GoodsId"), integer("GoodsTypeId")}},
        {"GoodsType", {"GoodsTypeId"}, {text("GoodsTypeName", 20), text("GoodsTypeUnits", 20),
                                        money("GoodsTypeUpStorage"), money("GoodsTypeDownStorage"),
                                        text("GoodsTypeMemo", 250), integer("GoodsTypeId"),
                                        integer("GoodsTypeParentId")}},
        {"TransType", {"TransTypeName", "TransTypeId"}, {text("TransTypeName", 50), text("TransTypeType", 4),
                                                         integer("TransTypeId")}},
        {"Trans", {"TransId"}, {integer("CustId"), date("TransDate"), integer("TransId"), text("TransMemo", 250),
                                integer("TransTypeId"), text("TransCode", TransCodeWidth), integer("UserId")}},
        {"List", {"ListId"}, {integer("ListId"), integer("TransId"), integer("GoodsId"), money("ListCount"),
                              money("ListPrice"), money("ListTotal")}},
        {"SysUser", {"UserId"}, {text("UserName", 16), text("UserMemo", 50), text("UserPwd", PasswordWidth),
                                 integer("UserId")}},
        {"Permit", {"PermitId"}, {integer("ModelId"), integer("PermitId"), integer("UserId")}},
        {"Setting", {"SettingId"}, {text("SettingId", 0), text("SettingValue", 0)}},
    };
}

const SqlDialect& dialectOf(const QSqlDatabase& db)
{
    return SqlDialect::forDriver(db.driverName());
}

bool run(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = ODBCConn::errorText(q.lastError());
    return false;
}

// Upgrade step n brings version n - 1 to version n. Step 1 creates the tables of a new file.
bool step1(QSqlDatabase& db, QString* error)
{
    // The version table comes first, since runSteps() writes the version number as soon as this
    // step returns.
    const SqlDialect& dialect = dialectOf(db);
    for (const QString& sql : dialect.createVersionTable())
        if (!run(db, sql, error))
            return false;
    // The tables are taken from tables() as it stands now, not as it stood at version 1. A new
    // database therefore gets the current columns here and still passes through any later step.
    for (const Table& t : tables()) {
        QStringList columns;
        for (const Field& f : t.fields) {
            // Only the type goes to the dialect; the width stays with the Field and does not reach
            // the CREATE TABLE statement.
            QString c = dialect.quote(f.name) + QLatin1Char(' ') + dialect.columnType(f.type);
            // A lone key becomes a constraint on its column. TransType, with two keys, gets no
            // PRIMARY KEY clause.
            if (t.keys.size() == 1 && t.keys.first() == f.name)
                c += QStringLiteral(" PRIMARY KEY");
            columns << c;
        }
        // Both values go in through one arg() call, so a percent sign in the first is not taken
        // for a placeholder of the second.
        if (!run(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(dialect.quote(t.name), columns.join(QStringLiteral(", "))),
                 error))
            return false;
    }
    const char* indexes[] = {
        "List (TransId)", "List (GoodsId)", "Trans (TransDate)", "Trans (CustId)", "Trans (TransTypeId)",
        "Trans (UserId)", "Goods (GoodsTypeId)", "Cust (CustTypeId)", "Permit (UserId)",
    };
    for (const char* on : indexes) {
        // "List (TransId)" splits at the space into List and (TransId); the parentheses are cut
        // off, and the index is named List_TransId. An entry must therefore hold exactly one space
        // and one column.
        const QStringList parts = QString::fromLatin1(on).split(QLatin1Char(' '));
        const QString column = parts[1].mid(1, parts[1].size() - 2);
        if (!run(db,
                 QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                     .arg(dialect.quote(parts[0] + QLatin1Char('_') + column), dialect.quote(parts[0]),
                          dialect.quote(column)),
                 error))
            return false;
    }
    return true;
}

using Step = bool (*)(QSqlDatabase&, QString*);
// The entry at index n leads from version n to n + 1, so step1 stands at 0. The assertion below
// stops the build when CurrentVersion is raised without a step being added, or the other way
// round.
const Step steps[] = {step1};
static_assert(std::size(steps) == CurrentVersion);

// The first column of the first row of a query, -1 when it fails.
int number(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    // A query that runs but yields no row counts as failed as well. Callers rely on -1 being
    // distinct from 0, which is a real answer here: no tables, or no version.
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = ODBCConn::errorText(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

// What the messages call the database: the file, or the database on a server.
QString subject(const QSqlDatabase& db)
{
    // Callers append the rest of the sentence, so the text ends without punctuation.
    return dialectOf(db).isServer() ? QStringLiteral("服务器上的数据库") : QStringLiteral("数据文件");
}

// 0 for a database without a version of ours.
int userVersion(QSqlDatabase& db, QString* error)
{
    const SqlDialect& dialect = dialectOf(db);
    // The first query asks whether a version is stored at all, so that the second is not run on a
    // database that has none. A failure (-1) and a plain no (0) are both passed on as they are.
    const int has = number(db, dialect.hasVersion(), error);
    return has <= 0 ? has : number(db, dialect.readVersion(), error);
}

} // namespace

const QList<Table>& tables()
{
    // Built on the first call and kept until the program ends, so the references that table()
    // hands out into it stay valid.
    static const QList<Table> all = buildTables();
    return all;
}

const Table& table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    // An unknown name yields an empty Table, without name, keys or fields, and not an error;
    // callers can tell by the empty name.
    static const Table none;
    return none;
}

std::optional<Field> field(const QString& name)
{
    // Keys are lower case so that lookups ignore case. insert() replaces an earlier entry: for
    // CustId, which is in both Cust and Trans, the later one stays, and both are integers.
    static const QHash<QString, Field> byName = [] {
        QHash<QString, Field> h;
        for (const Table& t : tables())
            for (const Field& f : t.fields)
                h.insert(f.name.toLower(), f);
        return h;
    }();
    auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd())
        return std::nullopt;
    return *it;
}

namespace {

// Runs the upgrade steps from the file's version on, each in a transaction of its own.
bool runSteps(QSqlDatabase& db, int version, QString* error)
{
    // At version 0 this runs steps[0] and writes 1. A database already at CurrentVersion skips the
    // loop and counts as a success.
    for (; version < CurrentVersion; ++version) {
        if (!db.transaction()) {
            if (error)
                *error = ODBCConn::errorText(db.lastError());
            return false;
        }
        // The new version number is written inside the step's transaction, so both are committed
        // together. If a step fails after earlier ones succeeded, those stay, and the next run
        // starts from the version they reached.
        if (!steps[version](db, error) ||
            !run(db, dialectOf(db).writeVersion(version + 1), error)) {
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            if (error)
                *error = ODBCConn::errorText(db.lastError());
            return false;
        }
    }
    return true;
}

} // namespace

bool create(QSqlDatabase& db, QString* error)
{
    const int version = userVersion(db, error);
    if (version < 0)
        return false;
    const SqlDialect& dialect = dialectOf(db);
    const int tableCount = number(db, dialect.countTables(), error);
    if (tableCount < 0)
        return false;
    // Both have to be 0. The version alone would let through a database that another program has
    // filled, since it has tables but no version of ours.
    if (version != 0 || tableCount != 0) {
        if (error)
            *error = subject(db) + QStringLiteral("不是空的。");
        return false;
    }
    return runSteps(db, 0, error);
}

bool isEmpty(QSqlDatabase& db)
{
    QString error;
    // A failed query gives -1 and so reads as not empty; a caller cannot take a database that did
    // not answer for one that is ready to be filled. The error text is dropped.
    return userVersion(db, &error) == 0 && number(db, dialectOf(db).countTables(), &error) == 0;
}

bool upgrade(QSqlDatabase& db, QString* error)
{
    const int version = userVersion(db, error);
    if (version < 0)
        return false;
    // This has to be tested before runSteps(), whose loop would not run for a newer version and
    // would report success.
    if (version > CurrentVersion) {
        if (error)
            *error = subject(db) + QStringLiteral("的版本比本程序新。");
        return false;
    }
    // Version 0 is an empty file (a zero-byte one among them) or another program's: neither is ours to fill.
    if (version == 0) {
        if (error)
            *error = subject(db) + QStringLiteral("不是本程序的数据库。");
        return false;
    }
    return runSteps(db, version, error);
}

bool recognise(QSqlDatabase& db, QString* error)
{
    // Returns false so that each check below can set its reason and leave in a single statement.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int version = userVersion(db, error);
    if (version < 0)
        return false;
    if (version > CurrentVersion)
        return fail(subject(db) + QStringLiteral("的版本比本程序新。"));
    if (version == 0)
        return fail(subject(db) + QStringLiteral("不是本程序的数据库。"));
    // Columns are compared at the current version only, because an older file may rightly lack
    // fields that tables() lists.
    if (version < CurrentVersion)
        return true; // the upgrade steps on opening bring it up to date
    for (const Table& t : tables()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name)))
            return fail(q.lastError().text());
        QStringList columns;
        while (q.next())
            columns << q.value(1).toString();
        // Columns beyond the listed ones are accepted, and case is ignored, as SQLite itself does
        // with column names.
        for (const Field& f : t.fields)
            if (!columns.contains(f.name, Qt::CaseInsensitive))
                return fail(subject(db) + QStringLiteral("不是本程序的数据库：缺少 %1.%2。").arg(t.name, f.name));
    }
    return true;
}

} // namespace Schema
