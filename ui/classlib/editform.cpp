#include "ui/classlib/editform.h"

#include "core/data/AppState.h"
#include "core/data/FailureReason.h"
#include "core/data/PendingEdits.h"
#include "core/data/UnitOfWork.h"
#include "core/datalib/ca.h"
#include "core/proc/MessageLayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

editform::editform(QWidget* parent)
    : xpform(parent), Titleshape2(new titleshape(this)), Titleshape1(new titleshape(this)),
      Image1(new QLabel(Titleshape1)), Xplabel1(new xplabel(QString(), Titleshape1)),
      Xplabel2(new xplabel(QString(), Titleshape1)), Xpshape1(new xpshape(this)),
      Xpgrid1(new xpgrid(Xpshape1)), Add(new add(Xpshape1)), Edit(new edit(Xpshape1)),
      Delete(new delete_(Xpshape1)), Over(new over(Xpshape1)), Cancel(new cancel(Xpshape1)),
      Excel(new excel(Xpshape1)), Ref(new ref(Xpshape1)), Exit(new exit_(Xpshape1)),
      listLayout(new QVBoxLayout), buttonLayout(new QVBoxLayout)
{
    setMinimumSize(500, 350);
    Titleshape1->setObjectName(QStringLiteral("Titleshape1"));
    Titleshape2->setObjectName(QStringLiteral("Titleshape2"));
    Titleshape2->setCurvature(0);
    Titleshape1->setUnderlay(Titleshape2);
    Image1->setObjectName(QStringLiteral("Image1"));
    setTitlePicture(Image1, QStringLiteral("images/wizbase.png"));
    Xplabel1->setObjectName(QStringLiteral("Xplabel1"));
    setTitleLook(Xplabel1);
    Xplabel2->setObjectName(QStringLiteral("Xplabel2"));
    Xplabel2->setWordWrap(true);
    Xplabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Xpshape1->setObjectName(QStringLiteral("Xpshape1"));
    Xpgrid1->setObjectName(QStringLiteral("Xpgrid1"));
    Add->setObjectName(QStringLiteral("Add"));
    Edit->setObjectName(QStringLiteral("Edit"));
    // 导出 has E on every list window: one key, one button.
    Edit->setCaption(QStringLiteral("修改"), QLatin1Char('M'));
    Delete->setObjectName(QStringLiteral("Delete"));
    Over->setObjectName(QStringLiteral("Over"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Excel->setObjectName(QStringLiteral("Excel"));
    Ref->setObjectName(QStringLiteral("Ref"));
    Exit->setObjectName(QStringLiteral("Exit"));
    Ref->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Xplabel1);
    texts->addWidget(Xplabel2, 1);
    auto* band = new QHBoxLayout(Titleshape1);
    band->setContentsMargins(10, 6, 10, 6);
    band->addWidget(Image1, 0, Qt::AlignTop);
    band->addLayout(texts, 1);

    listLayout->addWidget(Xpgrid1, 1);
    for (QWidget* b : {static_cast<QWidget*>(Add), static_cast<QWidget*>(Edit), static_cast<QWidget*>(Delete),
                       static_cast<QWidget*>(Over), static_cast<QWidget*>(Cancel),
                       static_cast<QWidget*>(Excel), static_cast<QWidget*>(Ref)})
        buttonLayout->addWidget(b);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(Exit);
    auto* body = new QHBoxLayout(Xpshape1);
    body->setContentsMargins(10, 10, 10, 10);
    body->addLayout(listLayout, 1);
    body->addLayout(buttonLayout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addWidget(Titleshape1);
    layout->addWidget(Xpshape1, 1);

    connect(Add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(Edit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(Delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(Over, &QPushButton::clicked, this, [this] { OverClick(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

MemoryCursor* editform::RecordSource() const
{
    // Null when the grid has no record source or one that is not a MemoryCursor; callers test for
    // it.
    return qobject_cast<MemoryCursor*>(Xpgrid1->RecordSource());
}

bool editform::Init()
{
    if (QWidget* open = openWindow(windowTitle(), this)) {
        bringToFront(open);
        return false;
    }
    if (Xplabel1->text().isEmpty())
        Xplabel1->setText(windowTitle());
    if (Xpgrid1->accessibleName().isEmpty())
        Xpgrid1->setAccessibleName(Xplabel1->text());
    MemoryCursor* rs = RecordSource();
    if (Xpgrid1->columnCount() == 0)
        Xpgrid1->addColumn(QStringLiteral("类别名称"),
                           rs && !rs->fields().isEmpty() ? rs->fields().first().name : QString());
    Xpgrid1->Init();
    setnoedit();
    Xpgrid1->view()->setCurrent(0);
    update();
    return xpform::Init();
}

void editform::setState(bool editing)
{
    // Repainting is held back so that the grid and the buttons change their look together. Delete
    // is not switched, because it works in both states.
    setUpdatesEnabled(false);
    m_editing = editing;
    Xpgrid1->setAllowCellSelection(editing);
    Edit->setEnabled(!editing);
    Add->setEnabled(editing);
    Over->setEnabled(editing);
    Cancel->setEnabled(editing);
    setUpdatesEnabled(true);
}

void editform::setedit()
{
    setState(true);
    Xpgrid1->setFocus();
}

void editform::setnoedit()
{
    // The editor is closed while cells are still editable, before setState() makes them read-only.
    finishCellEdit();
    setState(false);
}

void editform::finishCellEdit()
{
    // The grid's delegate commits an editor when the focus leaves it.
    QWidget* focus = QApplication::focusWidget();
    // Focus on a child of the grid may mean an open editor. Focus on the grid itself or outside it
    // needs no action, so repeated calls do no harm.
    if (focus && focus != Xpgrid1 && Xpgrid1->isAncestorOf(focus))
        Xpgrid1->setFocus();
}

bool editform::writeAll()
{
    auto* adapter = qobject_cast<ca*>(RecordSource());
    return adapter && PendingEdits::write(*adapter, app().Events);
}

void editform::AddClick()
{
    MemoryCursor* rs = RecordSource();
    if (!rs)
        return;
    // Done before the append, so that the typed text goes into the row it was typed for.
    finishCellEdit();
    rs->append();
    update();
    Xpgrid1->setFocus();
}

void editform::EditClick()
{
    setedit();
}

void editform::DeleteClick()
{
    update();
    MemoryCursor* rs = RecordSource();
    if (!rs || rs->current() < 0 || rs->current() >= rs->count())
        return;
    finishCellEdit();
    if (!Msg::confirm(QStringLiteral("确认要删除此记录吗？")))
        return;
    rs->remove();
    if (!m_editing && !writeAll()) {
        Msg::error(WriteFailure(QStringLiteral("删除失败！"), QStringLiteral("删除")));
        return;
    }
    Xpgrid1->viewport()->update();
    Xpgrid1->setFocus();
}

void editform::OverClick()
{
    finishCellEdit();
    Xpgrid1->clearSort();
    if (!writeAll()) {
        Msg::error(WriteFailure(QStringLiteral("保存失败!"), QStringLiteral("保存")));
        return;
    }
    setnoedit();
}

void editform::CancelClick()
{
    // Commits the open cell first, so that its text is discarded with the other changes. The
    // second call, inside setnoedit(), then finds no editor.
    finishCellEdit();
    if (MemoryCursor* rs = RecordSource())
        rs->discard();
    setnoedit();
}

void editform::closeEvent(QCloseEvent* event)
{
    // The base class decides first; if it refuses the close, the window stays open and its pending
    // changes must survive.
    xpform::closeEvent(event);
    if (!event->isAccepted())
        return;
    finishCellEdit();
    if (MemoryCursor* rs = RecordSource())
        rs->discard();
}
