/*
 * Answers for the label rows without building them: a row number is divided by the copies to find
 * its goods, and the cell is read from the goods table on request. The source columns are looked
 * up once, in the constructor, in the order of fields().
 */
#include "ui/report/LabelData.h"

#include "core/datalib/TableSource.h"

#include <climits>

namespace report {

// At least one copy is kept, because field() divides by m_copies.
LabelData::LabelData(const TableSource& goods, QVector<int> rowIds, int copies)
    : m_goods(&goods), m_rowIds(std::move(rowIds)), m_copies(std::max(1, copies))
{
    for (const auto& [name, source] : fields())
        m_columns << goods.fieldIndex(source);
}

const QList<std::pair<QString, QString>>& LabelData::fields()
{
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("品名规格"), QStringLiteral("GoodsName")},
        {QStringLiteral("编号"), QStringLiteral("GoodsKey")},
        {QStringLiteral("单位"), QStringLiteral("GoodsUnits")},
        {QStringLiteral("条码"), QStringLiteral("GoodsCode")}};
    return names;
}

int LabelData::rowCount() const
{
    // Multiplied in 64 bits and capped, since goods times copies can exceed an int.
    return int(std::min<qint64>(qint64(m_rowIds.size()) * m_copies, INT_MAX));
}

QVariant LabelData::field(int row, const QString& name) const
{
    if (!m_goods || row < 0 || row >= rowCount())
        return {};
    // With 3 copies, rows 0 to 2 read the first goods and row 3 the second.
    for (qsizetype f = 0; f < fields().size(); ++f)
        if (fields().at(f).first == name)
            return m_columns.at(f) < 0 ? QVariant() : m_goods->valueAt(m_rowIds.at(row / m_copies), m_columns.at(f));
    return {};
}

QStringList LabelData::fieldNames() const
{
    QStringList names;
    for (const auto& [name, source] : fields())
        names << name;
    return names;
}

} // namespace report
