/*
 * Turns Qt values into the three forms a backend can bind, NULL, 64-bit integer and UTF-8 text,
 * and passes them to the virtual bind calls. One path goes by the type the variant holds, the
 * other by the declared type of the field. Failures reported by a backend are kept here and passed
 * on to the sink.
 */
#include "core/datalib/Statement.h"

#include "core/proc/Currency.h"

#include <QDate>

void Statement::bind(int index, const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        bindInt64(index, value.value<Currency>().ticks());
    } else if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        if (d.isValid())
            bindText(index, QByteArrayView(d.toString(Qt::ISODate).toLatin1()));
        else
            bindNull(index);
    } else if (value.isNull()) {
        bindNull(index);
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bindText(index, value.toString());
    } else if (value.typeId() == QMetaType::Bool) {
        bindInt64(index, value.toBool() ? 1 : 0);
    } else {
        bindInt64(index, value.toLongLong());
    }
}

// Here the field's type decides, so an empty variant becomes 0 for Integer and Currency, '' for
// Text and NULL for Date, where the untyped bind gives NULL for it. A Currency value is expected
// as plain ticks.
void Statement::bind(int index, FieldType type, const QVariant& value)
{
    switch (type) {
    case FieldType::Integer:
        bindInt64(index, value.toInt());
        return;
    case FieldType::Currency:
        bindInt64(index, value.toLongLong());
        return;
    case FieldType::Text:
        // An empty text is stored as '' rather than NULL, so that comparisons and joins on it behave.
        bindText(index, value.toString());
        return;
    case FieldType::Date:
        bind(index, QVariant(value.toDate()));
        return;
    }
}

void Statement::bindNamed(const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (const int index = parameterIndex(it.key()); index > 0)
            bind(index, it.value());
}

void Statement::failed(StatementFailure failure)
{
    // A failure of kind None would test as no failure at all.
    if (failure.kind == StatementFailure::Kind::None)
        failure.kind = StatementFailure::Kind::Other;
    m_failure = std::move(failure);
    if (m_sink)
        m_sink(m_failure);
}
