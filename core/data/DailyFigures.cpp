#include "core/data/DailyFigures.h"

#include "core/datalib/ca.h"

std::optional<DailyFigures> DailyFigures::read(const QDate& today, ODBCConn* conn)
{
    ca figures;
    if (conn)
        figures.setConnection(conn);
    figures.alias = QStringLiteral("dailyfigures");
    // Today's lines are found through the date index of the documents; the goods are read once for the stock
    // and both limit counts. The counts take only goods of a stored category, as the warning report lists
    // them, so that the figure and the report it opens agree. A count's filter calls the aggregate only for the
    // goods outside a limit, and only those look their category up, in the categories' key.
    figures.selectCmd = QStringLiteral(
        "SELECT g.StockOnHand, d.TodayOut, d.TodayIn, g.BelowLimit, g.AboveLimit FROM "
        "(SELECT COALESCE(SUM(x.GoodsStorage), 0) AS StockOnHand, "
        "COUNT(*) FILTER (WHERE x.GoodsStorage < x.GoodsDownStorage AND %1) AS BelowLimit, "
        "COUNT(*) FILTER (WHERE x.GoodsStorage > x.GoodsUpStorage AND %1) AS AboveLimit "
        "FROM Goods AS x) AS g, "
        "(SELECT COALESCE(-SUM(CASE WHEN l.ListCount < 0 THEN l.ListCount END), 0) AS TodayOut, "
        "COALESCE(SUM(CASE WHEN l.ListCount > 0 THEN l.ListCount END), 0) AS TodayIn "
        "FROM Trans AS t JOIN List AS l ON l.TransId = t.TransId WHERE t.TransDate = :today) AS d")
        .arg(QStringLiteral("x.GoodsTypeId IN (SELECT GoodsTypeId FROM GoodsType)"));
    figures.params = {{QStringLiteral("today"), today}};
    for (const char* column : {"StockOnHand", "TodayOut", "TodayIn"})
        figures.setFieldType(QLatin1String(column), FieldType::Currency);
    for (const char* column : {"BelowLimit", "AboveLimit"})
        figures.setFieldType(QLatin1String(column), FieldType::Integer);
    if (!figures.fill() || figures.count() != 1)
        return std::nullopt;
    return DailyFigures{
        figures.currency(QStringLiteral("StockOnHand"), 0), figures.currency(QStringLiteral("TodayOut"), 0),
        figures.currency(QStringLiteral("TodayIn"), 0), figures.integer(QStringLiteral("BelowLimit"), 0),
        figures.integer(QStringLiteral("AboveLimit"), 0)};
}
