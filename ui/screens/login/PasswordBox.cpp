#include "ui/screens/login/PasswordBox.h"

PasswordBox::PasswordBox(QWidget* parent) : xptextbox(parent)
{
    setEchoMode(QLineEdit::Password);
    // The style's own mask character is a dot on most platforms.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

