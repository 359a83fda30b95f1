/*
 * Shows the program's settings for editing and stores them. The constructor builds the boxes, Init
 * fills them from AppState, and Over1Click gathers them into a UserSettings, saves it and closes
 * the form. The backup boxes follow the AutoBackup check box through backupChanged, and on a
 * server they are hidden and a notice stands in their place. The number of backups is entered in a
 * spinner laid over a gap in the check box's caption, which an event filter keeps in position.
 */
#include "ui/screens/setting/setting.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/ServerBackupNotice.h"
#include "core/datalib/ODBCConn.h"
#include "core/data/UserSettings.h"
#include "core/proc/MessageLayer.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QStyleOptionButton>

namespace {

// The count stands in the gap of five ideographic spaces inside the check box's caption.
const QString BackupBefore = QStringLiteral("系统退出时自动备份，保留最近");
// placeBackupTimes takes the width of this text as the width of the spinner, so adding or removing
// a space resizes it.
const QString BackupGap = QStringLiteral("　　　　　");
const QString BackupAfter = QStringLiteral("次备份");

// These four texts are data as well as captions: Over1Click saves the chosen text itself, and Init
// tests the stored ShutDownType against the last one.
const QString ExactMatch = QStringLiteral("精确匹配");
const QString FuzzyMatch = QStringLiteral("模糊匹配");
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

} // namespace

