#pragma once

#include "ui/screens/transbase/transbase.h"

#include <QStringList>

// 出库登记: goods issued to a recipient. Saving lowers the stock, even below zero; the average cost stays.
class transout : public transbase
{
    Q_OBJECT
public:
    explicit transout(QWidget* parent = nullptr);

    // The module command "transout".
    static void openScreen(const QStringList& arguments);

protected:
    int documentKind() const override;
};
