/*
 * Asks for a name and password and checks them against either the administrator's stored setting
 * or the operator table. Over1Click takes the input and empties the password box, logInAs chooses
 * the kind of account, and logInOperator goes through the operators. Success writes UserId and
 * UserName to the application state before the window is accepted, so runLogin's caller can rely
 * on them once it returns true. A failure leaves the window open for another attempt.
 */
#include "ui/screens/login/login.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"
#include "core/data/OperatorAccount.h"
#include "core/proc/Gbk.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/PasswordHash.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/login/PasswordBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>

namespace {

// Serves both as the name to compare with, which has to be lower case, and as the settings key of
// the administrator's password.
const QString Administrator = QStringLiteral("admin");

// A password check takes a noticeable fraction of a second, more when several operators share a name.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would restore once more than was set and remove
    // a cursor belonging to someone else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

login::login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowIcon(QIcon(app().resource(QStringLiteral("images/logo.ico"))));

    m_name = new xptextbox(this);
    m_name->setObjectName(QStringLiteral("UserName"));
    m_name->setAccessibleName(QStringLiteral("操作员"));
    m_password = new PasswordBox(this);
    m_password->setObjectName(QStringLiteral("UserPwd"));
    m_password->setAccessibleName(QStringLiteral("密　码"));
    for (QLineEdit* box : {static_cast<QLineEdit*>(m_name), static_cast<QLineEdit*>(m_password)})
        box->setMinimumWidth(200);

    auto* nameLabel = new xplabel(QStringLiteral("操作员："), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setBuddy(m_name);
    auto* passwordLabel = new xplabel(QStringLiteral("密　码："), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    passwordLabel->setBuddy(m_password);

    auto* ok = new over(this);
    ok->setObjectName(QStringLiteral("Over1"));
    ok->setCaption(QStringLiteral("登录"), QLatin1Char('O'));
    // Enter in either text box therefore acts as a click on this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &login::Over1Click);
    auto* quit = new cancel(this);
    quit->setObjectName(QStringLiteral("Cancel1"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {static_cast<QPushButton*>(ok), static_cast<QPushButton*>(quit)})
        b->setMinimumWidth(88);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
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
    // The layout sets the window's size from its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_name, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, quit);
    m_name->setFocus();
}

// Accepting and rejecting both end here, so the password box is emptied however the dialog
// finishes.
void login::done(int result)
{
    m_password->setText(QString());
    QDialog::done(result);
}

void login::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped, so it appears in place at once.
    if (!event->spontaneous())
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centred in the area left free by task bars: a 400 by 200 frame in a 1920 by 1040
            // area at the origin goes to (760, 420). Spontaneous show events, such as a restore
            // from minimised, skip this and leave the window where the user put it.
            QRect frame(QPoint(), frameGeometry().size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    QDialog::showEvent(event);
}

void login::Over1Click()
{
    // A name made up only of blanks counts as empty and is turned away before any password work.
    const QString name = withoutBlanks(m_name->text());
    if (name.isEmpty()) {
        Msg::error(QStringLiteral("请输入操作员！"), QStringLiteral("提示"));
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The text is taken out before the box is emptied, so the box is already blank during the
    // check and ready for retyping after a failure.
    const QString password = m_password->text();
    m_password->setText(QString());
    // An unknown name and a wrong password give the same message, so the answer does not tell them
    // apart.
    if (!logInAs(name, password)) {
        Msg::error(QStringLiteral("密码错误！"), QStringLiteral("提示"));
        m_password->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

bool login::logInAs(const QString& name, const QString& password)
{
    // Covers the operator check as well, and ends on every return path through its destructor.
    const WaitCursor wait;
    // In any letter case this name goes to the administrator's branch and never on to the operator
    // table, so an operator called admin could not log in under it.
    if (name.toLower() == Administrator) {
        bool upgrade = false;
        if (!verifyPassword(ReadValue(Administrator, QString()), password, &upgrade))
            return false;
        // A failed rewrite keeps the older form, which still verifies next time.
        if (upgrade)
            WriteValue(Administrator, adminPasswordText(password));
        // The id 0 marks the administrator in the application state; operators get the UserId of
        // their row.
        app().UserId = 0;
        app().UserName = QStringLiteral("admin(系统管理员)");
        return true;
    }
    return logInOperator(name, password);
}

// Names need not be unique: a wrong password moves on to the next row of the same name, and the
// first row that verifies decides the identity. With two operators of one name, ids 3 and 8, the
// password of the second logs in as 8. Without a user table the loop is skipped and the login
// fails.
bool login::logInOperator(const QString& name, const QString& password)
{
    ca* users = app().SysUser.get();
    bool named = false;
    for (int row = 0; users && row < users->count(); ++row) {
        if (Gbk::compare(users->text(QStringLiteral("UserName"), row), name, true) != 0)
            continue;
        named = true;
        bool upgrade = false;
        if (!verifyPassword(users->text(QStringLiteral("UserPwd"), row), password, &upgrade))
            continue;
        const int id = users->integer(QStringLiteral("UserId"), row);
        if (upgrade) {
            // Checked, so that a password changed meanwhile by another instance is not overwritten; a failure
            // keeps the older form, which still verifies next time.
            OperatorAccount::storePassword(app(), id, password, OperatorAccount::StoredRow::AsRead);
        }
        app().UserId = id;
        // The name as it was typed is kept, not the spelling in the table.
        app().UserName = name;
        return true;
    }
    // The same work as a password check, so that the time taken does not tell which names exist.
    if (!named)
        hashPassword(password);
    return false;
}

bool runLogin()
{
    login window;
    return window.exec() == QDialog::Accepted;
}
