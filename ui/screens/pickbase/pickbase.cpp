/*
 * Supplies the common behaviour of dialogs that pick one row from a filtered grid. The button, a
 * double-click and Enter all lead to SelectClick, which stores the id of the current row and
 * closes; the other ways out leave the result at 0. Keys reach the grid by two paths: eventFilter
 * forwards movement keys typed in the filter box, and keyPressEvent handles Enter and Escape for
 * the form.
 */
#include "ui/screens/pickbase/pickbase.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xptextbox.h"

#include <QApplication>
#include <QKeyEvent>

pickbase::pickbase(const QString& idField, QWidget* parent)
    : xpform(parent), Label1(new xplabel(QStringLiteral("快速查找："), this)), cFilter(new xptextbox(this)),
      Xpgrid1(new xpgrid(this)), Select(new over(this)), Cancel1(new cancel(this)),
      sideLayout(new QHBoxLayout), m_idField(idField)
{
    setWindowTitle(QStringLiteral("选择"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(cFilter);
    cFilter->setObjectName(QStringLiteral("cFilter"));
    // Lets eventFilter see the keys before the text box handles them.
    cFilter->installEventFilter(this);
    Xpgrid1->setObjectName(QStringLiteral("Xpgrid1"));
    Select->setObjectName(QStringLiteral("Select"));
    Select->setCaption(QStringLiteral("选择"), QLatin1Char('O'));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));

    auto* listColumn = QuickFilterBox::column(Label1, cFilter, Xpgrid1);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* lists = new QHBoxLayout;
    lists->addLayout(sideLayout);
    lists->addLayout(listColumn, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Select);
    buttons->addWidget(Cancel1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(Select, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(Cancel1, &QPushButton::clicked, this, &QWidget::close);
    connect(Xpgrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The grid may have rows beyond the view's records; a double-click there picks nothing.
        if (index.row() < Xpgrid1->view()->count())
            SelectClick();
    });
    resize(880, 460);
}

bool pickbase::Init()
{
    Xpgrid1->Init();
    cFilter->setFocus();
    return xpform::Init();
}

void pickbase::SelectClick()
{
    const RowView& rows = *Xpgrid1->view();
    // With no current row, for instance when the filter matches nothing, the dialog stays open.
    if (rows.current() < 0)
        return;
    // Read by row id, because the current position shifts with sorting and filtering. The result
    // is stored before close(), so it is ready when the caller's exec() returns.
    m_result = int(rows.numberAt(rows.currentRowId(), rows.fieldIndex(m_idField)));
    close();
}

void pickbase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The box and the grid pass Enter on; a button or the group list keep their own meaning of it.
        if (QWidget* focus = QApplication::focusWidget(); focus == cFilter || focus == Xpgrid1) {
            SelectClick();
            return;
        }
        break;
    default:
        break;
    }
    xpform::keyPressEvent(event);
}

bool pickbase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cFilter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The focus stays in the box, so typing can go on between moves. Returning true keeps
            // the box from handling the same key too.
            QCoreApplication::sendEvent(Xpgrid1, event);
            return true;
        default:
            break;
        }
    }
    return xpform::eventFilter(watched, event);
}
