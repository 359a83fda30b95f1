#pragma once

#include "ui/report/ReportData.h"

#include <QPointer>
#include <QVector>

#include "core/datalib/TableSource.h"

namespace report {

// The rows of a shelf-label sheet: each chosen goods of a goods table (the fields GoodsName, GoodsKey,
// GoodsUnits, GoodsCode) `copies` times over, in the order given, under the names a label template uses.
class LabelData : public ReportData
{
public:
    LabelData(const TableSource& goods, QVector<int> rowIds, int copies);

    // 品名规格, 编号, 单位, 条码 and the goods' source fields behind them.
    static const QList<std::pair<QString, QString>>& fields();

    int rowCount() const override;
    QVariant field(int row, const QString& name) const override;
    QStringList fieldNames() const override;

private:
    QPointer<const TableSource> m_goods;
    QVector<int> m_rowIds;
    int m_copies;
    QVector<int> m_columns; // the source field of each label field
};

} // namespace report
