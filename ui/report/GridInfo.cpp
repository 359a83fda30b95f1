/*
 * Picks the grid columns worth printing and gives each a unique field name, remembering which
 * snapshot column it came from.
 */
#include "ui/report/GridInfo.h"

#include <QSet>

GridInfo::GridInfo(const GridSnapshot& grid)
{
    QSet<QString> names;
    for (int c = 0; c < grid.columns().size(); ++c) {
        const GridSnapshot::Column& column = grid.columns().at(c);
        if (column.width <= 10)
            continue;
        // Two columns may show one field (through different functions): each prints under a name of its own.
        QString name = column.source.field;
        // Starting from the bare field, a second "qty" becomes qty_2 and a third qty_3; an empty
        // field gives _2. Case is ignored because GridReportData looks names up in lower case.
        for (int n = 2; name.isEmpty() || names.contains(name.toLower()); ++n)
            name = column.source.field + QStringLiteral("_%1").arg(n);
        names.insert(name.toLower());
        additem(name, column.caption, column.width, printMask(column.source.mask.pattern(), column.width),
                column.totalled);
        m_sourceColumns.append(c);
    }
}

void GridInfo::additem(const QString& field, const QString& caption, int width, const QString& inputMask,
                       bool autoTotal)
{
    m_items.append(ColumnInfo{field, caption, width, inputMask, autoTotal});
}

QString GridInfo::printMask(const QString& mask, int widthPixels)
{
    // 90 pixels keep the last 11 characters; right() returns a shorter mask whole.
    return mask.isEmpty() ? QString() : mask.right(widthPixels / 9 + 1);
}
