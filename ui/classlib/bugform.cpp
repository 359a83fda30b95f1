/*
 * Shows a fatal error in a modal form that stays on top and leads to the end of the program.
 * Building the form already has lasting effects: it switches ProgramEnd to immediate, takes the
 * close button from the main window and appends the report to the log. The exit button then calls
 * ProgramEnd::abandon().
 */
#include "ui/classlib/bugform.h"

#include "ui/classlib/MainWindow.h"

#include "core/data/ProgramEnd.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

bugform::bugform(const ErrorReport& report, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("bugreport"));
    setWindowTitle(QStringLiteral("发生错误"));
    setWindowModality(Qt::ApplicationModal);

    // From now on the program can only end.
    ProgramEnd::setImmediate();
    // The main window's own close button goes too, so that the user is led to the exit button of
    // this form.
    disableMainWindowClose();

    auto* intro = new QLabel(QStringLiteral("很抱歉，系统运行出现错误, 错误信息如下："), this);
    intro->setObjectName(QStringLiteral("lblTitle"));

    // Built once, so that the box and the log hold the same text.
    const QString text = report.text();
    edtError = new QPlainTextEdit(this);
    edtError->setObjectName(QStringLiteral("edtError"));
    edtError->setAccessibleName(QStringLiteral("错误信息"));
    edtError->setReadOnly(true);
    edtError->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edtError->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Works on a copy: the line ends are simplified for display only, and the log below still gets
    // the text with its own.
    edtError->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Room for the line of "=" and for the report with a wrapped line or two, without scrolling (Chinese
    // lines are taller than those of the fixed font).
    edtError->setMinimumSize(edtError->fontMetrics().horizontalAdvance(QString(90, QLatin1Char('='))),
                             edtError->fontMetrics().lineSpacing() * 22);

    // Written while the form is being built, so the report is in the log even if the user never
    // presses the exit button.
    m_logWritten = ErrorReport::appendToLog(report.currentDir, text);
    lblLogFailed = new QLabel(QStringLiteral("未能写入 Error.log 文件，请复制上面的错误信息。"), this);
    lblLogFailed->setObjectName(QStringLiteral("lblLogFailed"));
    lblLogFailed->setWordWrap(true);
    lblLogFailed->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Shown only after a failed write; the text in the box above can be selected, so the user can
    // still copy it.
    lblLogFailed->setVisible(!m_logWritten);

    auto* cause = new QLabel(
        QStringLiteral("出错可能是由于数据错误、程序设计缺陷或用户误操作造成，请及时联络当地代理商或"
                       "我公司客服部以获取技术支持。"),
        this);
    cause->setObjectName(QStringLiteral("lblCause"));
    cause->setWordWrap(true);

    auto* contact = new QFrame(this);
    contact->setObjectName(QStringLiteral("contact"));
    contact->setFrameShape(QFrame::StyledPanel);
    auto* contactText =
        new QLabel(QStringLiteral("技术支持：本单位系统管理员\n"
                                  "需要提供：程序文件夹中的 Error.log 文件，以及出错前所做的操作"),
                   contact);
    contactText->setObjectName(QStringLiteral("lblContact"));
    contactText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* contactLayout = new QVBoxLayout(contact);
    contactLayout->addWidget(contactText);

    cmdExit = new QPushButton(QStringLiteral("退出系统"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Enter presses this button.
    cmdExit->setDefault(true);
    connect(cmdExit, &QPushButton::clicked, this, &bugform::cmdExitClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(edtError, 1);
    layout->addWidget(lblLogFailed);
    layout->addWidget(cause);
    layout->addWidget(contact);
    layout->addLayout(buttons);
    // The wrapped labels need their height for the final width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Otherwise the focus would start in the error text, the first control in the tab order that
    // takes it.
    cmdExit->setFocus();
}

void bugform::showReport(const ErrorReport& report)
{
    bugform form(report);
    // Runs its own event loop, so the caller waits here while the form is open.
    form.exec();
}

void bugform::closeEvent(QCloseEvent* event)
{
    // Refuses a close request from the window system, such as a key combination, which can arrive
    // even without a close button.
    event->ignore();
}

void bugform::showEvent(QShowEvent* event)
{
    // Centring is done here and not in the constructor, because the final size is known only when
    // the form is shown.
    QDialog::showEvent(event);
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where) {
        QRect frame = frameGeometry();
        // The available area leaves out taskbars and the like.
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

void bugform::cmdExitClick()
{
    // Ends the program with the exit value for fatal errors.
    ProgramEnd::abandon(ProgramEnd::FatalErrorExit);
}

void bugform::disableMainWindowClose()
{
    QWidget* main = mainWindow();
    // An error can strike before the main window exists or after it is gone.
    if (!main)
        return;
    // Changing a visible window's flags hides it: show it again as it was.
    const Qt::WindowStates state = main->windowState();
    const bool visible = main->isVisible();
    // CustomizeWindowHint makes the single title bar hints count, so title, system menu and size
    // buttons must be named to be kept while the close button is masked out.
    main->setWindowFlags((main->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint) &
                         ~Qt::WindowCloseButtonHint);
    // Restored before show(), so a maximized window comes back maximized; one that was hidden
    // stays hidden.
    main->setWindowState(state);
    if (visible)
        main->show();
}
