#pragma once

#include "ui/classlib/editform.h"

#include <QStringList>

class import_;
class type;
class xplist;
class xptextbox;

// 领用人资料 and 供货单位资料: the partners of one direction (recipients -1, suppliers -2), those whose
// category has that direction, in a private copy beside the categories of the direction. Adding and changing
// go through the partner editor; the list has no edit state, so every button stays enabled.
class cust : public editform
{
    Q_OBJECT
public:
    explicit cust(int direction = -1, QWidget* parent = nullptr);

    // The module commands "cust -1" and "cust -2": the direction is the first argument, -1 when missing.
    static void openScreen(const QStringList& arguments);
    // The direction an argument list names: -2 for suppliers, otherwise -1.
    static int directionOf(const QStringList& arguments);
    // The caption of a direction's screens: "领用人资料" or "供货单位资料".
    static QString captionOf(int direction);

    xplist* const Xplist1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    type* const Type1;
    import_* Import; // 导入: partners of the direction from a spreadsheet

    int direction() const { return m_direction; }
    void setedit() override {}
    void setnoedit() override {}

    // 添加: the editor without a partner, then every partner of the direction shown again; the grid shows the
    // shared cursor, which holds what the editor committed (nothing is read again); 修改 and 分类 alike.
    void AddClick() override;
    // 修改, a double-click and Enter on a row: the editor on the current partner.
    void EditClick() override;
    // 删除: refused while a document names the partner; otherwise, once confirmed, gone from the database,
    // the shared cursor and the list.
    void DeleteClick() override;
    // 刷新: the shared partner and category cursors re-read, every partner of the direction shown.
    void RefClick();
    // 分类: the categories of the direction.
    void TypeClick();
    // 导出: the grid as the operator sees it, through toExcel.
    void ExcelClick();
    // A category of the list box: only its partners.
    void ListClick();

protected:
    bool Init() override;

private:
    // The direction's stored categories listed, and the grid's view limited to their partners, all shown.
    void rebuild();
    int currentCustId() const;

    int m_direction;
    bool m_listing = false;
};
