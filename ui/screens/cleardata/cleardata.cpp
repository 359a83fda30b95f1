/*
 * Builds the window that chooses what to wipe, and runs the wipe. The option group and the three
 * boxes are the only record of the choice; a change of either goes through follow(), which keeps
 * the ticked boxes an unbroken run from the first. Over1Click() turns them into a bit mask, or
 * into the zero-stock call, hands that to DataClearing with the backup folder, and maps the
 * outcome to a message. Only a completed clearing ends the program; after the other outcomes the
 * window stays open with the choice as it was.
 */
#include "ui/screens/cleardata/cleardata.h"

#include "core/data/AppState.h"
#include "core/data/DataClearing.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/MessageLayer.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xpoptiongroup.h"

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QVBoxLayout>

cleardata::cleardata(QWidget* parent) : xpform(parent)
{
    setObjectName(QStringLiteral("cleardata"));
    setWindowTitle(QStringLiteral("数据清理"));
    // CustomizeWindowHint drops the default title bar buttons, so that only the title and the
    // close button named here remain.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* heading = new xplabel(QStringLiteral("什么时候该清理数据？"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    setTitleLook(heading);
    auto* tip = new xplabel(QStringLiteral("在正式使用本软件时，可以用来清理以前演示的数据。"), this);
    tip->setObjectName(QStringLiteral("Tip"));
    auto* later = new xplabel(QStringLiteral("在使用软件很久后，可以用来清理一些不再需要的数据"), this);
    later->setObjectName(QStringLiteral("Label2"));

    m_type = new xpoptiongroup(this);
    m_type->setObjectName(QStringLiteral("Type"));
    m_type->setCaptions(QStringLiteral("清空数据"), QStringLiteral("删除零库存的货品及相关业务记录"));
    m_type->setOrientation(Qt::Vertical);
    m_type->setAccessibleName(QStringLiteral("清理方式"));
    // Options count from 1, here as in the comparison of value() in follow() and Over1Click().
    m_type->option(2)->setToolTip(QStringLiteral(
        "在软件使用一段时间后，一些货品不再需要，可以先将其库存量修改为0，然后使用此清理功能来彻底删除它。"));
    connect(m_type, &xpoptiongroup::valueChanged, this, &cleardata::follow);

    // The order of this table carries meaning: entry i becomes bit i of the mask in Over1Click(),
    // and follow() makes it depend on entry i - 1. A null tip leaves the box without a tooltip.
    const struct
    {
        const char16_t* caption;
        const char16_t* tip;
    } boxes[] = {
        {u"\u3000清空所有业务记录及库存数量", u"清理所有出库、入库、其它库存变动等记录，初始库存和库存盘点的"
                                              u"相关记录也将被清除。清理完后，所有货品库存数变为零。"},
        {u"\u3000清空所有货品及分类资料", u"请慎用此功能，错误的选择此功能可能会使你辛苦录入的数据全部消失"},
        {u"\u3000清空所有供货单位、领用人资料及分类", nullptr},
    };
    for (int i = 0; i < 3; ++i) {
        m_check[i] = new xpcheckbox(QString::fromUtf16(boxes[i].caption), this);
        m_check[i]->setObjectName(QStringLiteral("check%1").arg(i + 1));
        // The ideographic space that sets the caption off from the box is cut from the name given
        // to assistive tools.
        m_check[i]->setAccessibleName(m_check[i]->text().trimmed());
        if (boxes[i].tip)
            m_check[i]->setToolTip(QString::fromUtf16(boxes[i].tip));
        connect(m_check[i], &QAbstractButton::toggled, this, &cleardata::follow);
    }

    auto* run = new over(this);
    run->setObjectName(QStringLiteral("Over1"));
    run->setCaption(QStringLiteral("清理"), QLatin1Char('O'));
    connect(run, &QPushButton::clicked, this, &cleardata::Over1Click);
    auto* quit = new cancel(this);
    quit->setObjectName(QStringLiteral("Cancel1"));
    quit->setCaption(QStringLiteral("放弃"), QLatin1Char('C'));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // The casts give the braced list one element type, which its deduction needs.
    for (QPushButton* b : {static_cast<QPushButton*>(run), static_cast<QPushButton*>(quit)})
        b->setMinimumWidth(88);

    auto* checks = new QVBoxLayout;
    // The left margin indents the boxes, to show them as details of the first option.
    checks->setContentsMargins(24, 0, 0, 0);
    for (xpcheckbox* c : m_check)
        checks->addWidget(c);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addSpacing(8);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(tip);
    layout->addWidget(later);
    layout->addSpacing(6);
    layout->addWidget(m_type);
    // The boxes belong to the first option: shown under it, before the second.
    qobject_cast<QBoxLayout*>(m_type->layout())->insertLayout(1, checks);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Measured only now, with the boxes inserted into the option group, since they add to the
    // height. The width is at least 460, the height that of the hint, and the result is also the
    // smallest size allowed.
    resize(sizeHint().expandedTo(QSize(460, 0)));
    setMinimumSize(size());
    m_type->option(1)->setFocus();
}

