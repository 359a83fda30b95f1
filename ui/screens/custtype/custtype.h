#pragma once

#include "ui/classlib/MasterDataForm.h"

// 类别设置: the partner categories of one direction (recipients -1, suppliers -2), edited in place in the
// shared category cursor, which shows only that direction's categories while the window is open.
class custtype : public MasterDataForm
{
    Q_OBJECT
public:
    explicit custtype(int direction = -1, QWidget* parent = nullptr);
    ~custtype() override;

    int direction() const { return m_direction; }

    // 添加: a new category of the window's direction.
    void AddClick() override;

protected:
    bool Init() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The shared cursor back to every category in its natural order, for the screens that scan it.
    void release();

    int m_direction;
    bool m_restricted = false;
};
