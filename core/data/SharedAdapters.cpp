#include "core/data/SharedAdapters.h"

#include "core/datalib/Schema.h"

namespace SharedAdapters {

const QStringList& names()
{
    static const QStringList all = {QStringLiteral("Goods"),   QStringLiteral("GoodsType"), QStringLiteral("TransType"),
                                    QStringLiteral("Cust"),    QStringLiteral("CustType"),  QStringLiteral("Trans"),
                                    QStringLiteral("List"),    QStringLiteral("SysUser"),   QStringLiteral("Permit")};
    return all;
}

std::unique_ptr<ca> create(const QString& tableName, QObject* parent)
{
    const Schema::Table& t = Schema::table(tableName);
    auto adapter = std::make_unique<ca>(parent);
    adapter->alias = t.name;
    adapter->table = t.name;
    adapter->keyFields = t.keys;
    // The schema's names are plain and need no quotes, which keeps the statement the same on every database.
    QStringList columns;
    for (const Field& f : t.fields)
        columns << f.name;
    const bool startsEmpty = t.name == QLatin1String("Trans") || t.name == QLatin1String("List") ||
                             t.name == QLatin1String("Permit");
    // Rows come in key order, as SQLite gives them by their integer key anyway; a server gives them in the
    // order they were last written unless told.
    const bool integerKey = t.keys.size() == 1 && Schema::field(t.keys.first())->type == FieldType::Integer;
    adapter->selectCmd = QStringLiteral("SELECT %1 FROM %2%3%4")
                             .arg(columns.join(QStringLiteral(", ")), t.name,
                                  startsEmpty ? QStringLiteral(" WHERE 1 = 0") : QString(),
                                  integerKey ? QStringLiteral(" ORDER BY ") + t.keys.first() : QString());
    return adapter;
}

} // namespace SharedAdapters
