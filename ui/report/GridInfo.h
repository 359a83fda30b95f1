#pragma once

#include "core/datalib/GridSnapshot.h"

#include <QList>
#include <QString>

// One printed column of a grid print: the field it prints (the name the report's data gives its values
// under), its caption, its width on the screen, the print mask and whether the totals row sums it.
struct ColumnInfo
{
    QString field;
    QString FieldCaption;
    int FieldWidth = 0;
    QString FieldInputMask;
    bool FieldAutoTotal = false;
};

// The printed columns in print order. From a grid: its visible columns in screen order, leaving out those of
// 10 pixels or less; a narrow column gets the tail of its mask (one place per 9 pixels, and one more), so
// that it prints a shorter figure instead of an overflow mark.
class GridInfo
{
public:
    GridInfo() = default;
    explicit GridInfo(const GridSnapshot& grid);

    void additem(const QString& field, const QString& caption, int width, const QString& inputMask, bool autoTotal);
    const QList<ColumnInfo>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // The snapshot column each item prints (for items made from a grid).
    int sourceColumn(int item) const { return m_sourceColumns.value(item, -1); }

    static QString printMask(const QString& mask, int widthPixels);

private:
    QList<ColumnInfo> m_items;
    QList<int> m_sourceColumns;
};
