#pragma once

#include "ui/screens/goodsreportbase/goodsreportbase.h"

class ref;
class reportdate;

// 万能库存报表: for every goods and a range of days, the stock at its start, what came in and went out within
// it, the net change and the stock at its end, beside the current stock and cost.
class storagecountdynamic : public goodsreportbase
{
    Q_OBJECT
public:
    explicit storagecountdynamic(QWidget* parent = nullptr);

    // The module command "storagecountdynamic" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    reportdate* const Reportdate1;
    ref* const Ref;

    // 刷新: the figures of the range the two pickers show, unfiltered.
    void RefClick();

protected:
    void build() override { RefClick(); }
    QString title() const override;
    void keyPressEvent(QKeyEvent* event) override;
};
