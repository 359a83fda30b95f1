/*
 * Edits one operator together with the modules it may open. Init copies the shared Model cursor
 * into the private list m_modules and, for an existing operator, ticks the stored permissions and
 * fills in name and remark. The grid changes only that private list, so leaving the window without
 * 完成 stores nothing. Over1Click runs checked, gathers the boxes and ticks into an OperatorAccount,
 * has its name examined and saves it. An m_userId of 0 means adding throughout.
 */
#include "ui/screens/sysuseredit/sysuseredit.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/EditedRow.h"
#include "core/data/OperatorAccount.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/WithoutBlanks.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/login/PasswordBox.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Names the key field and the table by which Init reads the stored operator.
const EditedRow OperatorRow(QStringLiteral("UserId"), QStringLiteral("SysUser"));

// The order counts: Init loads its rows by position as name, tick and id, so a field moved here
// must be moved there too.
FieldList moduleFields()
{
    return {{QStringLiteral("ModelName"), FieldType::Text, 0},
            {QStringLiteral("Permit"), FieldType::Integer, 0},
            {QStringLiteral("ModelId"), FieldType::Integer, 0}};
}

} // namespace

sysuseredit::sysuseredit(int userId, QWidget* parent)
    : operationform(parent), UserName(new xptextbox(Xpshape1)), UserMemo(new xptextbox(Xpshape1)),
      UserPwd1(new PasswordBox(Xpshape1)), UserPwd2(new PasswordBox(Xpshape1)),
      ChangePwd(new xpcheckbox(QStringLiteral("修改密码"), Xpshape1)), Xpgrid1(new xpgrid(Xpshape1)),
      Over1(new over(Xpshape1)), Cancel1(new cancel(Xpshape1)), m_userId(userId),
      m_modules(new MemoryCursor(moduleFields(), this))
{
    setObjectName(QStringLiteral("sysuseredit"));
    setWindowTitle(QStringLiteral("操作员"));
    Title->setText(QStringLiteral("操作员"));

    struct Box
    {
        const char16_t* label;
        QWidget* box;
        const char* name;
    };
    const Box boxes[] = {{u"操 作 员：", UserName, "UserName"},
                         {u"备　　注：", UserMemo, "UserMemo"},
                         {u"密　　码：", UserPwd1, "UserPwd1"},
                         {u"确认密码：", UserPwd2, "UserPwd2"}};
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    // 修改密码 stands above the password boxes it enables, so that the keyboard reaches it first.
    ChangePwd->setObjectName(QStringLiteral("ChangePwd"));
    form->addWidget(ChangePwd, 2, 1);
    int row = 0, number = 1;
    for (const Box& b : boxes) {
        // Grid row 2 already holds 修改密码 and is passed over. The four boxes therefore stand in rows
        // 0, 1, 3 and 4, while their labels are numbered Label1 to Label4 without a gap.
        if (row == 2)
            ++row;
        auto* label = new xplabel(QString::fromUtf16(b.label), Xpshape1);
        label->setObjectName(QStringLiteral("Label%1").arg(number++));
        label->setBuddy(b.box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b.box->setObjectName(QString::fromLatin1(b.name));
        b.box->setMinimumWidth(180);
        form->addWidget(label, row, 0);
        form->addWidget(b.box, row, 1);
        ++row;
    }
    form->setColumnStretch(1, 1);
    // A name that does not fit its field is refused while it is typed rather than cut when it is saved.
    UserName->fitField(QStringLiteral("UserName"));
    UserMemo->fitField(QStringLiteral("UserMemo"));
    for (PasswordBox* box : {UserPwd1, UserPwd2})
        box->setMaxLength(50);

    Xpgrid1->setObjectName(QStringLiteral("Xpgrid1"));
    Xpgrid1->setAccessibleName(QStringLiteral("权限"));
    Xpgrid1->addColumn(QStringLiteral("功能模块"), QStringLiteral("ModelName"), 320);
    xpgrid::Column permit;
    permit.Caption = QStringLiteral("权限");
    permit.ControlSource = QStringLiteral("Permit");
    permit.Width = 80;
    permit.CheckBox = true;
    Xpgrid1->addColumn(permit);
    // Without sorting the modules stay in the order in which Init took them from the Model cursor.
    Xpgrid1->setautosort(false);
    Xpgrid1->setAllowCellSelection(true);
    // The arrows move between modules and the space bar ticks; Tab leaves the grid for the buttons.
    Xpgrid1->setTabKeyNavigation(false);
    Xpgrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Xpgrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The grid works on the private list, so a tick changes no stored permission until Over1Click
    // saves.
    Xpgrid1->setRecordSource(m_modules);
    auto* hint =
        new xplabel(QStringLiteral("打勾的模块表明拥有此权限，如果想取消此权限，请去掉前面的勾"), Xpshape1);
    hint->setObjectName(QStringLiteral("Label5"));
    hint->setWordWrap(true);

    Over1->setObjectName(QStringLiteral("Over1"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Over1);
    buttons->addWidget(Cancel1);
    bodyLayout->setSpacing(10);
    bodyLayout->addLayout(form);
    bodyLayout->addWidget(Xpgrid1, 1);
    bodyLayout->addWidget(hint);
    bodyLayout->addLayout(buttons);

    connect(ChangePwd, &QCheckBox::toggled, this, [this](bool on) {
        UserPwd1->setEnabled(on);
        UserPwd2->setEnabled(on);
    });
    connect(Over1, &QPushButton::clicked, this, &sysuseredit::Over1Click);
    setDefaultButton(Over1);
    connect(Cancel1, &QPushButton::clicked, this, &QWidget::close);
    resize(480, 560);
}

bool sysuseredit::Init()
{
    QVector<MemoryCursor::Values> rows;
    const MemoryCursor& model = app().Model;
    const int name = model.fieldIndex(u"ModelName"), id = model.fieldIndex(u"ModelId");
    // Every module starts without a tick; in add mode that is also how the list is shown.
    for (int r = 0; r < model.count(); ++r)
        rows.append({withoutBlanks(model.value(r, name).toString()), 0, model.value(r, id).toInt()});
    m_modules->load(std::move(rows));

    // A new operator has no password to keep, so the check box is hidden and the password boxes
    // stay enabled.
    if (m_userId == 0) {
        ChangePwd->hide();
    } else {
        ChangePwd->setChecked(false);
        // Disabled by hand, because setChecked(false) on a box that is already unticked emits no
        // toggled signal and the connected handler would not run.
        UserPwd1->setEnabled(false);
        UserPwd2->setEnabled(false);
        // Must come before the loop below, which takes the rows of app().Permit as the permissions
        // of this operator.
        if (!OperatorAccount::readPermissions(app(), m_userId)) {
            DataErr();
            return false;
        }
        const ca& permit = *app().Permit;
        for (int r = 0; r < permit.count(); ++r) {
            const int row =
                m_modules->find(QStringLiteral("ModelId"), permit.integer(QStringLiteral("ModelId"), r));
            // A permission whose module is not in the list finds no row and is skipped, so saving
            // later does not carry it on.
            if (row >= 0)
                m_modules->setInteger(QStringLiteral("Permit"), 1, row);
        }
        // Read before the name and remark are shown, so that the boxes start from the row of this
        // operator in the shared cursor.
        if (!OperatorRow.read(app().SysUser.get(), m_userId))
            return false;
        const ca& users = *app().SysUser;
        const int at = users.find(QStringLiteral("UserId"), m_userId);
        UserName->setText(withoutBlanks(users.text(QStringLiteral("UserName"), at)));
        UserMemo->setText(withoutBlanks(users.text(QStringLiteral("UserMemo"), at)));
    }
    // An empty list has no current row, which is written as -1.
    m_modules->setCurrent(m_modules->count() > 0 ? 0 : -1);
    Xpgrid1->Init();
    UserName->setFocus();
    return operationform::Init();
}

bool sysuseredit::checked()
{
    // A name of blanks only counts as missing, since the blanks are taken out before the test.
    const QString name = withoutBlanks(UserName->text());
    if (name.isEmpty()) {
        Msg::error(QStringLiteral("请输入操作员名！"));
        UserName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Compared whether or not the password is taken, so that a mistyped pair is never passed over.
    if (UserPwd1->typed() != UserPwd2->typed()) {
        // Both boxes are emptied because it cannot be told which of the two was mistyped.
        wipePasswords();
        Msg::error(QStringLiteral("两次密码不同，请重新设置密码！"));
        UserPwd1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void sysuseredit::Over1Click()
{
    if (!checked())
        return;
    OperatorAccount account;
    account.userId = m_userId;
    account.name = withoutBlanks(UserName->text());
    account.memo = withoutBlanks(UserMemo->text());
    // Set for a new operator or when 修改密码 is ticked. Otherwise the member is left untouched, which
    // is how the account knows that the password stays; an empty typed password is still a
    // password that was set.
    if (m_userId == 0 || ChangePwd->isChecked())
        account.password = UserPwd1->typed();
    const int permitField = m_modules->fieldIndex(u"Permit"), idField = m_modules->fieldIndex(u"ModelId");
    // Only the ids of ticked modules are collected, so taking a tick away means that the id is
    // missing from the saved list.
    for (int r = 0; r < m_modules->count(); ++r)
        if (m_modules->value(r, permitField).toInt() != 0)
            account.modelIds.append(m_modules->value(r, idField).toInt());

    // Shared by the check before the save and by the save itself. Refusals of the name put the
    // focus back on the name box; a data failure returns early, because another name would not
    // cure it.
    auto refused = [this](OperatorAccount::Outcome outcome) {
        switch (outcome) {
        case OperatorAccount::Outcome::ReservedName:
            Msg::error(QStringLiteral("admin 是系统管理员的登录名，不能作为操作员名！"));
            break;
        case OperatorAccount::Outcome::NameTooLong:
            Msg::error(QStringLiteral("操作员名最多16个字节（8个汉字），请改短！"));
            break;
        case OperatorAccount::Outcome::NameTaken:
            Msg::error(QStringLiteral("已经有同名的操作员，请换一个名称！"));
            break;
        case OperatorAccount::Outcome::Failed:
            DataErr();
            return;
        case OperatorAccount::Outcome::Saved:
            return;
        }
        UserName->setFocus(Qt::OtherFocusReason);
    };
    // Asked before the question about missing permissions, so that the question is not put for a
    // name that is refused anyway.
    if (const std::optional<OperatorAccount::Outcome> outcome = account.nameRefusal(app())) {
        refused(*outcome);
        return;
    }
    if (account.modelIds.isEmpty() && !Msg::ask(QStringLiteral("此操作员没有任何权限，继续吗？")))
        return;
    // The name can still be refused here although it passed the check above, so every outcome
    // other than Saved goes through the same messages and keeps the window open.
    const OperatorAccount::Outcome outcome = account.save(app());
    if (outcome != OperatorAccount::Outcome::Saved) {
        refused(outcome);
        return;
    }
    // Taken over before closing, so that userId() gives the id held by the saved account once the
    // window is gone.
    m_userId = account.userId;
    close();
}

bool sysuseredit::KeyPress(QKeyEvent* event)
{
    // Only a plain Escape closes the window; with a modifier the key is left to others.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    close();
    return true;
}

void sysuseredit::hideEvent(QHideEvent* event)
{
    // Closing hides the window, so saving, cancelling and Escape all pass through here and leave
    // no typed password in the boxes.
    wipePasswords();
    operationform::hideEvent(event);
}

void sysuseredit::wipePasswords()
{
    UserPwd1->setText(QString());
    UserPwd2->setText(QString());
}
