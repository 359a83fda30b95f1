/*
 * Turns the typed quick-filter text into a row test. build normalises the text once, makes one
 * test per source and joins them with or. matches upper-cases only the value's side, character by
 * character, so it relies on its text having been through normalized first. The tests refer to the
 * cursor and read its rows when they are asked.
 */
#include "core/datalib/QuickFilter.h"

#include "core/proc/ProgramError.h"

namespace QuickFilter {

namespace {

inline char16_t upperLatin(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Compares the rest of a candidate; the first character has already matched.
inline bool sameFrom(const char16_t* value, const char16_t* text, qsizetype length)
{
    for (qsizetype i = 1; i < length; ++i)
        if (upperLatin(value[i]) != text[i])
            return false;
    return true;
}

} // namespace

QString normalized(const QString& typed)
{
    QString s = typed.trimmed();
    for (QChar& c : s)
        c = QChar(upperLatin(c.unicode()));
    return s;
}

bool matches(QStringView value, QStringView text, bool exact)
{
    const qsizetype m = text.size();
    const qsizetype n = value.size();
    if (m == 0)
        return true;
    // This also keeps out empty values, so v[0] below exists.
    if (m > n)
        return false;
    const char16_t* v = value.utf16();
    const char16_t* t = text.utf16();
    const char16_t first = t[0];
    if (exact)
        return upperLatin(v[0]) == first && sameFrom(v, t, m);
    // Values are short: a plain scan beats a library call per value.
    const char16_t lower = first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
    // The last start tried is n - m, where the text just fits. For the value xab1 and the text AB,
    // start 0 fails on x; start 1 matches a through its lower form and sameFrom settles b.
    for (qsizetype at = 0; at <= n - m; ++at)
        if ((v[at] == first || v[at] == lower) && sameFrom(v + at, t, m))
            return true;
    return false;
}

TableSource::RowFilter build(const TableSource& cursor, const QString& typed, const QList<Source>& sources,
                             bool exact)
{
    const QString text = normalized(typed);
    if (text.isEmpty())
        return nullptr;
    QList<TableSource::RowFilter> tests;
    for (const Source& s : sources) {
        if (s.compute) {
            // The cursor is held by reference, so it must outlive the filter. The text is computed
            // anew for each row asked.
            tests.append([&cursor, compute = s.compute, text, exact](int rowId) {
                return matches(compute(cursor, rowId), text, exact);
            });
            continue;
        }
        const int field = cursor.fieldIndex(s.field);
        if (field < 0)
            throw ProgramError(ProgramError::FieldNotFound, QStringLiteral("字段 %1 不存在。").arg(s.field));
        // Numbers and dates have no single text form to search; a screen that needs one computes it.
        if (cursor.fields().at(field).type != FieldType::Text)
            throw ProgramError(ProgramError::Unexpected, QStringLiteral("字段 %1 不是文本。").arg(s.field));
        if (s.translate)
            tests.append(cursor.textFilter(field, [translate = s.translate, text, exact](QStringView value) {
                return matches(translate(value), text, exact);
            }));
        else
            tests.append(
                cursor.textFilter(field, [text, exact](QStringView value) { return matches(value, text, exact); }));
    }
    // The first test that passes settles the row; with no sources, no row passes.
    return [tests](int rowId) {
        for (const TableSource::RowFilter& test : tests)
            if (test(rowId))
                return true;
        return false;
    };
}

} // namespace QuickFilter
