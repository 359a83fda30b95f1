/*
 * Keeps an office as constant tables and writes it with plain SQL into the application state's
 * database, so that expected figures and reports start from the same rows. write() turns names
 * into UTF-8 strings and numbers into ticks, hands the rows to insert(), and calls fill() on five
 * tables of the state at the end. The database must be open, with its tables created, before that.
 * money(), byId() and documentOf() let a test calculate on the constants directly, joining a line
 * to its document by id.
 */
#pragma once

// A small office whose every figure is known: categories, goods, partners, operators and documents of every
// kind around March 2024, written straight into the tables, with the rows that later lost their goods,
// category, partner, kind or operator. The tests compute what each report must show from these tables on
// their own and compare.

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace ReportFixture {

struct Category
{
    int id;
    const char* name;
};
struct Goods
{
    int id, typeId;
    const char *name, *key, *code, *pinyin, *units;
};
struct PartnerCategory
{
    int id;
    const char* name;
    // -1 marks a category of recipients, -2 one of suppliers; documents use the same numbers as
    // kinds for stock-outs and stock-ins.
    int side;
};
struct Partner
{
    int id, typeId;
    const char* name;
};
struct Document
{
    // Negative kinds are -1 stock-out, -2 stock-in, -3 opening stock and -4 stock-taking; a
    // positive kind is a TransTypeId. custId is -1 where a document has no partner.
    int id, kind, custId, userId;
    QDate date;
    const char *code, *memo;
};
struct Line
{
    int transId, goodsId;
    // Signed from the stock's side: what leaves is negative and so is its total, while the price
    // stays positive, as in -4 at 2.5 giving -10. The total is stated, not computed: 0.3333 at 1.5
    // is 0.49995 and is held as 0.5.
    const char *count, *price, *total;
};

// Documents 2 and 4 fall on these two days and documents 1 and 5 one day outside them, so a March
// range that loses or gains a boundary day gives different figures.
inline const QDate March1(2024, 3, 1);
inline const QDate March31(2024, 3, 31);
constexpr int KindLoss = 1; // a change type "报损", out of stock

// Category 9, partner 6 and its category 99, kind 7, operator 2 and goods 99 are named but gone.
inline const QList<Category> categories = {{1, "文具"}, {2, "纸张"}, {3, "笔类"}};
// Sorted by key or by code the goods come as 1, 3, 2, 4, which tells such an order apart from the
// order by id.
inline const QList<Goods> goods = {{1, 1, "订书机", "A10", "6901", "DSJ", "个"},
                                   {2, 2, "复印纸", "C01", "6903", "FYZ", "包"},
                                   {3, 3, "中性笔", "B01", "6902", "ZXB", "支"},
                                   {4, 9, "胶棒", "D01", "6904", "JB", "支"}};
inline const QList<PartnerCategory> partnerCategories = {{1, "行政部门", -1}, {2, "业务部门", -1}, {3, "供应商", -2}};
inline const QList<Partner> partners = {
    {1, 1, "办公室"}, {2, 2, "财务处"}, {3, 3, "晨光文具"}, {4, 3, "得力集团"}, {5, 99, "销售部"}};
inline const QList<Document> documents = {
    {1, -2, 3, 0, QDate(2024, 2, 29), "RK20240229001", ""},
    {2, -2, 3, 1, March1, "RK20240301001", ""},
    {3, -2, 4, 1, QDate(2024, 3, 15), "RK20240315001", "补货"},
    {4, -2, 3, 0, March31, "RK20240331001", ""},
    {5, -2, 3, 0, QDate(2024, 4, 1), "RK20240401001", ""},
    {6, -1, 1, 1, QDate(2024, 3, 10), "CK20240310001", ""},
    {7, -1, 2, 1, QDate(2024, 3, 20), "CK20240320001", ""},
    {8, -1, 1, 0, QDate(2024, 3, 21), "CK20240321001", "退回"},
    {9, -1, 1, 0, QDate(2024, 3, 22), "CK20240322001", "退回"},
    {10, -1, 5, 1, QDate(2024, 3, 12), "CK20240312001", ""},
    {11, -1, 6, 1, QDate(2024, 3, 13), "CK20240313001", ""},
    {12, -4, -1, 0, QDate(2024, 3, 14), "PD20240314001", "系统-库存盘点-单品盘点 删除此数据将使盘点无效"},
    {13, -3, -1, 0, QDate(2024, 3, 14), "QC20240314001", "系统-初始库存"},
    {14, KindLoss, -1, 1, QDate(2024, 3, 16), "QT20240316001", "损坏"},
    {15, 7, -1, 1, QDate(2024, 3, 16), "QT20240316002", ""},
    {16, -1, 1, 2, QDate(2024, 3, 17), "CK20240317001", ""},
    {17, -2, 4, 1, QDate(2024, 3, 18), "RK20240318001", ""},
};
inline const QList<Line> lines = {
    {1, 1, "10", "2", "20"},
    {2, 1, "5", "2.5", "12.5"},
    {2, 2, "3", "20", "60"},
    {3, 1, "2", "3", "6"},
    {3, 3, "10", "1.2", "12"},
    {4, 1, "1", "2.4", "2.4"},
    {5, 2, "1", "20", "20"},
    {6, 1, "-4", "2.5", "-10"},
    {6, 2, "-1", "20", "-20"},
    {7, 1, "-3", "2.5", "-7.5"},
    {7, 4, "-2", "2.5", "-5"},
    {8, 3, "-2", "1.2", "-2.4"},
    {9, 3, "2", "1.2", "2.4"}, // a stock-out given back: the group 中性笔/退回 sums to zero
    {10, 2, "-2", "20", "-40"},
    {11, 1, "-1", "2.5", "-2.5"},
    {12, 1, "1", "2.3", "2.3"},
    {13, 2, "5", "19", "95"},
    {14, 1, "-1", "2.3", "-2.3"},
    {15, 1, "-1", "2.3", "-2.3"},
    {16, 2, "-1", "20", "-20"},
    {17, 99, "4", "1", "4"},
    {17, 3, "0.3333", "1.5", "0.5"},
};

// The text must parse as a number, because the result is dereferenced without a test.
inline Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// One row straight into a table of the application state's database; false after a warning naming the failure.
inline bool insert(const QString& table, const QStringList& fields, const QVariantList& values)
{
    QSqlQuery q(app().ODBCConn->db());
    // Only the table and field names go into the SQL text; the values are bound to one "?" per
    // field, so three fields give "?,?,?". Values must match the fields in number and order.
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, fields.join(QLatin1Char(',')),
                       QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning() << table << q.lastError().text();
    return false;
}

// Writes the office into the application state's database; false after a warning naming the failure.
inline bool write()
{
    auto u = [](const char* text) { return QString::fromUtf8(text); };
    // Once an insert fails, the && chains skip the later ones, so the warning logged is that of
    // the first failure.
    bool ok = true;
    // Category 3 is placed under category 1; the others have parent 0, the top level.
    for (const Category& c : categories)
        ok = ok && insert(QStringLiteral("GoodsType"), {"GoodsTypeId", "GoodsTypeName", "GoodsTypeParentId"},
                          {c.id, u(c.name), c.id == 3 ? 1 : 0});
    for (const Goods& g : goods) {
        // The stock is summed from the lines of all dates and kinds, so it agrees with the
        // documents: goods 1 ends at 9, goods 4, drawn but never received, at -2. Changing a line
        // changes the stock with it.
        Currency stock;
        for (const Line& l : lines)
            if (l.goodsId == g.id)
                stock += money(l.count);
        ok = ok && insert(QStringLiteral("Goods"),
                          {"GoodsId", "GoodsTypeId", "GoodsName", "GoodsKey", "GoodsCode", "GoodsPinYin",
                           "GoodsUnits", "GoodsStorage", "GoodsCost"},
                          {g.id, g.typeId, u(g.name), u(g.key), u(g.code), u(g.pinyin), u(g.units),
                           qlonglong(stock.ticks()), qlonglong(money("2").ticks())});
    }
    for (const PartnerCategory& c : partnerCategories)
        ok = ok && insert(QStringLiteral("CustType"), {"CustTypeId", "CustTypeName", "CustType"},
                          {c.id, u(c.name), c.side});
    for (const Partner& p : partners)
        ok = ok && insert(QStringLiteral("Cust"), {"CustId", "CustTypeId", "CustName"}, {p.id, p.typeId, u(p.name)});
    ok = ok && insert(QStringLiteral("TransType"), {"TransTypeId", "TransTypeName", "TransTypeType"},
                      {KindLoss, u("报损"), u("出库")});
    ok = ok && insert(QStringLiteral("SysUser"), {"UserId", "UserName"}, {1, u("张三")});
    for (const Document& d : documents)
        ok = ok && insert(QStringLiteral("Trans"),
                          {"TransId", "TransTypeId", "CustId", "UserId", "TransDate", "TransCode", "TransMemo"},
                          {d.id, d.kind, d.custId, d.userId, d.date.toString(Qt::ISODate), u(d.code), u(d.memo)});
    int listId = 0;
    for (const Line& l : lines)
        ok = ok && insert(QStringLiteral("List"), {"ListId", "TransId", "GoodsId", "ListCount", "ListPrice", "ListTotal"},
                          {++listId, l.transId, l.goodsId, qlonglong(money(l.count).ticks()),
                           qlonglong(money(l.price).ticks()), qlonglong(money(l.total).ticks())});
    // The fills come last because the rows were inserted by SQL, past these table objects; filled
    // earlier, they could not contain them.
    return ok && app().Goods->fill() && app().GoodsType->fill() && app().Cust->fill() && app().CustType->fill() &&
           app().TransType->fill();
}

// Searches from the front and returns a pointer into the list itself, or null when no row has the
// id. The list must therefore outlive the pointer, so don't pass a temporary.
template <class T> const T* byId(const QList<T>& rows, int id)
{
    for (const T& r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

// Relies on every line naming a stored document, as 1 to 17 do here; a new line needs its document
// added too, or a null pointer is dereferenced.
inline const Document& documentOf(const Line& l)
{
    return *byId(documents, l.transId);
}

} // namespace ReportFixture
