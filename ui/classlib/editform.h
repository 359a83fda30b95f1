#pragma once

#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/over.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/titleshape.h"
#include "ui/classlib/xpform.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpshape.h"
#include "core/datalib/MemoryCursor.h"

#include <QBoxLayout>

// The list-editing window of the master-data screens: one grid over one cursor adapter (the grid's record
// source, a `ca`), in a browse state (cells read-only, whole rows selected) and an edit state (cells
// editable, changes pending until 完成 writes them or 放弃 reverts them). At most one window per caption is
// open: opening another brings the open one to the front. Closing the window reverts every pending change.
//
// A screen sets the caption, Xplabel1 (title; the caption when left empty) and Xplabel2 (description),
// places its columns and the record source on Xpgrid1 (a grid without columns gets one, "类别名称", over the
// record source's first field; the grid's Init runs in editform's unless the screen ran it earlier), and may
// add controls to listLayout (the grid's column; added controls go under the grid) and buttonLayout (the
// button column). To change what a button does it overrides the button's *Click operation and calls the
// class's one where the common steps belong.
class editform : public xpform
{
    Q_OBJECT
public:
    explicit editform(QWidget* parent = nullptr);

    titleshape* const Titleshape2;
    titleshape* const Titleshape1;
    QLabel* const Image1;
    xplabel* const Xplabel1;
    xplabel* const Xplabel2;
    xpshape* const Xpshape1;
    xpgrid* const Xpgrid1;
    add* const Add;
    edit* const Edit;
    delete_* const Delete;
    over* const Over;
    cancel* const Cancel;
    excel* const Excel;
    ref* const Ref;
    exit_* const Exit;
    QVBoxLayout* const listLayout;
    QVBoxLayout* const buttonLayout;

    MemoryCursor* RecordSource() const;
    bool isEditing() const { return m_editing; }

    // The edit state: cells editable, 修改 disabled, 添加, 完成 and 放弃 enabled, the focus in the grid.
    virtual void setedit();
    // The browse state: cells read-only, 修改 enabled, 添加, 完成 and 放弃 disabled.
    virtual void setnoedit();

    // 添加: a blank row at the end of the record source, current, with the focus in the grid.
    virtual void AddClick();
    // 修改: the edit state (the cursor buffers every change until it is written or reverted).
    virtual void EditClick();
    // 删除: after "确认要删除此记录吗？", the current row is deleted; in the browse state at once in the
    // database ("删除失败！" when that fails), in the edit state with the other pending changes.
    virtual void DeleteClick();
    // 完成: drops the header sort and writes every pending change; the browse state on success, "保存失败!"
    // and the edit state on failure.
    virtual void OverClick();
    // 放弃: reverts every pending change and returns to the browse state.
    virtual void CancelClick();

    // Writes every pending change of the record source in one transaction, overwriting the stored rows
    // without a conflict test.
    bool writeAll();
    // Ends an open cell edit in the grid, keeping what was typed, so that it is neither lost by a button
    // pressed with its access key nor written into a row reverted meanwhile.
    void finishCellEdit();

protected:
    // One window per caption, the browse state, the first row; then the theme and the permission check.
    bool Init() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setState(bool editing);

    bool m_editing = false;
};
