#include "ui/screens/custtype/custtype.h"

#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"

#include <QCloseEvent>

custtype::custtype(int direction, QWidget* parent)
    : MasterDataForm({QStringLiteral("CustType"), QStringLiteral("CustTypeId"), QStringLiteral("Cust"),
                      QStringLiteral("此类别非空，请先删除此分类下的相关数据！")},
                     parent),
      m_direction(direction == AppState::_CustIn ? AppState::_CustIn : AppState::_CustOut)
{
    setObjectName(QStringLiteral("custtype"));
    setWindowTitle(QStringLiteral("类别设置"));
    Xplabel1->setText(QStringLiteral("类别"));
    Xplabel2->setText(QStringLiteral("设置类别有利于方便管理"));
    Xpgrid1->addColumn(QStringLiteral("类别名称"), QStringLiteral("CustType.CustTypeName"), 190);
    Xpgrid1->setRecordSource(app().CustType.get());
    setMinimumSize(350, 300);
    resize(350, 300);
}

custtype::~custtype()
{
    release();
}

bool custtype::Init()
{
    // Only the window that opens restricts the shared cursor; one refused for its caption leaves it alone.
    if (!openWindow(windowTitle(), this) && app().CustType) {
        const int side = app().CustType->fieldIndex(u"CustType");
        app().CustType->setFilter(app().CustType->numberIs(side, m_direction));
        m_restricted = true;
    }
    return MasterDataForm::Init();
}

void custtype::AddClick()
{
    MemoryCursor* rs = RecordSource();
    const int before = rs ? rs->count() : 0;
    MasterDataForm::AddClick();
    // The new row stays in view until the next rebuild of the view, which it passes by its direction.
    if (rs && rs->count() > before)
        rs->setInteger(QStringLiteral("CustType"), m_direction);
}

void custtype::closeEvent(QCloseEvent* event)
{
    MasterDataForm::closeEvent(event);
    if (event->isAccepted())
        release();
}

void custtype::release()
{
    if (!m_restricted)
        return;
    m_restricted = false;
    Xpgrid1->clearSort();
    if (app().CustType)
        app().CustType->clearFilter();
}
