#pragma once

#include "ui/classlib/xpform.h"

class xpcheckbox;
class xpoptiongroup;

// The 数据清理 window: clears whole groups of tables, or the goods whose stock is zero with their movements,
// after a backup into sysbak; the program ends after a clearing, since the shared cursors no longer hold
// what the database does.
class cleardata : public xpform
{
    Q_OBJECT
public:
    explicit cleardata(QWidget* parent = nullptr);
    static void openScreen(const QStringList& arguments);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Each group needs the ones before it: a ticked box holds the box before it ticked and disabled.
    void follow();
    void Over1Click();

    xpoptiongroup* m_type;
    xpcheckbox* m_check[3];
};
