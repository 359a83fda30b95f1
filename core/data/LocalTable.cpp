/*
 * Reads a tab-separated text file into a cursor and supplies the field lists such files are
 * checked against. The first line that is neither blank nor a comment must be the header; later
 * ones are converted by field type. Rows gather in a local vector, and the cursor is touched after
 * the whole file has passed.
 */
#include "core/data/LocalTable.h"

#include <QFile>

namespace LocalTable {

FieldList modelFields()
{
    return {{QStringLiteral("ModelId"), FieldType::Integer, 0},
            {QStringLiteral("ModelName"), FieldType::Text, 0},
            {QStringLiteral("ModelCmd"), FieldType::Text, 0}};
}

FieldList reportListFields()
{
    return {{QStringLiteral("ReportName"), FieldType::Text, 0},
            {QStringLiteral("ReportMemo"), FieldType::Text, 0},
            {QStringLiteral("ReportFile"), FieldType::Text, 0}};
}

bool load(const QString& path, const FieldList& fields, MemoryCursor& into, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVector<MemoryCursor::Values> rows;
    bool header = true;
    int lineNo = 0;
    for (QString line : lines) {
        // Counts skipped lines too, so the number in a message is the line's place in the file.
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A line of nothing but tabs also counts as blank, not as a row of empty fields.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (header) {
            QStringList names;
            for (const Field& f : fields)
                names << f.name;
            // Names must match in order and letter case as well as in number.
            if (parts != names)
                return fail(QStringLiteral("表头应为 %1").arg(names.join(QLatin1Char(' '))));
            header = false;
            continue;
        }
        // Empty parts count: "3", a tab, "Stock" and a final tab make three fields, the last one
        // empty.
        if (parts.size() != fields.size())
            return fail(QStringLiteral("第 %1 行的字段数不对").arg(lineNo));
        MemoryCursor::Values v;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].type == FieldType::Integer) {
                bool ok = false;
                const int n = parts[i].trimmed().toInt(&ok);
                if (!ok)
                    return fail(QStringLiteral("第 %1 行的 %2 不是整数").arg(lineNo).arg(fields[i].name));
                v.append(n);
            } else {
                v.append(parts[i]);
            }
        }
        rows.append(v);
    }
    // Reached with no header when the file is empty or holds only blank lines and comments.
    if (header)
        return fail(QStringLiteral("缺少表头"));
    into.setFields(fields);
    into.load(std::move(rows));
    return true;
}

} // namespace LocalTable
