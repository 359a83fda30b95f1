#include "ui/screens/login/PasswordBox.h"

PasswordBox::PasswordBox(QWidget* parent) : xptextbox(parent)
{
    setEchoMode(QLineEdit::Password);
    // The style's own mask character is a dot on most platforms.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QString PasswordBox::withoutBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.sliced(first, last - first);
}
