#pragma once

#include "core/datalib/TableSource.h"

#include <QList>
#include <QString>
#include <functional>

// The quick-filter rule of the list screens: the typed text, trimmed and with its Latin letters upper-cased,
// is matched as literal text against each of the screen's values, letter case of Latin letters ignored; a
// row passes when one value begins with the text (exact mode) or contains it (the default). Latin letters
// are a to z: full-width letters and other scripts are compared as they are, like Chinese text. Matching is
// on the characters, never on GBK bytes, so a text can only match whole characters.
namespace QuickFilter {

// A value searched: a field of the cursor, a text computed from the row, or a text field's value translated
// (the pinyin initials of a name), which a result set translates once per distinct text. A long set is
// filtered on several threads at once: `compute` and `translate` must write nothing shared.
struct Source
{
    static Source translated(const QString& fieldName, std::function<QString(QStringView)> translate)
    {
        Source s(fieldName);
        s.translate = std::move(translate);
        return s;
    }

    Source(const QString& fieldName) : field(fieldName) {}
    Source(const char* fieldName) : field(QString::fromUtf8(fieldName)) {}
    Source(std::function<QString(const TableSource&, int rowId)> computeText)
        : compute(std::move(computeText))
    {
    }

    QString field;
    std::function<QString(const TableSource&, int rowId)> compute;
    std::function<QString(QStringView)> translate;
};

QString normalized(const QString& typed);
// Whether a value passes for an already normalised text.
bool matches(QStringView value, QStringView text, bool exact);
// The row filter for the typed text; none when the text is blank (every row shows). A named field must be a
// text field of the source; anything else is a program error.
TableSource::RowFilter build(const TableSource& cursor, const QString& typed, const QList<Source>& sources,
                              bool exact);

} // namespace QuickFilter
