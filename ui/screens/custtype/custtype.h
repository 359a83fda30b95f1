#pragma once

#include "ui/classlib/MasterDataForm.h"

// 类别设置: the partner categories of one direction (recipients -1, suppliers -2), edited in place in the
// shared category cursor; the window's grid shows only that direction's categories.
class custtype : public MasterDataForm
{
    Q_OBJECT
public:
    explicit custtype(int direction = -1, QWidget* parent = nullptr);

    int direction() const { return m_direction; }

    // 添加: a new category of the window's direction.
    void AddClick() override;

protected:
    bool Init() override;

private:
    int m_direction;
};