// The arguments are ignored: the window has a single form.
void cleardata::openScreen(const QStringList&)
{
    xpform::open<cleardata>();
}

void cleardata::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    xpform::keyPressEvent(event);
}

// Works from the last box down, so that one pass carries a tick to the first: ticking the third
// alone ticks the second, then the first. Under the second option the boxes are disabled but keep
// their ticks, which count again when the first option returns.
void cleardata::follow()
{
    const bool first = m_type->value() == 1;
    // Ticking a box ticks the boxes it needs; the signals of those ticks come back here and settle at once.
    for (int i = 2; i > 0; --i)
        if (m_check[i]->isChecked() && !m_check[i - 1]->isChecked())
            m_check[i - 1]->setChecked(true);
    // A box stays enabled only while the next one is clear. With the first two ticked, the first
    // is locked, the second can be cleared and the third can be added. The test i < 2 keeps the
    // last box from looking past the array.
    for (int i = 0; i < 3; ++i)
        m_check[i]->setEnabled(first && !(i < 2 && m_check[i + 1]->isChecked()));
}

void cleardata::Over1Click()
{
    // Without a connection the click does nothing, not even show a message.
    if (!app().ODBCConn)
        return;
    const QString backupFolder = app().path(QStringLiteral("sysbak"));
    DataClearing::Outcome outcome;
    if (m_type->value() == 1) {
        int groups = 0;
        QStringList captions;
        for (int i = 0; i < 3; ++i)
            if (m_check[i]->isChecked()) {
                // Bit i stands for box i: the first two boxes give 1 | 2 = 3, all three give 7.
                groups |= 1 << i;
                captions << m_check[i]->text();
            }
        // An empty mask is turned away here, before the question, so clearGroups() is not called
        // with nothing to clear.
        if (groups == 0) {
            Msg::error(QStringLiteral("请选择要清理的类型"), QStringLiteral("提示"));
            return;
        }
        if (!Msg::confirm(QStringLiteral("你执行以下操作吗？\n\n") + captions.join(QLatin1Char('\n'))))
            return;
        outcome = DataClearing::clearGroups(app(), backupFolder, groups);
    } else {
        outcome = DataClearing::clearZeroStock(app(), backupFolder);
    }
    // Both branches above have filled the outcome by now. The kinds are listed without a default,
    // so that a compiler can warn when a new one is added.
    switch (outcome.kind) {
    case DataClearing::Outcome::Cleared:
        Msg::info(QStringLiteral("清理完成，点击确定重新进入软件！"));
        // Hidden once the message has been acknowledged, so that the operator cannot go on working
        // in it while the program ends. There may be no main window.
        if (QWidget* main = mainWindow())
            main->hide();
        // Must come before terminate(), which would otherwise run without the setting.
        ProgramEnd::setImmediate();
        ProgramEnd::terminate(0);
        return;
    // In both cases the reason is shown alone, with no sentence put before it.
    case DataClearing::Outcome::OtherInstances:
    case DataClearing::Outcome::OnServer:
        Msg::error(outcome.reason, QStringLiteral("提示"));
        return;
    case DataClearing::Outcome::BackupFailed:
        Msg::error(QStringLiteral("清理前没能备份数据，所以没有清理任何数据。\n") + outcome.reason);
        return;
    case DataClearing::Outcome::Failed:
        Msg::error(QStringLiteral("清理数据过程中发生错误，请与管理员联系！\n") + outcome.reason);
        return;
    }
}