setting::setting(QWidget* parent)
    : xpform(parent), Exact(new xpcombobox(this)), AmountDec(new xpspinner(this)),
      PriceDec(new xpspinner(this)), ShutDownType(new xpcombobox(this)),
      AutoBackup(new xpcheckbox(BackupBefore + BackupGap + BackupAfter, this)),
      BackupTimes(new xpspinner(this)), BackupDir(new xptextbox(this)), Selectdir(new xpcommand(this)),
      Over1(new over(this)), Cancel1(new cancel(this)),
      m_heading(new xplabel(QStringLiteral("设置系统参数，提高使用效率"), this))
{
    setObjectName(QStringLiteral("setting"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_heading->setObjectName(QStringLiteral("Label1"));
    setTitleLook(m_heading);

    Exact->setObjectName(QStringLiteral("Exact"));
    // Init selects by position, so the exact match must stay first here and 是 first in the box
    // below.
    Exact->addItems({ExactMatch, FuzzyMatch});
    ShutDownType->setObjectName(QStringLiteral("ShutDownType"));
    ShutDownType->addItems({Yes, No});
    AmountDec->setObjectName(QStringLiteral("AmountDec"));
    PriceDec->setObjectName(QStringLiteral("PriceDec"));
    for (xpspinner* decimals : {AmountDec, PriceDec})
        decimals->holdTo(0, 4);
    AutoBackup->setObjectName(QStringLiteral("AutoBackup"));
    BackupTimes->setObjectName(QStringLiteral("BackupTimes"));
    BackupTimes->setAccessibleName(QStringLiteral("保留最近备份次数"));
    // The lower bound of 1 means the setting cannot ask for no backups to be kept.
    BackupTimes->holdTo(1, 999);
    BackupTimes->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    BackupDir->setObjectName(QStringLiteral("BackupDir"));
    BackupDir->setMinimumWidth(260);
    Selectdir->setObjectName(QStringLiteral("Selectdir"));
    Selectdir->setCaption(QStringLiteral("…"));
    Selectdir->setAccessibleName(QStringLiteral("选择备份位置"));
    Selectdir->setFixedWidth(32);
    Over1->setObjectName(QStringLiteral("Over1"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));

    struct Row
    {
        const char16_t* label;
        QWidget* box;
    };
    const Row rows[] = {{u"快速查询方式：", Exact},
                        {u"数量小数位数：", AmountDec},
                        {u"价格小数位数：", PriceDec},
                        {u"退出软件确认：", ShutDownType}};
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    int row = 0;
    for (const Row& r : rows) {
        auto* label = new xplabel(QString::fromUtf16(r.label), this);
        // The heading is already Label1, so row 0 becomes Label2 and row 3 Label5; the folder
        // label below continues with Label6.
        label->setObjectName(QStringLiteral("Label%1").arg(row + 2));
        label->setBuddy(r.box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.box->setMinimumWidth(120);
        form->addWidget(label, row, 0);
        form->addWidget(r.box, row, 1, Qt::AlignLeft);
        ++row;
    }
    // The counter goes on from the loop: the check box takes row 4, the folder row 5, the tip row
    // 6 and the server notice, if shown, row 7.
    form->addWidget(AutoBackup, row++, 0, 1, 3);
    auto* dirLabel = new xplabel(QStringLiteral("默认备份位置："), this);
    dirLabel->setObjectName(QStringLiteral("Label6"));
    dirLabel->setBuddy(BackupDir);
    dirLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* dir = new QHBoxLayout;
    dir->setSpacing(4);
    dir->addWidget(BackupDir, 1);
    dir->addWidget(Selectdir);
    form->addWidget(dirLabel, row, 0);
    form->addLayout(dir, row++, 1, 1, 2);
    auto* tip = new xplabel(QStringLiteral("提示："), this);
    tip->setObjectName(QStringLiteral("Label7"));
    tip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* format = new xplabel(QStringLiteral("默认的文件名格式是：年月日时分秒.zip"), this);
    format->setObjectName(QStringLiteral("Label8"));
    form->addWidget(tip, row, 0);
    form->addWidget(format, row++, 1, 1, 2);
    // The third column takes the spare width, so the boxes in the second stay next to their
    // labels.
    form->setColumnStretch(2, 1);
    // A server's data are backed up on the server: no desk's backup folder or backup at exit is offered.
    if (onServer()) {
        // Hidden rather than left out, because Init and Over1Click set and read these boxes on a
        // server too.
        for (QWidget* w : std::initializer_list<QWidget*>{AutoBackup, BackupTimes, dirLabel, BackupDir, Selectdir, tip, format})
            w->hide();
        auto* notice = new xplabel(ServerBackupNotice::text(), this);
        notice->setObjectName(QStringLiteral("ServerBackup"));
        notice->setWordWrap(true);
        form->addWidget(notice, row++, 0, 1, 3);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Over1);
    buttons->addSpacing(8);
    buttons->addWidget(Cancel1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(14);
    layout->addWidget(m_heading);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    AutoBackup->installEventFilter(this);
    // The spinner is in no layout; it is a sibling lying over the check box and must be on top to
    // be seen and clicked.
    BackupTimes->raise();
    connect(AutoBackup, &QCheckBox::toggled, this, &setting::backupChanged);
    connect(Selectdir, &QPushButton::clicked, this, &setting::SelectdirClick);
    connect(Over1, &QPushButton::clicked, this, &setting::Over1Click);
    setDefaultButton(Over1);
    connect(Cancel1, &QPushButton::clicked, this, &QWidget::close);
    resize(520, 380);
}

bool setting::Init()
{
    const AppState& state = app();
    Exact->setCurrentIndex(state.exactMatch() ? 0 : 1);
    AmountDec->setValue(state.AmountDec);
    PriceDec->setValue(state.PriceDec);
    // A stored text that does not begin with 否 shows as 是.
    ShutDownType->setCurrentIndex(state.ShutDownType.startsWith(No) ? 1 : 0);
    AutoBackup->setChecked(state.AutoBackup);
    BackupTimes->setValue(state.BackupTimes);
    BackupDir->setText(state.backupFolder());
    // Called directly because toggled is emitted only on a change: a box that starts unchecked and
    // is set to unchecked sends nothing, and the backup fields would stay enabled.
    backupChanged(state.AutoBackup);
    Exact->setFocus();
    return xpform::Init();
}

void setting::backupChanged(bool on)
{
    // The casts give the braced list one element type, without which the loop does not compile.
    for (QWidget* w : {static_cast<QWidget*>(BackupTimes), static_cast<QWidget*>(BackupDir),
                       static_cast<QWidget*>(Selectdir)})
        w->setEnabled(on);
}

bool setting::eventFilter(QObject* watched, QEvent* event)
{
    // The layout moves and sizes the check box, and the spinner has to follow it. The event is
    // only observed; the base class decides the result, so the check box still receives it.
    if (watched == AutoBackup &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBackupTimes();
    return xpform::eventFilter(watched, event);
}

void setting::placeBackupTimes()
{
    QStyleOptionButton option;
    option.initFrom(AutoBackup);
    option.text = AutoBackup->text();
    // The style tells where the caption begins, past the indicator. If that is at 20 and the text
    // before the gap is 210 wide, the spinner starts at 230.
    const QRect contents =
        AutoBackup->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, AutoBackup);
    const QFontMetrics metrics(AutoBackup->font());
    const int left = contents.left() + metrics.horizontalAdvance(BackupBefore);
    const int width = metrics.horizontalAdvance(BackupGap);
    // The spinner may be up to 6 pixels taller than the check box. With a size hint of 30 and a
    // check box of 20 it gets 26, and its top lies at (20 - 26) / 2 = -3, so it stands out 3 above
    // and 3 below.
    const int height = std::min(BackupTimes->sizeHint().height(), AutoBackup->height() + 6);
    // The spinner's parent is the form, so the position has to be turned from the check box's
    // coordinates into the form's.
    const QPoint at = AutoBackup->mapTo(this, QPoint(left, (AutoBackup->height() - height) / 2));
    BackupTimes->setGeometry(at.x(), at.y(), width, height);
}

void setting::SelectdirClick()
{
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Folder;
    request.title = QStringLiteral("选择备份位置");
    request.prompt = QStringLiteral("选择");
    request.proposedPath = BackupDir->text();
    QString chosen = Msg::presenter().file(request);
    // No folder chosen: the text in the box stays as it was.
    if (chosen.isEmpty())
        return;
    // Converted before the test for the final separator, which looks for the native one. On
    // Windows D:/backup becomes D:\backup\, and a root such as D:/ gets no second separator.
    chosen = QDir::toNativeSeparators(chosen);
    if (!chosen.endsWith(QDir::separator()))
        chosen += QDir::separator();
    BackupDir->setText(chosen);
}

void setting::Over1Click()
{
    // Takes over digits still being typed: Enter can press the default button while a spinner has
    // the focus, before it has interpreted its text.
    for (xpspinner* spinner : {AmountDec, PriceDec, BackupTimes})
        spinner->interpretText();
    // The folder matters only if this desk makes the backups; with the check box off, a missing
    // folder does not prevent saving.
    if (!onServer() && AutoBackup->isChecked() && !QFileInfo(BackupDir->text()).isDir()) {
        Msg::error(QStringLiteral("备份路径不存在！"));
        BackupDir->setFocus(Qt::OtherFocusReason);
        return;
    }
    UserSettings values;
    values.Exact = Exact->currentText();
    values.AmountDec = AmountDec->value();
    values.PriceDec = PriceDec->value();
    values.ShutDownType = ShutDownType->currentText();
    values.AutoBackup = AutoBackup->isChecked();
    values.BackupTimes = BackupTimes->value();
    // On a server the folder box is hidden, so the stored value is passed through unchanged.
    // Elsewhere Init showed backupFolder() rather than the stored BackupDir, hence storedBackupDir
    // on the way back.
    values.BackupDir = onServer() ? app().BackupDir : app().storedBackupDir(BackupDir->text());
    // After a failed save the form stays open with the entries still in it.
    if (!values.save(app())) {
        DataErr();
        return;
    }
    close();
}

bool setting::onServer()
{
    // Without a connection object this counts as not being on a server, and the backup boxes are
    // offered.
    return app().ODBCConn && app().ODBCConn->isServer();
}

void setting::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the form without saving, as the cancel button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}
