#pragma once

#include "core/proc/WithoutBlanks.h"

#include "ui/classlib/xptextbox.h"

// A masked text box that shows "*" for every typed character.
//
// Its text is the password as typed; typed() gives it without surrounding blanks, as it is stored and
// verified. Emptying it after use goes through setText(QString()), which also drops the undo history, where
// clear() would keep the typed text there.
class PasswordBox : public xptextbox
{
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent = nullptr);

    QString typed() const { return withoutBlanks(text()); }
};
