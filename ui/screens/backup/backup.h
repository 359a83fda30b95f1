#pragma once

#include "ui/classlib/xpform.h"

class xpoptiongroup;
class xplabel;
class xptextbox;

// The 数据备份与恢复 window: writes the whole database to a zip archive, or replaces it with one taken
// earlier, which ends the program. The work is the backup engine's; the window collects the choice and the
// file name and checks them.
class backup : public xpform
{
    Q_OBJECT
public:
    explicit backup(QWidget* parent = nullptr);
    static void openScreen(const QStringList& arguments);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void typeChanged(int value);
    void Select1Click();
    void Over1Click();
    void backUp(const QString& file);
    void restore(const QString& file);

    xpoptiongroup* m_type;
    xplabel* m_tip;
    xptextbox* m_fileName;
};
