#pragma once

#include "core/datalib/MemoryCursor.h"
#include "ui/report/ReportData.h"
#include "ui/report/SourceReportData.h"

#include <memory>

// Demonstration rows and named values for a template in the designer: the names its printing screen
// provides (offered when a field is added) and a few plausible rows for the preview. The template is known by
// its file name; an unknown one gets the fields of the document lines and every document's named values.
class TemplateSample : public report::ReportData
{
public:
    static std::unique_ptr<report::ReportData> forTemplate(const QString& path);

    int rowCount() const override { return m_data->rowCount(); }
    QVariant field(int row, const QString& name) const override { return m_data->field(row, name); }
    QVariant named(const QString& name) const override { return m_data->named(name); }
    QStringList fieldNames() const override { return m_data->fieldNames(); }
    QStringList namedValueNames() const override { return m_data->namedValueNames(); }

private:
    TemplateSample(const FieldList& fields, QVector<MemoryCursor::Values> rows,
                   report::SourceReportData::NamedValues named);

    MemoryCursor m_rows;
    std::unique_ptr<report::SourceReportData> m_data;
};
