#pragma once

#include "ui/classlib/MasterDataForm.h"

// 库存变动类型: the user's kinds of other stock change, each with its direction "出库" or "入库" (none chosen
// posts as incoming), edited in place in the shared change-type cursor.
class transtype : public MasterDataForm
{
    Q_OBJECT
public:
    explicit transtype(QWidget* parent = nullptr);
};
