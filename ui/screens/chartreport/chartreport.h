#pragma once

#include "core/proc/ReportPeriod.h"
#include "ui/classlib/reportform.h"

class ChartPage;
class QMenu;
class QTabWidget;
class excel;
class exit_;
class printer;
class ref;
class reportdate;
class xpcombobox;
class xplabel;

// 统计图表: three pictures of the stock over a range of days (by default the last twelve months), each
// with the table of its figures: what the recipients drew per month (领用趋势), the stock value at each
// month's end (库存金额走势), and the 20 goods drawn for the largest amounts (领用排行), whose rows open
// the movement journal of that goods. Every figure comes from the report layer's query modules.
class chartreport : public reportform
{
    Q_OBJECT
public:
    explicit chartreport(QWidget* parent = nullptr);

    // The module command "chartreport" (it takes no arguments).
    static void openScreen(const QStringList& arguments);
    // The range a new window opens with: from the first day of the month eleven months back to today.
    static ReportPeriod::Range lastTwelveMonths(const QDate& today);

    reportdate* const Reportdate1;
    ref* const Ref;
    excel* const Excel1;
    printer* const Printer1;
    exit_* const Exit1;
    QTabWidget* const Pages;
    ChartPage* const Trend;
    ChartPage* const Value;
    ChartPage* const Ranking;
    xplabel* const MeasureLabel;
    xpcombobox* const Measure; // 金额, 数量
    xplabel* const RecipientLabel;
    xpcombobox* const Recipient; // 全部领用人（按类别）, then every recipient
    QMenu* const ExportMenu;

    ChartPage* currentPage() const;
    // 刷新: the page shown, for the range; the other pages follow when they are shown.
    void RefClick();
    void refreshTrend();
    void refreshValue();
    void refreshRanking();
    // 导出 of the page shown: its table as a spreadsheet, its chart as PNG or PDF (the file asked through Msg).
    void exportTable();
    void exportPicture(bool pdf);
    // The movement journal of the goods on a row of the ranking, for the range.
    void openJournal(int row);

protected:
    bool Init() override;

private:
    void refresh(ChartPage* page);
    // A query failed: the page left empty, the data error shown.
    void failed(ChartPage* page);
    void buildRecipients();

    ReportPeriod::Range m_range;
    QList<ChartPage*> m_stale;
};
