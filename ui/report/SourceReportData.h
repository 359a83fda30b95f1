#pragma once

#include "ui/report/ReportData.h"

#include <QPointer>
#include <QVector>
#include <utility>

class TableSource;

// A report's rows taken from a table source (an editing cursor or a result set) by row id, in the order the
// caller gives, and the named values the printing screen adds. Currency fields come out as Currency, so a
// template's sums and numtomoney see exact amounts.
namespace report {

class SourceReportData : public ReportData
{
public:
    using NamedValues = QList<std::pair<QString, QVariant>>;

    SourceReportData(const TableSource& source, QVector<int> rowIds, NamedValues named = {});

    // The rows of the source's view in the order they were added (ascending row ids), whatever the view's
    // order: the line list of a document prints in the order of entry.
    static QVector<int> inEntryOrder(const TableSource& source);

    int rowCount() const override { return int(m_rowIds.size()); }
    QVariant field(int row, const QString& name) const override;
    QVariant named(const QString& name) const override;
    QStringList fieldNames() const override;
    QStringList namedValueNames() const override;

private:
    QPointer<const TableSource> m_source;
    QVector<int> m_rowIds;
    NamedValues m_named;
};

} // namespace report
