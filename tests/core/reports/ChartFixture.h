#pragma once

// The data the charts and the purchase suggestion are checked on: the demonstration data, or an office with
// two years of documents written straight into the tables (stock-ins from three suppliers, stock-outs to
// recipients of three categories, stock-takings and losses, a recipient whose category is gone), and the
// stored rows read back plainly, so that a test works out every figure on its own.

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/proc/Clock.h"
#include "core/proc/Currency.h"
#include "core/reports/ReportFixture.h"
#include "support/TestFolder.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QVariantList>

namespace ChartFixture {

// Today of the generated office; its documents run over the 24 months up to it.
inline const QDate Today(2026, 6, 15);

using ReportFixture::insert;

// Writes the two years' office; false after a warning naming the failure.
inline bool writeTwoYears()
{
    auto u = [](const char* text) { return QString::fromUtf8(text); };
    bool ok = insert(QStringLiteral("GoodsType"), {"GoodsTypeId", "GoodsTypeName", "GoodsTypeParentId"}, {1, u("文具"), 0});
    const QList<std::tuple<int, const char*>> custTypes = {
        {1, "行政部门"}, {2, "业务部门"}, {3, "后勤部门"}, {4, "供应商"}};
    for (const auto& [id, name] : custTypes)
        ok = ok && insert(QStringLiteral("CustType"), {"CustTypeId", "CustTypeName", "CustType"},
                          {id, u(name), id == 4 ? -2 : -1});
    // Recipients 1 to 6 in the three categories, 7 in a category that is gone; suppliers 11 to 13.
    const QList<std::tuple<int, int, const char*>> partners = {
        {1, 1, "办公室"}, {2, 1, "人事处"}, {3, 2, "销售部"}, {4, 2, "市场部"}, {5, 3, "食堂"},
        {6, 3, "车队"},   {7, 99, "筹备组"}, {11, 4, "晨光文具"}, {12, 4, "得力集团"}, {13, 4, "齐心办公"}};
    for (const auto& [id, type, name] : partners)
        ok = ok && insert(QStringLiteral("Cust"), {"CustId", "CustTypeId", "CustName"}, {id, type, u(name)});
    ok = ok && insert(QStringLiteral("TransType"), {"TransTypeId", "TransTypeName", "TransTypeType"},
                      {1, u("报损"), u("出库")});

    constexpr int goodsCount = 30;
    QHash<int, qint64> stock;
    quint32 state = 20260615;
    auto next = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % quint32(below));
    };
    int transId = 0, listId = 0;
    const QDate first = Today.addMonths(-24).addDays(1);
    for (QDate day = first; day <= Today && ok; day = day.addDays(3)) {
        const int kinds[] = {-2, -1, -1, -1, -4, 1};
        const int kind = kinds[next(6)];
        const int cust = kind == -2 ? 11 + next(3) : kind == -1 ? 1 + next(7) : -1;
        ++transId;
        ok = insert(QStringLiteral("Trans"), {"TransId", "TransTypeId", "CustId", "UserId", "TransDate", "TransCode"},
                    {transId, kind, cust, 0, day.toString(Qt::ISODate), QStringLiteral("D%1").arg(transId)});
        for (int n = 1 + next(4); n > 0 && ok; --n) {
            const int goods = 1 + next(goodsCount + 1); // goods 31 is not stored
            const qint64 count = (1 + next(40)) * 2500 * (kind == -2 ? 1 : -1) * (kind == -4 && next(2) ? -1 : 1);
            const qint64 price = (5 + next(200)) * 1000;
            stock[goods] += count;
            ok = insert(QStringLiteral("List"), {"ListId", "TransId", "GoodsId", "ListCount", "ListPrice", "ListTotal"},
                        {++listId, transId, goods, count, price, qlonglong((Currency::fromTicks(count) *
                                                                            Currency::fromTicks(price)).ticks())});
        }
    }
    for (int g = 1; g <= goodsCount && ok; ++g)
        ok = insert(QStringLiteral("Goods"),
                    {"GoodsId", "GoodsTypeId", "GoodsName", "GoodsKey", "GoodsUnits", "GoodsStorage", "GoodsCost",
                     "GoodsDownStorage", "GoodsUpStorage", "GoodsInPrice"},
                    {g, 1, QStringLiteral("货品%1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("G%1").arg(g),
                     u("个"), stock.value(g), qlonglong(12345 + g * 3333), qlonglong(g % 3 ? 200000 : 0),
                     qlonglong(g % 2 ? 500000 : 0), 20000});
    return ok && app().Goods->fill() && app().GoodsType->fill() && app().Cust->fill() && app().CustType->fill();
}

// A program folder with the demonstration data, or with the two years' office and today fixed on its day.
inline bool openOffice(std::unique_ptr<TestFolder>& folder, bool demo)
{
    folder = std::make_unique<TestFolder>(demo ? TestFolder::Content::Demo : TestFolder::Content::Empty);
    if (!folder->open())
        return false;
    if (demo)
        return true;
    Clock::setNow(QDateTime(Today, QTime(9, 0)));
    return writeTwoYears();
}

// A stored line with what its document says.
struct StoredLine
{
    int goodsId, kind, custId;
    QDate date;
    Currency count, total;
};

inline QList<StoredLine> storedLines()
{
    QList<StoredLine> lines;
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT l.GoodsId, t.TransTypeId, t.CustId, t.TransDate, l.ListCount, l.ListTotal "
                          "FROM List l JOIN Trans t ON t.TransId = l.TransId"));
    while (q.next())
        lines.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                      QDate::fromString(q.value(3).toString(), Qt::ISODate),
                      Currency::fromTicks(q.value(4).toLongLong()), Currency::fromTicks(q.value(5).toLongLong())});
    return lines;
}

// A column of two of a table by its first column: Goods' id to stock, Cust's id to category, and so on.
inline QHash<int, QVariant> storedMap(const QString& sql)
{
    QHash<int, QVariant> map;
    QSqlQuery q(app().ODBCConn->db());
    q.exec(sql);
    while (q.next())
        map.insert(q.value(0).toInt(), q.value(1));
    return map;
}

// The first day of the stored documents.
inline QDate firstDocumentDay()
{
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT MIN(TransDate) FROM Trans"));
    return q.next() ? QDate::fromString(q.value(0).toString(), Qt::ISODate) : QDate();
}

} // namespace ChartFixture
