#pragma once

#include "core/reports/InOutReportQuery.h"
#include "ui/classlib/reportform.h"

#include <QStringList>
#include <optional>

class ResultSet;
class excel;
class exit_;
class printer;
class ref;
class reportdate;
class reportgroup;
class xpgrid;
class xplabel;
class xptextbox;

// The inbound and outbound reports: for a range of days, a summary of stock-in or stock-out per group
// (goods category, supplier, recipient or recipient category) beside the detail per goods and memo. The
// five screens of the family are this one class, each configured by its row of the members' table.
//
// Moving through the summary narrows the detail to the group of its current row; the quick filter searches
// the detail of every group. Both set the one filter of the detail, whichever came last. 汇总/明细 chooses
// the grid that 导出 and 打印 take.
class inoutreport : public reportform
{
    Q_OBJECT
public:
    // What tells the members apart.
    struct Member
    {
        const char* screen; // the module command, and the screen of the grids' remembered settings
        InOutReportQuery::Member query;
        const char16_t* caption;
        const char16_t* summaryHeaders[3]; // group, quantity, amount
        const char16_t* detailHeaders[4];  // quantity, average price, amount, group
        const char16_t* summaryTitle;      // print and export
        const char16_t* detailPrintTitle;
        const char16_t* detailExportTitle;
    };
    static const QList<Member>& members();
    static const Member* member(const QString& screen);

    explicit inoutreport(const Member& member, QWidget* parent = nullptr);

    // The module commands goodsinreport, goodsoutreport, custinreport, custoutreport and custtypeoutreport.
    static void openScreen(const char* screen);

    reportdate* const Reportdate1;
    reportgroup* const ExportType;
    ref* const Ref;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;
    xplabel* const Label1;
    xptextbox* const cFilter;
    xpgrid* const TotalGrid1; // summary
    xpgrid* const TotalGrid2; // detail

    ResultSet* summary() const { return m_summary; }
    ResultSet* detail() const { return m_detail; }
    const Member& definition() const { return m_member; }

    // The grid 汇总/明细 chooses, and its titles.
    xpgrid* chosenGrid() const;
    QString exportTitle() const;
    QString printTitle() const;

    // 刷新: both queries over the period; the detail shows every group again.
    void RefClick();
    void Excel1Click();

protected:
    bool Init() override;

private:
    void summaryRowChanged(int row);

    const Member& m_member;
    const InOutReportQuery m_query;
    ResultSet* const m_summary;
    ResultSet* const m_detail;
    int m_summaryRowId = -1;           // the summary's current row, which a sort moves without changing it
    std::optional<qint64> m_linkedKey; // the group the detail is narrowed to, if the summary narrowed it
    bool m_refreshing = false;
};
