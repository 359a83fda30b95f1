/*
 * Adds, deletes, saves and exports the records of a master-data screen, with the table, key field,
 * counter and refusal text supplied by m_naming. A record that another table still names may not
 * be deleted: use() looks for such a row, deletable() turns the answer into a message, and
 * writeChecked() repeats the search inside the transaction that stores the changes. Edits stay
 * pending in the record source until writeChecked() writes them, at once for a deletion outside
 * edit mode and otherwise through OverClick().
 */
#include "class/classlib/MasterDataForm.h"

#include "class/classlib/excel.h"
#include "class/classlib/toExcel.h"
#include "class/classlib/xpgrid.h"
#include "class/classlib/xplabel.h"
#include "class/datalib/ca.h"
#include "core/proc/DataErr.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/SettingsStore.h"

MasterDataForm::MasterDataForm(const Naming& naming, QWidget* parent) : editform(parent), m_naming(naming)
{
    connect(Excel, &QPushButton::clicked, this, [this] { ExcelClick(); });
}

void MasterDataForm::AddClick()
{
    MemoryCursor* rs = RecordSource();
    if (!rs)
        return;
    // The key is fetched before the row is added, so a failed counter leaves no row without a key
    // behind.
    const int id = GetNextId(m_naming.counter);
    if (id <= 0) {
        DataErr();
        return;
    }
    editform::AddClick();
    rs->setInteger(m_naming.keyField, id);
    Xpgrid1->setCurrentIndex(Xpgrid1->model()->index(rs->current(), 0));
}

void MasterDataForm::DeleteClick()
{
    update();
    MemoryCursor* rs = RecordSource();
    if (!rs || rs->current() < 0 || rs->current() >= rs->count())
        return;
    // An open cell editor is closed before the key is read and the row removed.
    finishCellEdit();
    if (!deletable(use(rs->integer(m_naming.keyField))))
        return;
    if (!Msg::ask(QStringLiteral("确认要删除此记录吗？")))
        return;
    rs->remove();
    // In edit mode the deletion stays pending with the other changes until OverClick() writes them
    // all.
    if (!isEditing()) {
        const Outcome outcome = writeChecked();
        if (outcome != Outcome::Written) {
            // The row is still stored: it comes back at once rather than being deleted by some later 完成.
            rs->discard();
            if (outcome == Outcome::Failed)
                Msg::error(QStringLiteral("删除失败！"));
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
    case Outcome::Written:
        setnoedit();
        break;
    case Outcome::Refused:
        break;
    case Outcome::Failed:
        Msg::error(QStringLiteral("保存失败!"));
        break;
    }
}

void MasterDataForm::ExcelClick()
{
    finishCellEdit();
    toExcel(Xpgrid1, Xplabel1->text());
}

MasterDataForm::Use MasterDataForm::use(int key) const
{
    ca found;
    if (auto* adapter = qobject_cast<ca*>(RecordSource()))
        found.setConnection(adapter->connection());
    // The table and field names are the screen's own constants; the key goes as a parameter.
    found.selectCmd = QStringLiteral("SELECT 1 AS found FROM \"%1\" WHERE \"%2\" = :key LIMIT 1")
                          .arg(m_naming.namingTable, m_naming.keyField);
    // LIMIT 1 is enough, since one naming row already forbids the deletion. A failed query is kept
    // apart from an empty result, so an error is not taken for permission.
    found.params.insert(QStringLiteral("key"), key);
    if (!found.fill())
        return Use::Failed;
    return found.isEmpty() ? Use::Free : Use::Named;
}

bool MasterDataForm::deletable(Use use) const
{
    switch (use) {
    case Use::Free:
        return true;
    case Use::Named:
        Msg::error(m_naming.refusal);
        return false;
    case Use::Failed:
        DataErr();
        return false;
    }
    return false;
}

MasterDataForm::Outcome MasterDataForm::writeChecked()
{
    auto* adapter = qobject_cast<ca*>(RecordSource());
    if (!adapter)
        return Outcome::Failed;
    if (!adapter->hasChanges())
        return Outcome::Written;
    ODBCConn* conn = adapter->connection();
    if (!conn || !conn->begintrans())
        return Outcome::Failed;
    const int keyField = adapter->fieldIndex(m_naming.keyField);
    // The check in DeleteClick() may be out of date by now, as another station can have named the
    // record since; the key of a deleted row comes from its original values.
    for (int id : adapter->pendingRowIds(MemoryCursor::Scope::AllRows)) {
        if (adapter->rowState(id) != MemoryCursor::RowState::Deleted)
            continue;
        // The lock is given back before the message is shown.
        if (const Use found = use(adapter->originalValues(id).at(keyField).toInt()); found != Use::Free) {
            // The rollback could replace the error text that deletable() may go on to report, so
            // it is saved and put back.
            const QString why = conn->lastError();
            conn->rollbacktrans();
            conn->setLastError(why);
            deletable(found);
            return Outcome::Refused;
        }
    }
    if (!adapter->write(MemoryCursor::Scope::AllRows, ca::WriteMode::Forced) || !conn->committrans()) {
        conn->rollbacktrans();
        return Outcome::Failed;
    }
    return Outcome::Written;
}
