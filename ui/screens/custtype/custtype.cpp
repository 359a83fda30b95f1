/*
 * Adapts the general master data form to partner categories by naming the table, its key, the
 * table that refers to it and the refusal text. Init() narrows the grid to one direction, and
 * AddClick() stamps that direction on new rows.
 */
#include "ui/screens/custtype/custtype.h"

#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"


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

bool custtype::Init()
{
    RowView* shown = Xpgrid1->view();
    shown->setFilter(shown->numberIs(shown->fieldIndex(u"CustType"), m_direction));
    return MasterDataForm::Init();
}

void custtype::AddClick()
{
    MemoryCursor* rs = RecordSource();
    const int before = rs ? rs->count() : 0;
    // The base class may add nothing, so the count is compared before writing; otherwise the
    // direction would be written into a row that already existed.
    MasterDataForm::AddClick();
    // The new row stays in view until the next rebuild of the view, which it passes by its direction.
    if (rs && rs->count() > before)
        rs->setInteger(QStringLiteral("CustType"), m_direction);
}
