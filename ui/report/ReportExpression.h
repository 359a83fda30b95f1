#pragma once

#include "core/proc/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace report {

class ReportData;

// The expression of a Field object: identifiers (a row's field first, then the report's named values),
// "text" literals, numbers, + - * / (exact Currency arithmetic; + joins when either side is text) and the
// functions numtomoney(x), trim(x), format(x, mask), page(), pages(), now() and sum(x) (x summed over every
// row). Parsed once per object and evaluated per row; an expression that does not parse evaluates to nothing and keeps its error.
class ReportExpression
{
public:
    struct Context
    {
        const ReportData* data = nullptr;
        int row = -1; // -1 outside the detail band: identifiers resolve to the named values only
        int page = 1;
        int pages = 1;
        QDateTime printTime;
    };

    ReportExpression() = default;
    explicit ReportExpression(const QString& text);

    bool isValid() const { return m_root != nullptr; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }
    QString text() const { return m_text; }
    QString error() const { return m_error; }
    // Whether the value depends on the page count (the layout must know it before painting).
    bool usesPages() const { return m_usesPages; }
    // The field and value names the expression reads, in the order they first appear.
    QStringList names() const;

    // A Currency, int, QDate or QString; invalid where a name is unknown or an operation has no value.
    QVariant evaluate(const Context& context) const;

    // A value as a report prints it: numbers through the mask (left-justified) or in the grid's default form,
    // dates as yyyy-MM-dd.
    static QString toText(const QVariant& value, const QString& mask = {});
    // The print time as the Chinese platform's default date-time text (2024/3/15 09:30).
    static QString timeText(const QDateTime& time);
    // A plain number as an exact amount, when it is one.
    static std::optional<Currency> toNumber(const QVariant& value);

    struct Node;

private:
    QString m_text;
    QString m_error;
    std::shared_ptr<const Node> m_root;
    bool m_usesPages = false;
};

} // namespace report
