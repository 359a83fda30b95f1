#pragma once

#include "ui/screens/goodsreportbase/goodsreportbase.h"

class reportgroup;
class xpcommand;

// 超限预警库存报表: the goods whose stock lies strictly below their lower limit (告急) or above their upper
// limit (超限), one list at a time.
class storagewarning : public goodsreportbase
{
    Q_OBJECT
public:
    explicit storagewarning(QWidget* parent = nullptr);

    // The module command "storagewarning" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    reportgroup* const ExportType;
    xpcommand* const Suggestion; // 采购建议 for the goods running short

    // The list of the option chosen, built again from the stored stock.
    void ExportTypeClick();

protected:
    void build() override { ExportTypeClick(); }
    QString title() const override;
};
