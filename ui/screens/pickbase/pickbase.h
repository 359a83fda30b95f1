#pragma once

#include "ui/classlib/xpform.h"

#include <QBoxLayout>

class cancel;
class over;
class xpgrid;
class xplabel;
class xptextbox;

// The frame of the modal pick dialogs "选择": a quick-filter box over a read-only grid, a list of groups
// beside them that the dialog places, and 选择 / 放弃. The grid shows a shared cursor through a view of its
// own, which leaves the cursor's current row alone. The dialog hands back the id of the row picked, 0 when
// nothing was picked:
//
//   selectgoods dialog(this);
//   dialog.exec();
//   if (dialog.result() != 0) ...
//
// For the keyboard: the filter box has the focus at opening, the arrow and page keys in it move through the
// grid, Enter in the box or the grid picks, Escape gives up.
class pickbase : public xpform
{
    Q_OBJECT
public:
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const Xpgrid1;
    over* const Select;
    cancel* const Cancel1;

    int result() const { return m_result; }

    // 选择: the id of the grid's current row, and the dialog closes; nothing while no row is current.
    void SelectClick();

protected:
    // idField: the field of the grid's record source whose value is handed back.
    pickbase(const QString& idField, QWidget* parent);

    // The place of the group list, left of the filter and the grid.
    QHBoxLayout* const sideLayout;

    bool Init() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_idField;
    int m_result = 0;
};
