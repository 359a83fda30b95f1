#pragma once

#include "ui/classlib/xpform.h"

class PasswordBox;

// The 密码修改 window: the logged-in administrator or operator sets a new password, typed twice; the old
// one is not asked. Modal (exec); its caption is a module name, so an operator needs that permission.
class sysuserchangepwd : public xpform
{
    Q_OBJECT
public:
    explicit sysuserchangepwd(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Over1Click();
    // Each stores the new password; false, with the data error shown, when it could not be stored.
    bool saveAdministrator(const QString& password);
    bool saveOperator(const QString& password);
    void wipe();

    PasswordBox* m_pwd1;
    PasswordBox* m_pwd2;
};
