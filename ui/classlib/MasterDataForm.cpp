/*
 * Adds, deletes and saves rows of the grid's record source, guarding deletions by a check for rows
 * that name them. A deletion is checked first on its own and again by writeChecked, which both
 * DeleteClick and OverClick use to write. writeChecked shows the message of a refused or
 * uncheckable deletion itself and leaves a failed write to its caller, so that no outcome is told
 * twice.
 */
#include "ui/classlib/MasterDataForm.h"

#include "core/data/FailureReason.h"
#include "ui/classlib/deletable.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/datalib/ca.h"
#include "core/data/DataErr.h"
#include "core/proc/MessageLayer.h"
#include "core/data/PendingEdits.h"

// An empty parentField gives an empty list of further namers; otherwise the table itself, under
// the counter's name, is the one further namer.
MasterDataForm::MasterDataForm(const Naming& naming, QWidget* parent)
    : editform(parent), m_naming(naming),
      m_deletion(naming.namingTable, naming.keyField,
                 naming.parentField.isEmpty()
                     ? QList<GuardedDeletion::Namer>{}
                     : QList<GuardedDeletion::Namer>{{naming.counter, naming.parentField}})
{
    connect(Excel, &QPushButton::clicked, this, [this] { ExcelClick(); });
}

void MasterDataForm::AddClick()
{
    auto* adapter = qobject_cast<ca*>(RecordSource());
    if (!adapter)
        return;
    finishCellEdit();
    if (!PendingEdits::addRow(*adapter, m_naming.keyField, m_naming.counter)) {
        DataErr();
        return;
    }
    update();
    Xpgrid1->setFocus();
    Xpgrid1->setCurrentIndex(Xpgrid1->model()->index(Xpgrid1->view()->current(), 0));
}

void MasterDataForm::DeleteClick()
{
    update();
    MemoryCursor* rs = RecordSource();
    if (!rs || rs->current() < 0 || rs->current() >= rs->count())
        return;
    finishCellEdit();
    auto* adapter = qobject_cast<ca*>(rs);
    const GuardedDeletion::Outcome use =
        m_deletion.use(rs->integer(m_naming.keyField), adapter ? adapter->connection() : nullptr);
    if (!deletable(use, refusal(), QString())) {
        Xpgrid1->setFocus();
        return;
    }
    if (!Msg::confirm(QStringLiteral("确认要删除此记录吗？")))
        return;
    rs->remove();
    // In the edit state the removal stays pending until OverClick writes it; otherwise it is
    // written at once.
    if (!isEditing()) {
        const GuardedDeletion::Outcome outcome = writeChecked();
        if (outcome != GuardedDeletion::Outcome::Done) {
            // The row is still stored: it comes back at once rather than being deleted by some later 完成.
            rs->discard();
            if (outcome == GuardedDeletion::Outcome::Failed)
                Msg::error(WriteFailure(QStringLiteral("删除失败！"), QStringLiteral("删除")));
        }
    }
    Xpgrid1->viewport()->update();
    Xpgrid1->setFocus();
}

void MasterDataForm::OverClick()
{
    finishCellEdit();
    if (!validate())
        return;
    Xpgrid1->clearSort();
    switch (writeChecked()) {
    case GuardedDeletion::Outcome::Done:
        // setnoedit is reached only when everything was written, so the other outcomes leave the
        // operator editing.
        setnoedit();
        break;
    case GuardedDeletion::Outcome::Named:
    case GuardedDeletion::Outcome::Unchecked:
        break;
    case GuardedDeletion::Outcome::Failed:
        Msg::error(WriteFailure(QStringLiteral("保存失败!"), QStringLiteral("保存")));
        break;
    }
}

void MasterDataForm::ExcelClick()
{
    finishCellEdit();
    toExcel(Xpgrid1, Xplabel1->text());
}

GuardedDeletion::Outcome MasterDataForm::writeChecked()
{
    // A record source of another class, or none, counts as a failed write.
    auto* adapter = qobject_cast<ca*>(RecordSource());
    if (!adapter)
        return GuardedDeletion::Outcome::Failed;
    const GuardedDeletion::Outcome outcome = m_deletion.writePending(*adapter, ca::WriteMode::Forced);
    // A failed write is told by the caller, as a failed deletion or a failed save.
    deletable(outcome, refusal(), QString());
    return outcome;
}

QString MasterDataForm::refusal() const
{
    // namedBy tells which namer the latest check found, so this must be called after that check: 0
    // is the naming table, any other value the table's own parent field.
    return m_deletion.namedBy() == 0 ? m_naming.refusal : m_naming.parentRefusal;
}
