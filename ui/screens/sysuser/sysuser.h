#pragma once

#include "ui/classlib/operationform.h"

class add;
class delete_;
class edit;
class exit_;
class xpgrid;

// 操作员管理: the operators (the shared cursor SysUser, re-read when the list opens), added and changed
// through the operator editor and deleted here while no document names them, together with their permissions.
class sysuser : public operationform
{
    Q_OBJECT
public:
    explicit sysuser(QWidget* parent = nullptr);

    xpgrid* const Xpgrid1;
    add* const Add1;
    edit* const Edit1;
    delete_* const Delete1;
    exit_* const Exit1;

    // 添加: the editor in add mode, then the grid refreshed.
    void Add1Click();
    // 修改, a double-click and Enter on a row: the editor on the current operator, then the grid refreshed.
    void Edit1Click();
    // 删除: refused while a document names the operator; otherwise, once confirmed, the operator and its
    // permissions gone in one transaction.
    void Delete1Click();

protected:
    bool Init() override;

private:
    int currentUserId() const;
    void refresh();
};
