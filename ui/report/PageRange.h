#pragma once

#include <QList>
#include <QString>
#include <optional>

// The pages a print asks for, typed as "1,3-5": the page indexes (from 0) of a report of `pageCount`
// pages, in the order typed. Pages past the end are left out; no value for text that is not such a list or
// names no page of the report.
namespace PageRange {

std::optional<QList<int>> parse(const QString& text, int pageCount);

} // namespace PageRange
