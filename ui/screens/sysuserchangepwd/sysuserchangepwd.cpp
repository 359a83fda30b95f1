/*
 * Lets whoever is logged in set a new password by typing it twice. Over1Click compares the two
 * boxes and then branches on app().UserId: 0 is the administrator, whose password text goes to the
 * settings, and any other id is an operator, stored through OperatorAccount. The window closes
 * only when the storing succeeded. Closing hides it, and hideEvent empties both boxes.
 */
#include "ui/screens/sysuserchangepwd/sysuserchangepwd.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/OperatorAccount.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/PasswordHash.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/login/PasswordBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {

// The key under which the password text of the administrator is written to the settings.
const QString Administrator = QStringLiteral("admin");

} // namespace

sysuserchangepwd::sysuserchangepwd(QWidget* parent) : xpform(parent)
{
    setObjectName(QStringLiteral("sysuserchangepwd"));
    setWindowTitle(QStringLiteral("密码修改"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    m_pwd1 = new PasswordBox(this);
    m_pwd1->setObjectName(QStringLiteral("pwd1"));
    m_pwd2 = new PasswordBox(this);
    m_pwd2->setObjectName(QStringLiteral("pwd2"));
    for (PasswordBox* box : {m_pwd1, m_pwd2})
        box->setMinimumWidth(200);
    auto* label1 = new xplabel(QStringLiteral("请输入您的新密码："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(m_pwd1);
    auto* label2 = new xplabel(QStringLiteral("再次确认："), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(m_pwd2);

    auto* ok = new over(this);
    ok->setObjectName(QStringLiteral("Over1"));
    ok->setCaption(QStringLiteral("确认"), QLatin1Char('O'));
    connect(ok, &QPushButton::clicked, this, &sysuserchangepwd::Over1Click);
    auto* quit = new cancel(this);
    quit->setObjectName(QStringLiteral("Cancel1"));
    quit->setCaption(QStringLiteral("取消"), QLatin1Char('C'));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* b : {static_cast<QPushButton*>(ok), static_cast<QPushButton*>(quit)})
        b->setMinimumWidth(88);

    // Enter in the first box only moves on to the second; Enter there confirms as the button does.
    connect(m_pwd1, &QLineEdit::returnPressed, this, [this] { m_pwd2->setFocus(Qt::TabFocusReason); });
    connect(m_pwd2, &QLineEdit::returnPressed, this, &sysuserchangepwd::Over1Click);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(m_pwd1, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(m_pwd2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addSpacing(8);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pwd1->setFocus();
}

void sysuserchangepwd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}

void sysuserchangepwd::hideEvent(QHideEvent* event)
{
    // Done on hiding rather than in the button handlers, so that 确认, 取消, Escape and the title bar
    // all leave empty boxes behind.
    wipe();
    xpform::hideEvent(event);
}

void sysuserchangepwd::wipe()
{
    m_pwd1->setText(QString());
    m_pwd2->setText(QString());
}

void sysuserchangepwd::Over1Click()
{
    const QString password = m_pwd1->typed();
    // Compared exactly as typed, without trimming. Two empty boxes are equal and pass, which is
    // how the administrator's password can be taken away.
    if (password != m_pwd2->typed()) {
        wipe();
        Msg::error(QStringLiteral("两次密码不同，请重新输入！"));
        m_pwd1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // On false the window stays open with the typed text still in the boxes, so the same password
    // can be tried again.
    if (app().UserId == 0 ? saveAdministrator(password) : saveOperator(password))
        close();
}

bool sysuserchangepwd::saveAdministrator(const QString& password)
{
    const QString stored = adminPasswordText(password);
    if (!WriteValue(Administrator, stored)) {
        DataErr();
        return false;
    }
    // The message follows the stored text and not the typed one: an empty stored text is what
    // stands for no password.
    if (stored.isEmpty())
        Msg::info(QStringLiteral("系统管理员 admin 的密码被取消，软件以后将不出现登录窗口！") +
                  QStringLiteral("\n\n") + QStringLiteral("警告：没有登录限制，任何人都可以打开本软件！"));
    else
        Msg::info(
            QStringLiteral("系统管理员 admin 的密码修改成功！以后每次进入软件需要输入密码。") +
            QStringLiteral("\n\n") +
            QStringLiteral(
                "注意：如果要使用admin登录，请在“操作员”中输入“admin”，“密码”中输入你刚才设定的密码。"));
    return true;
}

bool sysuserchangepwd::saveOperator(const QString& password)
{
    // The row is named by the id of the logged-in operator, and the permissions are not part of
    // this call.
    if (OperatorAccount::storePassword(app(), app().UserId, password, OperatorAccount::StoredRow::ReadFirst))
        return true;
    DataErr();
    return false;
}
