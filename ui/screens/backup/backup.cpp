/*
 * Lets the user choose between backing up and restoring, name a zip file, and start the work. The
 * option group's value, 1 for backup and otherwise restore, steers the prompt, the file dialog and
 * the action alike. Over1Click is the single way in, from the button or Enter in the file name: it
 * turns away server databases and empty names, then hands over to backUp or restore. These check
 * the file itself before calling the backup engine.
 */
#include "ui/screens/backup/backup.h"

#include "core/data/AppState.h"
#include "core/data/BackupEngine.h"
#include "core/data/ServerBackupNotice.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"
#include "ui/classlib/over.h"
#include "ui/classlib/select_.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/classlib/xptextbox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// Shared by the save and the open dialog, so both offer the same kind of file.
const QString ZipFiles = QStringLiteral("zip 压缩文件 (*.zip)");
}

backup::backup(QWidget* parent) : xpform(parent)
{
    setObjectName(QStringLiteral("backup"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* want = new xplabel(QStringLiteral("你想要："), this);
    want->setObjectName(QStringLiteral("Label1"));
    m_type = new xpoptiongroup(this);
    m_type->setObjectName(QStringLiteral("Type"));
    m_type->setCaptions(QStringLiteral("备份数据"), QStringLiteral("恢复以前的数据"));
    m_type->setOrientation(Qt::Horizontal);
    m_type->setAccessibleName(QStringLiteral("你想要"));
    connect(m_type, &xpoptiongroup::valueChanged, this, &backup::typeChanged);

    m_tip = new xplabel(QStringLiteral("请输入要备份的文件名："), this);
    m_tip->setObjectName(QStringLiteral("Tip"));
    m_fileName = new xptextbox(this);
    m_fileName->setObjectName(QStringLiteral("FileName"));
    m_fileName->setMinimumWidth(320);
    m_tip->setBuddy(m_fileName);
    auto* select = new select_(this);
    select->setObjectName(QStringLiteral("Select1"));
    select->setAccessibleName(QStringLiteral("选择文件"));
    select->setToolTip(QStringLiteral("选择文件"));
    connect(select, &QPushButton::clicked, this, &backup::Select1Click);
    // Enter in the file name does the same as the 执行 button, so the checks belong in Over1Click
    // and not in the button's connection.
    connect(m_fileName, &QLineEdit::returnPressed, this, &backup::Over1Click);

    auto* run = new over(this);
    run->setObjectName(QStringLiteral("Over1"));
    run->setCaption(QStringLiteral("执行"), QLatin1Char('O'));
    run->setMinimumWidth(88);
    connect(run, &QPushButton::clicked, this, &backup::Over1Click);

    auto* remind = new xplabel(QStringLiteral("提醒："), this);
    remind->setObjectName(QStringLiteral("Label3"));
    auto* habit = new xplabel(QStringLiteral("养成良好的备份习惯，能够有效降低意外风险。"), this);
    habit->setObjectName(QStringLiteral("Label4"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(want, 0, 0);
    fields->addWidget(m_type, 0, 1, 1, 2, Qt::AlignLeft);
    fields->addWidget(m_tip, 1, 0, 1, 3);
    fields->addWidget(m_fileName, 2, 0, 1, 2);
    fields->addWidget(select, 2, 2);
    fields->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(remind, 0, Qt::AlignTop);
    bottom->addWidget(habit, 1, Qt::AlignTop);
    bottom->addSpacing(16);
    bottom->addWidget(run);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(18);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    // The window opens at least 480 wide, and the size reached here becomes its minimum: it can
    // grow, with the file name taking up the extra width, but not shrink below its contents.
    resize(sizeHint().expandedTo(QSize(480, 0)));
    setMinimumSize(size());
    m_fileName->setFocus();
}

void backup::openScreen(const QStringList&)
{
    xpform::open<backup>();
}

void backup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}

// The name is cleared on each change of mode, so that a file picked as the target of a backup is
// not carried over as the source of a restore, or the reverse.
void backup::typeChanged(int value)
{
    m_tip->setText(value == 1 ? QStringLiteral("请输入要备份的文件：")
                              : QStringLiteral("请选择要恢复的文件："));
    m_fileName->clear();
}

// Puts a path into the file name box and does nothing else; the file is neither created nor opened
// until Over1Click runs.
void backup::Select1Click()
{
    Msg::FileRequest request;
    request.filter = ZipFiles;
    if (m_type->value() == 1) {
        request.kind = Msg::FileRequest::Kind::Save;
        request.title = QStringLiteral("备份数据");
        request.prompt = QStringLiteral("备份文件名：");
        // Fourteen digits from year down to second, with the hour on the 24-hour clock, so names
        // sort by time and two backups differ unless proposed within the same second.
        const QString name = Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".zip");
        // If the backup folder does not exist, the bare file name is proposed and the dialog is
        // given no folder.
        request.proposedPath =
            QFileInfo(app().backupFolder()).isDir() ? QDir(app().backupFolder()).filePath(name) : name;
    } else {
        request.kind = Msg::FileRequest::Kind::Open;
        request.title = QStringLiteral("恢复以前的数据");
        request.prompt = QStringLiteral("选择文件");
        // For a restore the folder alone is proposed, since the archive has to be picked by the
        // user.
        request.proposedPath = QFileInfo(app().backupFolder()).isDir() ? app().backupFolder() : QString();
    }
    // An empty result means the dialog was cancelled; the name already in the box is then kept.
    const QString chosen = Msg::presenter().file(request);
    if (!chosen.isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(chosen));
}

void backup::Over1Click()
{
    // The program copies a Data.sdb; a server's data are backed up and restored on the server.
    if (app().ODBCConn && app().ODBCConn->isServer()) {
        // This comes before the file checks, so a server user gets the notice whatever the box
        // contains.
        ServerBackupNotice::show(*app().ODBCConn, windowTitle());
        return;
    }
    // The box shows native separators, while the rest works with Qt's forward slashes:
    // "D:\data\a.zip" becomes "D:/data/a.zip" on Windows. A name of blanks counts as empty after
    // trimming.
    const QString file = QDir::fromNativeSeparators(m_fileName->text().trimmed());
    if (file.isEmpty()) {
        Msg::error(QStringLiteral("请选择文件！"));
        return;
    }
    if (m_type->value() == 1)
        backUp(file);
    else
        restore(file);
}

void backup::backUp(const QString& file)
{
    // The folder has to be writable as well as the file, because replacing the file means putting
    // a new one in its place. A name that does not exist yet skips these tests, and trouble in
    // creating it comes back from the engine in why.
    const QFileInfo target(file);
    // An existing file is replaced only by a complete new archive, so it is checked here and not deleted
    // first.
    if (target.exists() &&
        (!target.isFile() || !target.isWritable() || !QFileInfo(target.absolutePath()).isWritable())) {
        Msg::error(QStringLiteral("无法覆盖此文件！"));
        return;
    }
    // Without an open database the engine is not called, and the failure message appears with no
    // reason after it.
    ODBCConn* conn = app().ODBCConn.get();
    QString why;
    if (conn && BackupEngine::backupdata(*conn, file, &why, BackupEngine::Existing::Replace))
        Msg::box(QStringLiteral("备份成功！\n\n备份文件：") + QDir::toNativeSeparators(target.absoluteFilePath()),
                 QStringLiteral("信息"), Msg::Icon::Information);
    else
        Msg::error(QStringLiteral("备份没有成功，数据没有改变。\n") + why);
}

// A folder or a missing file is refused before the engine touches the database. With no open
// database the method ends without a message.
void backup::restore(const QString& file)
{
    if (!QFileInfo(file).isFile()) {
        Msg::error(QStringLiteral("文件不存在！"));
        return;
    }
    if (ODBCConn* conn = app().ODBCConn.get())
        BackupEngine::restoredata(*conn, file);
}
