/*
 * Saves one Cust row through the state's shared cursor. save() refuses a missing name or category
 * before it touches the database, then starts the row, fills it from texts and writes and commits
 * it in one unit of work. Refusals pass through refuse(), which keeps the text for refusal(); once
 * a unit exists they go through failed(), which rolls back first.
 */
#include "core/data/PartnerRecord.h"

#include "core/data/AppState.h"
#include "core/data/EditedRow.h"
#include "core/data/FailureReason.h"
#include "core/data/UnitOfWork.h"

#include <algorithm>

namespace {

const EditedRow PartnerRow(QStringLiteral("CustId"), QStringLiteral("Cust"));

} // namespace

PartnerRecord::Outcome PartnerRecord::refuse(Outcome outcome, const QString& text)
{
    m_refusal = text;
    return outcome;
}

// The refusal of a write, its reason told once the unit has given the transaction back (a lost connection is
// restored then).
PartnerRecord::Outcome PartnerRecord::failed(UnitOfWork& unit)
{
    unit.rollback();
    return refuse(Outcome::Failed, WriteFailure(QStringLiteral("保存失败！"), QStringLiteral("保存"), unit.connection()));
}

PartnerRecord::Outcome PartnerRecord::save(AppState& state)
{
    m_refusal.clear();
    // A list without a CustName entry is refused like a blank name.
    const auto name = std::find_if(texts.cbegin(), texts.cend(),
                                   [](const auto& t) { return t.first == QLatin1String("CustName"); });
    if (name == texts.cend() || name->second.trimmed().isEmpty())
        return refuse(Outcome::NoName, QStringLiteral("请输入名称！"));
    if (categoryId == 0)
        return refuse(Outcome::NoCategory, QStringLiteral("请选择类别！"));
    if (!state.Cust)
        return refuse(Outcome::Failed, QStringLiteral("保存失败！"));
    ca& c = *state.Cust;
    // The result is tested only after the unit exists, because failed() needs a unit to roll back.
    const bool started = PartnerRow.start(c, custId);
    UnitOfWork unit(c.connection(), state.Events);
    unit.enlist(c);
    if (!started || !unit.isOpen())
        return failed(unit);
    c.setInteger(QStringLiteral("CustTypeId"), categoryId);
    for (const auto& [field, text] : texts)
        c.setText(field, text);
    const int id = c.integer(QStringLiteral("CustId"));
    unit.announceMasterData(c.table);
    if (!unit.write(c, MemoryCursor::Scope::CurrentRow, ca::WriteMode::Checked) || !unit.commit())
        return failed(unit);
    // Set only after the commit, so that the next save addresses the stored row.
    custId = id;
    return Outcome::Saved;
}
