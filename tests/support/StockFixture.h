#pragma once

// A small office whose every stock figure is known, for the stock reports: documents on both sides of the
// period 2024-03-01 to 2024-03-31 (the day before, the first day, the last day, the day after), an initial
// stock, stock-taking gains and losses, an other change of each direction, a goods whose category was
// deleted, a category with sub-categories only, two categories of one name, a goods without lines, a
// negative and a fractional stock. Each goods' stock is the sum of its lines.

#include "core/data/AppState.h"
#include "core/datalib/ODBCConn.h"
#include "core/datalib/ca.h"
#include "core/proc/Currency.h"

#include <QDate>
#include <QString>

namespace StockFixture {

const QDate First(2024, 3, 1);
const QDate Last(2024, 3, 31);

enum Goods { Stapler = 1, Pen, Paper, Ink, Glue, Notes, Clips, Pencil, Gone = 999 };
enum Category { Stationery = 1, Pens, PaperType, Equipment, Consumables, Paper2, Deleted = 99 };

inline Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

inline bool build()
{
    ODBCConn& conn = *app().ODBCConn;
    const char* statements[] = {
        // 办公设备 has goods only in its sub-category; the second 纸张 is a category of its own.
        "INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName, GoodsTypeParentId) VALUES "
        "(1, '文具', 0), (2, '笔类', 1), (3, '纸张', 0), (4, '办公设备', 0), (5, '打印机耗材', 4), (6, "
        "'纸张', 0)",
        // id, name, category, key, code, pinyin, cost, lower limit, upper limit (ticks)
        "INSERT INTO Goods (GoodsId, GoodsName, GoodsTypeId, GoodsKey, GoodsCode, GoodsPinYin, GoodsUnits, "
        "GoodsMemo,"
        " GoodsCost, GoodsDownStorage, GoodsUpStorage, GoodsStorage) VALUES "
        "(1, '订书机', 1, 'A10', '6901001', 'DSJ', '个', '12号', 25000, 160000, 160000, 0),"
        "(2, '中性笔', 2, 'B01', '6902', 'ZXB', '支', '', 3333, 200000, 300000, 0),"
        "(3, '复印纸', 3, 'C01', '6903', 'FYZ', '包', '500张/包', 220000, 0, 0, 0),"
        "(4, '墨盒', 5, 'E01', '6905', 'MH', '个', '', 456789, 50000, 100000, 0),"
        "(5, '胶棒', 99, 'D01', '6904', 'JB', '支', '', 20000, 100000, 0, 0),"
        "(6, '便签纸', 6, 'C02', '6906', 'BQZ', '本', '', 12345, 75000, 75000, 0),"
        "(7, '回形针', 1, 'A1', '6901', 'HXZ', '盒', '', 30000, 0, 0, 0),"
        "(8, '铅笔', 2, 'B02', '6907', 'QB', '支', '', 12345, 0, 0, 0)",
        "INSERT INTO TransType (TransTypeId, TransTypeName, TransTypeType) VALUES (1, '赠送', '入库'), (2, "
        "'损耗', '出库')",
        // kinds: -3 initial stock, -2 stock-in, -1 stock-out, -4 stock-taking, 1 and 2 other changes
        "INSERT INTO Trans (TransId, TransTypeId, CustId, UserId, TransCode, TransDate) VALUES "
        "(1, -3, -1, 0, 'QC20240110001', '2024-01-10'), (2, -2, 1, 0, 'RK20240229001', '2024-02-29'),"
        "(3, -1, 2, 0, 'CK20240301001', '2024-03-01'), (4, -1, 2, 0, 'CK20240310001', '2024-03-10'),"
        "(5, -4, -1, 0, 'PD20240315001', '2024-03-15'), (6, 1, -1, 0, 'QT20240320001', '2024-03-20'),"
        "(7, 2, -1, 0, 'QT20240320002', '2024-03-20'), (8, -2, 1, 0, 'RK20240331001', '2024-03-31'),"
        "(9, -1, 2, 0, 'CK20240401001', '2024-04-01')",
        "INSERT INTO List (ListId, TransId, GoodsId, ListCount) VALUES "
        "(1, 1, 1, 100000), (2, 1, 2, 200000), (3, 1, 3, 300000), (4, 1, 5, 50000), (5, 1, 6, 70000),"
        "(6, 2, 1, 40000),"
        "(7, 3, 1, -30000), (8, 3, 3, -50000),"
        "(9, 4, 8, -5000), (10, 4, 5, -10000), (11, 4, 6, 5000),"
        "(12, 5, 1, -10000), (13, 5, 2, 20000),"
        "(14, 6, 3, 60000), (15, 7, 2, -40000),"
        "(16, 8, 1, 80000), (17, 8, 4, 120000), (18, 8, 999, 70000),"
        "(19, 9, 1, -20000), (20, 9, 4, -10000)",
        "UPDATE Goods SET GoodsStorage = "
        "(SELECT COALESCE(SUM(ListCount), 0) FROM List l WHERE l.GoodsId = Goods.GoodsId)",
    };
    for (const char* sql : statements)
        if (conn.execute(QString::fromUtf8(sql)) <= 0)
            return false;
    return app().Goods->fill() && app().GoodsType->fill();
}

} // namespace StockFixture
