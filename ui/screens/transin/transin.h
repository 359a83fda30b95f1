#pragma once

#include "ui/screens/transbase/transbase.h"

#include <QStringList>

// 入库登记: goods received from a supplier. Saving raises the stock and recomputes each goods' average cost.
class transin : public transbase
{
    Q_OBJECT
public:
    explicit transin(QWidget* parent = nullptr);

    // The module command "transin".
    static void openScreen(const QStringList& arguments);

protected:
    int documentKind() const override;
};
