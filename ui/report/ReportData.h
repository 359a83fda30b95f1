#pragma once

#include <QString>
#include <QVariant>

// What a report runs over: its rows, each with named fields, and the named values of the whole report
// (a document's number, date, partner). Values are Currency, qint64/int, QDate or QString; an unknown
// name gives an invalid QVariant, which a field prints as nothing.
namespace report {

class ReportData
{
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    virtual QVariant field(int row, const QString& name) const = 0;
    virtual QVariant named(const QString& name) const { Q_UNUSED(name); return {}; }
    // The names a template may use, for the designer's field list.
    virtual QStringList fieldNames() const = 0;
    virtual QStringList namedValueNames() const { return {}; }
};

} // namespace report
