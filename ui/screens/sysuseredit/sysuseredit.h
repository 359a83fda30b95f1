#pragma once

#include "ui/classlib/operationform.h"

class MemoryCursor;
class PasswordBox;
class cancel;
class over;
class xpcheckbox;
class xpgrid;
class xptextbox;

// 操作员: the modal editor of one operator, its name, remark, password and the modules it may open (every
// module of the Model table, in its order, with a check box). Opened with an operator id to change that
// operator, with 0 to add one. In change mode the password stays as it is unless 修改密码 is ticked.
class sysuseredit : public operationform
{
    Q_OBJECT
public:
    explicit sysuseredit(int userId = 0, QWidget* parent = nullptr);

    xptextbox* const UserName;
    xptextbox* const UserMemo;
    PasswordBox* const UserPwd1;
    PasswordBox* const UserPwd2;
    xpcheckbox* const ChangePwd;
    xpgrid* const Xpgrid1;
    over* const Over1;
    cancel* const Cancel1;

    // The operator being changed; 0 in add mode.
    int userId() const { return m_userId; }
    // The private module list: ModelName, Permit (1 ticked, 0 not), ModelId.
    MemoryCursor* modules() const { return m_modules; }

    // 完成: the checks, then the operator and its permissions in one write; the window closes when it landed.
    void Over1Click();

protected:
    bool Init() override;
    bool KeyPress(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool checked();
    void wipePasswords();

    int m_userId;
    MemoryCursor* m_modules;
};
