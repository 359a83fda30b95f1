#include "core/data/ModulePermission.h"

#include "core/data/AppState.h"

namespace {

// ModelName is compared without surrounding blanks; other white space is part of the name.
QString withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

ModulePermission::Outcome ModulePermission::check(const QString& caption, const AppState& state)
{
    const MemoryCursor& model = state.Model;
    const int nameField = model.fieldIndex(u"ModelName");
    if (nameField < 0)
        return Outcome::Granted;
    const int row = model.find(
        [&](int rowId) { return withoutBlanks(model.textAt(rowId, nameField).toString()) == caption; });
    if (row < 0 || state.UserId == 0)
        return Outcome::Granted;

    ca permit;
    permit.setConnection(state.ODBCConn.get());
    permit.alias = QStringLiteral("permitcheck");
    permit.selectCmd =
        QStringLiteral("SELECT PermitId FROM Permit WHERE UserId = :user AND ModelId = :model");
    permit.params = {{QStringLiteral("user"), state.UserId},
                     {QStringLiteral("model"), model.integer(QStringLiteral("ModelId"), row)}};
    if (!permit.fill())
        return Outcome::Unchecked;
    return permit.isEmpty() ? Outcome::Refused : Outcome::Granted;
}
