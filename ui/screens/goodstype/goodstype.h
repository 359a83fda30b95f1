#pragma once

#include "ui/classlib/MasterDataForm.h"

class xpcheckbox;

// 货品类别: the goods categories, edited in place in the shared category cursor. Every category made here is
// a top-level one; its reference unit and limits are what the goods editor proposes for a new goods of it.
class goodstype : public MasterDataForm
{
    Q_OBJECT
public:
    explicit goodstype(QWidget* parent = nullptr);

    // 禁止类别名重复: ticked at opening; while ticked, 完成 refuses two categories of one name.
    xpcheckbox* const check;

protected:
    bool validate() override;
};
