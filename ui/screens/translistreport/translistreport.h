#pragma once

#include "core/reports/MovementJournalQuery.h"
#include "ui/classlib/reportform.h"

#include <QStringList>
#include <memory>

class ResultSet;
class delete_;
class excel;
class exit_;
class printer;
class ref;
class reportdate;
class tree;
class xpcombobox;
class xpgrid;
class xplabel;
class xptextbox;

// 库存变动流水帐: every document line of a range of days, of all kinds or of one, with its document's kind,
// number, partner, operator and memo; and the one place where a saved document is deleted, its stock
// reversed through the posting rules.
class translistreport : public reportform
{
    Q_OBJECT
public:
    explicit translistreport(QWidget* parent = nullptr);

    // The module command "translistreport" (it takes no arguments).
    static void openScreen(const QStringList& arguments);
    // A journal of its own showing one goods' lines of a range (from a chart); none when it may not open.
    static translistreport* openForGoods(const ReportPeriod::Range& range, int goodsId);

    reportdate* const Reportdate1;
    xplabel* const Label2;
    xpcombobox* const TypeList; // 全部, 入库, 出库, 其它
    ref* const Ref;
    delete_* const Delete1;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;
    tree* const Tree1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const TotalGrid1;

    ResultSet* journal() const { return m_journal; }

    // 刷新: the journal of the period and kind, unfiltered.
    void RefClick();
    // 删除: the current row's whole document, after the question.
    void Delete1Click();
    void Excel1Click();
    void TreeClick(const QString& key);

protected:
    bool Init() override;

private:
    MovementJournalQuery::Kind kind() const;

    ResultSet* const m_journal;
};
