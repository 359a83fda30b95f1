/*
 * Manages the list of operators over the shared cursor app().SysUser, which the grid shows
 * directly. Init fills that cursor and refuses to open the window without it, so the later steps
 * use it untested. Adding and changing go through a modal sysuseredit, deleting goes through
 * OperatorDeletion, and each of them ends in refresh, which fills the cursor again.
 */
#include "ui/screens/sysuser/sysuser.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/GuardedDeletion.h"
#include "core/proc/MessageLayer.h"
#include "ui/classlib/add.h"
#include "ui/classlib/deletable.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/screens/sysuseredit/sysuseredit.h"

#include <QHBoxLayout>

namespace {

// An operator may go while no document names it; its permissions go with it.
const GuardedDeletion OperatorDeletion(QStringLiteral("Trans"), QStringLiteral("UserId"));
// Handed to removeRow, so that the rows of this table belonging to the operator go together with
// the operator.
const QStringList OwnedByOperator = {QStringLiteral("Permit")};

// Used for both checks in Delete1Click, the one before the question and the one on the result of
// the removal.
const QString InUse = QStringLiteral("此操作员已经进行业务处理，无法被删除！");

} // namespace

sysuser::sysuser(QWidget* parent)
    : operationform(parent), Xpgrid1(new xpgrid(Xpshape1)), Add1(new add(Xpshape1)),
      Edit1(new edit(Xpshape1)), Delete1(new delete_(Xpshape1)), Exit1(new exit_(Xpshape1))
{
    setObjectName(QStringLiteral("sysuser"));
    setWindowTitle(QStringLiteral("操作员管理"));
    Title->setText(QStringLiteral("操作员管理"));

    Xpgrid1->setObjectName(QStringLiteral("Xpgrid1"));
    Xpgrid1->setAccessibleName(QStringLiteral("操作员"));
    Xpgrid1->addColumn(QStringLiteral("操作员"), QStringLiteral("SysUser.UserName"), 140);
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("SysUser.UserMemo"), 260);
    Xpgrid1->setRecordSource(app().SysUser.get());
    Add1->setObjectName(QStringLiteral("Add1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    auto* note1 = new xplabel(QStringLiteral("如果修改操作员的权限，请点击修改按钮"), Xpshape1);
    note1->setObjectName(QStringLiteral("Label1"));
    auto* note2 = new xplabel(
        QStringLiteral("删除操作员，相关权限也被删除。已经进行业务操作的操作员，不能被删除"), Xpshape1);
    note2->setObjectName(QStringLiteral("Label2"));
    note2->setWordWrap(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {static_cast<QPushButton*>(Add1), static_cast<QPushButton*>(Edit1),
                           static_cast<QPushButton*>(Delete1)})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Exit1);
    auto* row = new QHBoxLayout;
    row->addWidget(Xpgrid1, 1);
    row->addLayout(buttons);
    bodyLayout->addLayout(row, 1);
    bodyLayout->addWidget(note1);
    bodyLayout->addWidget(note2);

    connect(Add1, &QPushButton::clicked, this, &sysuser::Add1Click);
    connect(Edit1, &QPushButton::clicked, this, &sysuser::Edit1Click);
    connect(Delete1, &QPushButton::clicked, this, &sysuser::Delete1Click);
    // An activated index can lie beyond the records of the cursor; such a row names no operator
    // and is ignored.
    connect(Xpgrid1, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (app().SysUser && index.row() < app().SysUser->count())
            Edit1Click();
    });
    resize(560, 400);
}

bool sysuser::Init()
{
    if (!app().SysUser || !app().SysUser->fill()) {
        DataErr();
        return false;
    }
    Xpgrid1->Init();
    return operationform::Init();
}

int sysuser::currentUserId() const
{
    const ca* users = app().SysUser.get();
    // 0 stands for no cursor or no current row. The callers must stop on it, since sysuseredit
    // takes the id 0 as the order to add an operator.
    return users && users->current() >= 0 ? users->integer(QStringLiteral("UserId")) : 0;
}

void sysuser::refresh()
{
    if (!app().SysUser->fill())
        DataErr();
    Xpgrid1->setFocus();
}

void sysuser::Add1Click()
{
    {
        // The inner block destroys the editor before refresh fills the shared cursor again.
        sysuseredit editor(0, this);
        editor.exec();
    }
    // Runs however the editor was left, as its result is not looked at.
    refresh();
}

void sysuser::Edit1Click()
{
    const int id = currentUserId();
    if (id == 0)
        return;
    {
        sysuseredit editor(id, this);
        editor.exec();
    }
    refresh();
}

void sysuser::Delete1Click()
{
    const int id = currentUserId();
    if (id == 0)
        return;
    // Tested before the question, so that nobody confirms a deletion that is then refused.
    if (!deletable(OperatorDeletion.use(id, app().ODBCConn.get()), InUse, QString()))
        return;
    if (!Msg::confirm(QStringLiteral("你确定要删除此操作员吗？")))
        return;
    // The outcome is tested again, because a document may have come to name the operator while the
    // question stood open. A refusal leaves the list as it is; a failure shows the data error and
    // still refreshes, as success does.
    const GuardedDeletion::Outcome outcome =
        OperatorDeletion.removeRow(app().SysUser.get(), app().Events, id, OwnedByOperator);
    if (outcome == GuardedDeletion::Outcome::Failed)
        DataErr();
    else if (!deletable(outcome, InUse, QString()))
        return;
    refresh();
}
