/*
 * Asks whether the program should end and makes the automatic backup on the way out. leave() is
 * the way in: it either skips the question or runs the dialog, and on both paths a decision to
 * leave calls autobackup(). That writes an archive named after the current time through a
 * replaceable writer and, once it is written, has the older ones pruned. A backup that fails is
 * not reported back to leave(), so it does not keep the program open.
 */
#include "ui/screens/shutdown/shutdown.h"

#include "core/data/AppState.h"
#include "core/data/ArchivePruning.h"
#include "core/data/BackupEngine.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "ui/classlib/xpcommand.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Without a connection this answers false, which autobackup() takes as a backup not written, so
// nothing is pruned.
bool backupEngine(const QString& target)
{
    return app().ODBCConn && BackupEngine::backupdata(*app().ODBCConn, target);
}

shutdown::BackupWriter writer = backupEngine;
}

shutdown::shutdown(QWidget* parent) : xpform(parent)
{
    setObjectName(QStringLiteral("shutdown"));
    setWindowTitle(QStringLiteral("退出"));
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(app().resource(QStringLiteral("images/shutdown.bmp"))));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* question = new QLabel(QStringLiteral("你确定要退出本软件吗？"), this);
    question->setObjectName(QStringLiteral("Label1"));
    QFont bold = question->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    question->setFont(bold);
    auto* advice = new QLabel(
        QStringLiteral("建议退出前进行备份，如果你已经设置了退出时自动备份，直接点击“是”即可。"), this);
    advice->setObjectName(QStringLiteral("Label2"));
    advice->setWordWrap(true);

    m_yes = new xpcommand(this);
    m_yes->setObjectName(QStringLiteral("Command1"));
    m_yes->setCaption(QStringLiteral("是"), QLatin1Char('Y'));
    m_no = new xpcommand(this);
    m_no->setObjectName(QStringLiteral("Command2"));
    m_no->setCaption(QStringLiteral("否"), QLatin1Char('N'));
    for (xpcommand* b : {m_yes, m_no})
        b->setMinimumWidth(88);
    connect(m_yes, &QPushButton::clicked, this, &shutdown::yesClick);
    // 否 only closes the dialog: m_confirmed keeps its initial false, and leave() answers that the
    // program stays.
    connect(m_no, &QPushButton::clicked, this, &QWidget::close);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(question);
    texts->addWidget(advice);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 20, 22, 16);
    layout->setSpacing(18);
    layout->addLayout(top);
    layout->addLayout(buttons);
    advice->setMinimumWidth(320);
    // The width is fixed at 470 and the height follows from the layout; the minimum is then taken
    // from that result, so it has to be set after the resize.
    resize(470, sizeHint().height());
    setMinimumSize(size());
    m_yes->setFocus();
}

void shutdown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The default button, unless the operator has moved to the other one.
        (focusWidget() == m_no ? m_no : m_yes)->click();
        return;
    case Qt::Key_Escape:
        m_no->click();
        return;
    default:
        xpform::keyPressEvent(event);
    }
}

void shutdown::yesClick()
{
    // Set before close(), because leave() reads it as soon as exec() returns.
    m_confirmed = true;
    autobackup();
    close();
}

bool shutdown::leave()
{
    if (app().ShutDownType.startsWith(QStringLiteral("否"))) {
        autobackup();
        return true;
    }
    // yesClick() has already made the backup by the time the dialog returns, so it is not made
    // again here.
    shutdown dialog;
    return dialog.exec() && dialog.confirmed();
}

void shutdown::setBackupWriter(BackupWriter w)
{
    // An empty std::function tests false and puts the engine back, so writer stays callable.
    writer = w ? std::move(w) : backupEngine;
}

QString shutdown::backupFile(const QDateTime& when)
{
    // For 5 March 2024, 14:07:09 the name is 20240305140709.zip. The form must keep matching the
    // pattern in prune(), or the backups would no longer be recognised as automatic ones. With
    // every part at fixed width, sorting by name is sorting by time.
    return QDir(app().backupFolder())
        .filePath(when.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".zip"));
}

void shutdown::autobackup()
{
    // A server's data are backed up on the server.
    if (!app().AutoBackup || !writer || (app().ODBCConn && app().ODBCConn->isServer()))
        return;
    ShowWait(QStringLiteral("正在备份数据……"));
    if (!QFileInfo(app().backupFolder()).isDir()) {
        Msg::error(QStringLiteral("默认备份路径不存在"));
        return;
    }
    // The clock is read once, so that the path written and the path prune() is told to keep are
    // the same.
    const QString target = backupFile(Clock::now());
    // Old backups give way only to a backup that was written: a failed one leaves them all.
    if (writer(target))
        prune(app().backupFolder(), target);
}

void shutdown::prune(const QString& folder, const QString& keep)
{
    // Only the automatic backups: manual backups and other archives kept in the folder are never deleted.
    static const QRegularExpression name(QStringLiteral("^\\d{14}\\.zip$"),
                                         QRegularExpression::CaseInsensitiveOption);
    ArchivePruning::prune(folder, name, app().BackupTimes, keep);
}
