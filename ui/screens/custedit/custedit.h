#pragma once

#include "ui/classlib/operationform.h"

class cancel;
class over;
class xpcheckbox;
class xpcombobox;
class xptextbox;

// The modal editor of one partner of a direction (recipients -1, suppliers -2): adding one, or changing the
// one whose id it is given. After every successful save it is in add mode, so that partners can be entered
// one after another.
class custedit : public operationform
{
    Q_OBJECT
public:
    // custId 0 adds a partner; any other changes that partner.
    explicit custedit(int direction = -1, int custId = 0, QWidget* parent = nullptr);

    xpcombobox* const CustTypeId;
    xptextbox* const CustName;
    xptextbox* const CustPinYin;
    xptextbox* const CustContName;
    xptextbox* const CustMobile;
    xptextbox* const CustPhone;
    xptextbox* const CustFax;
    xptextbox* const CustPostCode;
    xptextbox* const CustAddress;
    xptextbox* const CustEmail;
    xptextbox* const CustWeb;
    xptextbox* const CustBank;
    xptextbox* const CustBankCode;
    xptextbox* const CustTaxCode;
    xptextbox* const CustMemo;
    xpcheckbox* const AfterRelease;
    xpcheckbox* const AfterClear;
    over* const Over;
    cancel* const Cancel;

    int direction() const { return m_direction; }
    // The partner being changed; 0 in add mode.
    int custId() const { return m_custId; }
    // The category chosen; 0 for none.
    int categoryId() const;

    // 完成: the checks, then the partner row, written with the update check.
    void OverClick();

protected:
    bool Init() override;
    bool KeyPress(QKeyEvent* event) override;

private:
    // Every text box with its field, in the order of the record.
    QList<std::pair<xptextbox*, QString>> textBoxes() const;
    void showPartner();

    int m_direction;
    int m_custId;
};
