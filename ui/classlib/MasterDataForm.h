#pragma once

#include "ui/classlib/editform.h"
#include "core/data/GuardedDeletion.h"

// The list-editing window over a shared master-data table whose rows other stored rows name by their key
// (goods name their category, documents their change type). 添加 gives the new row the next number of the
// table's counter, used up even when the row is discarded; 删除 refuses a row that is still named; 导出 saves
// the grid through toExcel under the window's title.
//
// Whether a row is named is asked of the database again inside the transaction that deletes it, so that no
// other program instance can name it between the check and the deletion: at 删除 in the browse state, at 完成
// in the edit state, which then writes nothing at all. The question 删除 asks comes between the first check
// and that transaction, so that no database lock is held while the operator decides.
class MasterDataForm : public editform
{
    Q_OBJECT
public:
    struct Naming
    {
        QString counter;     // the settings-store counter of the table's ids, named as the table
        QString keyField;    // the key, under the same name in the naming table
        QString namingTable; // the table whose rows name the key
        QString refusal;     // shown when a row to delete is still named
        // Rows of the table itself naming the key in this field (sub-categories their parent), and what is
        // shown then; none when empty.
        QString parentField = {};
        QString parentRefusal = {};
    };

    explicit MasterDataForm(const Naming& naming, QWidget* parent = nullptr);

    void AddClick() override;
    void DeleteClick() override;
    void OverClick() override;
    void ExcelClick();

protected:
    // 完成 checks the rows with it before writing; false keeps the edit state (the screen has said why).
    virtual bool validate() { return true; }

private:
    // Every pending change in one transaction, after the check of every pending deletion inside it. Named or
    // Unchecked: a deletion was refused or could not be checked (the message is shown); Failed: the write
    // failed.
    GuardedDeletion::Outcome writeChecked();
    // The refusal for the namer that holds the row.
    QString refusal() const;

    Naming m_naming;
    GuardedDeletion m_deletion;
};
