#pragma once

#include <QDialog>

class PasswordBox;
class xptextbox;

// The login window of the start-up: the administrator ("admin" in any letter case) or an operator gives
// name and password. A successful login sets the application state's UserId and UserName and accepts the
// window; every other way of closing it (放弃, Esc, the close box) rejects it and leaves them unchanged.
// There is no limit on attempts.
class login : public QDialog
{
    Q_OBJECT
public:
    explicit login(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Over1Click();
    // The identity whose stored password `password` verifies, set in the application state; false when none.
    bool logInAs(const QString& name, const QString& password);
    bool logInOperator(const QString& name, const QString& password);

    xptextbox* m_name;
    PasswordBox* m_password;
};

// Shows the login window modally, centred on the screen (the main window is still hidden at start-up);
// true when someone logged in.
bool runLogin();
