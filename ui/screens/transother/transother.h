#pragma once

#include "ui/screens/transbase/transbase.h"

#include <QStringList>

// 其它库存变动: losses, gifts, surpluses and the like, of the change types the operator defines. A type whose
// direction begins with "出库" lowers the stock, any other raises it; the average cost stays. One window
// records one document: after saving it closes, or stays locked to look at what was saved.
class transother : public transbase
{
    Q_OBJECT
public:
    explicit transother(QWidget* parent = nullptr);

    // The module command "transother".
    static void openScreen(const QStringList& arguments);

    // The direction of the chosen type; never editable.
    xptextbox* const TransTypeType;

    // The direction is shown as the save finds it, then the document is posted.
    void Save1Click() override;

protected:
    int documentKind() const override;
    // Every change type, by name.
    void buildChoices() override;
    // "是否退出？": Yes recomputes the desktop's figures and closes, No locks the window.
    void saved() override;

private:
    void showDirection();
};
