#pragma once

#include "ui/classlib/editform.h"

#include <QStringList>


class tree;
class xpcommand;
class import_;
class xptextbox;

// 货品资料: every stored goods in a result set of the window's own, with the category tree beside the grid
// and the quick filter above it. Adding and changing go through the goods editor; the list has no edit state,
// so every button stays enabled.
class goods : public editform
{
    Q_OBJECT
public:
    explicit goods(QWidget* parent = nullptr);

    // The module command "goods" (it takes no arguments).
    static void openScreen(const QStringList& arguments);

    tree* const Tree1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    import_* Import; // 导入: goods from a spreadsheet
    xpcommand* Labels; // 打印标签: shelf labels for the listed or the selected goods

    void setedit() override {}
    void setnoedit() override {}

    // 添加: the editor in add mode with the selected category; what it saves joins the list, all shown.
    void AddClick() override;
    // 修改, a double-click and Enter on a row: the editor on the current goods, which stays current, all shown.
    void EditClick() override;
    // 删除: refused while a document line names the goods; otherwise, once confirmed, gone from the database,
    // the shared cursor and the list.
    void DeleteClick() override;
    // 刷新: the shared goods cursor re-read, every goods shown, the tree updated.
    void RefClick();
    // 导出: the grid as the operator sees it, through toExcel.
    void ExcelClick();
    // 打印标签: the label dialog over the goods as the list shows them and the selected ones.
    void LabelClick();
    // A tree node: only the goods of that very category, or every goods for the root.
    void TreeClick(const QString& key);

protected:
    bool Init() override;

private:
    // After an editor: every goods shown again, as after a refresh, without reading anything.
    void showAll();
    int currentGoodsId() const;
};
