/*
 * Runs one query per page and builds that page's chart and grid columns from the result.
 * RefClick() copies the chosen period into m_range, refreshes the page on view and lists the other
 * two in m_stale, which are queried when their tab is opened. Each refresh method shows the wait
 * notice, runs its query, reads all it needs from the rows, then hands rows, columns and chart to
 * ChartPage::show(); a query without a result goes to failed() instead. Exports and printing work
 * on what the current page holds and query nothing again.
 */
#include "ui/screens/chartreport/chartreport.h"

#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/datalib/ca.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "core/reports/ConsumptionRankingQuery.h"
#include "core/reports/ConsumptionTrendQuery.h"
#include "core/reports/StockValueTrendQuery.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/toExcel.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xplabel.h"
#include "ui/screens/chartreport/ChartPage.h"
#include "ui/screens/chartreport/ChartPalette.h"
#include "ui/screens/translistreport/translistreport.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QMenu>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>

namespace {

const QString Caption = QStringLiteral("统计图表");
constexpr int LegendBytes = 16; // a series' name in the legend
constexpr int GoodsBytes = 24;  // a goods' name beside its bar

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

// The months under their bars, short enough for a printed page ("4月"), and the axis title naming the first
// and the last month in full, so that the years are never lost to an ellipsis. The table gives every name.
QBarCategoryAxis* monthAxis(const ResultSet& rows, int dayField)
{
    auto* axis = new QBarCategoryAxis;
    QStringList labels;
    for (int row = 0; row < rows.count(); ++row)
        labels << QStringLiteral("%1月").arg(rows.dateAt(rows.rowIdAt(row), dayField).month());
    axis->append(labels);
    // The title needs a first and a last row, so an empty result leaves the axis untitled. With a
    // single month both ends name that month.
    if (!rows.isEmpty()) {
        const QDate first = rows.dateAt(rows.rowIdAt(0), dayField);
        const QDate last = rows.dateAt(rows.rowIdAt(rows.count() - 1), dayField);
        axis->setTitleText(QStringLiteral("%1年%2月～%3年%4月").arg(first.year()).arg(first.month()).arg(last.year()).arg(last.month()));
    }
    return axis;
}

QValueAxis* valueAxis(double top)
{
    auto* axis = new QValueAxis;
    // Values are drawn from 0 up. A top of 0, as with no rows or only zero figures, becomes 1,
    // because a range from 0 to 0 has no height. The range is set before applyNiceNumbers(), which
    // rounds the range already there.
    axis->setRange(0, top > 0 ? top : 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->applyNiceNumbers();
    return axis;
}

// The full name of a series or goods where the chart shows it shortened.
void tipOnHover(QAbstractBarSeries* series, std::function<QString(int index, QBarSet* set)> text)
{
    // With the series as context, the connection ends when the series is deleted along with its
    // chart. The lambda keeps its own copy of text, which therefore must not refer to locals of
    // the refresh method.
    QObject::connect(series, &QAbstractBarSeries::hovered, series, [text](bool on, int index, QBarSet* set) {
        if (on)
            QToolTip::showText(QCursor::pos(), text(index, set));
        else
            QToolTip::hideText();
    });
}

xpgrid::Column column(const QString& caption, const QString& field, int width, bool totalled = false,
                      const QString& mask = {})
{
    xpgrid::Column c;
    c.Caption = caption;
    c.ControlSource = field;
    c.Width = width;
    // ChartPage::show() looks for this "T" and turns on the grid's totals as soon as one column
    // carries it.
    c.Tag = totalled ? QStringLiteral("T") : QString();
    c.InputMask = mask;
    return c;
}

} // namespace

// The members are made in the order the header declares them: Pages has to come before the three
// pages, and Trend before the labels and boxes placed on it.
chartreport::chartreport(QWidget* parent)
    : reportform(parent), Reportdate1(new reportdate(Titleshape1)), Ref(new ref(Titleshape1)),
      Excel1(new excel(Titleshape1)), Printer1(new printer(Titleshape1)), Exit1(new exit_(Titleshape1)),
      Pages(new QTabWidget(this)), Trend(new ChartPage(QStringLiteral("领用趋势"), false, Pages)),
      Value(new ChartPage(QStringLiteral("库存金额走势"), false, Pages)),
      Ranking(new ChartPage(QStringLiteral("领用排行"), true, Pages)),
      MeasureLabel(new xplabel(QStringLiteral("统计："), Trend)), Measure(new xpcombobox(Trend)),
      RecipientLabel(new xplabel(QStringLiteral("领用人："), Trend)), Recipient(new xpcombobox(Trend)),
      ExportMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("chartreport"));
    setWindowTitle(Caption);
    const QList<std::pair<QWidget*, const char*>> names = {
        {Reportdate1, "Reportdate1"}, {Ref, "Ref"},         {Excel1, "Excel1"},
        {Printer1, "Printer1"},       {Exit1, "Exit1"},     {Pages, "Pages"},
        {Trend, "Trend"},             {Value, "Value"},     {Ranking, "Ranking"},
        {MeasureLabel, "MeasureLabel"}, {Measure, "Measure"}, {RecipientLabel, "RecipientLabel"},
        {Recipient, "Recipient"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    toolLayout->addWidget(Reportdate1);
    toolLayout->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{Ref, Excel1, Printer1, Exit1})
        toolLayout->addWidget(w);
    Pages->addTab(Trend, QStringLiteral("领用趋势(&1)"));
    Pages->addTab(Value, QStringLiteral("库存金额走势(&2)"));
    Pages->addTab(Ranking, QStringLiteral("领用排行(&3)"));
    Pages->setAccessibleName(Caption);
    bodyLayout->addWidget(Pages, 1);

    Measure->addItems({QStringLiteral("领用金额"), QStringLiteral("领用数量")});
    MeasureLabel->setBuddy(Measure);
    RecipientLabel->setBuddy(Recipient);
    Recipient->setMinimumWidth(180);
    Trend->choiceLayout->addWidget(MeasureLabel);
    Trend->choiceLayout->addWidget(Measure);
    Trend->choiceLayout->addSpacing(12);
    Trend->choiceLayout->addWidget(RecipientLabel);
    Trend->choiceLayout->addWidget(Recipient);
    Trend->choiceLayout->addStretch(1);
    auto* rankingHint = new xplabel(QStringLiteral("在表格的一行上按回车键，或双击图中的条，可查看该货品的库存变动流水帐"), Ranking);
    rankingHint->setObjectName(QStringLiteral("RankingHint"));
    Ranking->choiceLayout->addWidget(rankingHint);
    Ranking->choiceLayout->addStretch(1);

    ExportMenu->addAction(QStringLiteral("表格（Excel、CSV）(&T)..."), this, &chartreport::exportTable);
    ExportMenu->addAction(QStringLiteral("图表图片（PNG）(&P)..."), this, [this] { exportPicture(false); });
    ExportMenu->addAction(QStringLiteral("图表（PDF）(&D)..."), this, [this] { exportPicture(true); });
    // A menu opened by the button, not attached to it, so that the button keeps its press action.
    connect(Excel1, &QPushButton::clicked, this,
            [this] { ExportMenu->popup(Excel1->mapToGlobal(QPoint(0, Excel1->height()))); });

    const QDate today = Clock::today();
    m_range = lastTwelveMonths(today);
    // The dates are set before periodChanged is connected further down, so setting them cannot
    // start a query; the first one is run by Init().
    Reportdate1->dtp1->setDate(m_range.first);
    Reportdate1->dtp2->setDate(m_range.last);
    Reportdate1->Combo1->setCurrentIndex(-1); // the range is none of the ready-made ones

    connect(Ref, &QPushButton::clicked, this, &chartreport::RefClick);
    connect(Reportdate1, &reportdate::periodChanged, this, &chartreport::RefClick);
    connect(Printer1, &QPushButton::clicked, this, [this] { currentPage()->print(); });
    // activated is sent only when the user picks an entry, so filling the boxes in code does not
    // run the query. Only the trend depends on these two boxes, so the other pages do not become
    // stale.
    connect(Measure, &QComboBox::activated, this, &chartreport::refreshTrend);
    connect(Recipient, &QComboBox::activated, this, &chartreport::refreshTrend);
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        // removeAll() returns how many entries it took out, so a page is queried on its first
        // showing after a RefClick() and not again on later visits. A page whose query failed has
        // left the list too and waits for the next refresh.
        if (m_stale.removeAll(currentPage()))
            refresh(currentPage());
    });
    connect(Ranking, &ChartPage::rowActivated, this, &chartreport::openJournal);
    resize(1100, 760);
}

void chartreport::openScreen(const QStringList&)
{
    xpform::open<chartreport>();
}

ReportPeriod::Range chartreport::lastTwelveMonths(const QDate& today)
{
    // Going to the first of the month before stepping back avoids months of different length: 31
    // March becomes 1 March and then 1 April of the year before, which makes twelve months with
    // the current one.
    return {QDate(today.year(), today.month(), 1).addMonths(-11), today};
}

bool chartreport::Init()
{
    // The recipients come first because refreshTrend() reads the box. Adding the first entry to
    // the empty box selects it, so the window opens on all recipients.
    buildRecipients();
    RefClick();
    return reportform::Init();
}

void chartreport::buildRecipients()
{
    Recipient->clear();
    // The entry's data 0 stands for all recipients and is passed to the trend query as it is; the
    // entries below carry their CustId.
    Recipient->addItem(QStringLiteral("全部领用人（按类别）"), 0);
    const ca& cust = *app().Cust;
    const ca& types = *app().CustType;
    for (int row = 0; row < cust.count(); ++row) {
        // The kind of a customer is stored with its type, so the type row is looked up for each
        // one. Customers whose type is not found, or is not _CustOut, are left out.
        const auto type = types.storedRow(QStringLiteral("CustTypeId"), cust.integer(QStringLiteral("CustTypeId"), row));
        if (type && type->at(types.fieldIndex(u"CustType")).toInt() == AppState::_CustOut)
            Recipient->addItem(cust.text(QStringLiteral("CustName"), row).trimmed(),
                               cust.integer(QStringLiteral("CustId"), row));
    }
}

ChartPage* chartreport::currentPage() const
{
    // The cast is unchecked and holds because only ChartPages are added as tabs; a tab of another
    // class would break it.
    return static_cast<ChartPage*>(Pages->currentWidget());
}

void chartreport::RefClick()
{
    // The refresh methods and openJournal() use m_range and not the date fields, so the journal
    // covers the same days as the ranking it was opened from. Refreshing on the value page leaves
    // Trend and Ranking in m_stale; opening Trend then leaves only Ranking.
    m_range = Reportdate1->period();
    m_stale = {Trend, Value, Ranking};
    m_stale.removeAll(currentPage());
    refresh(currentPage());
}

void chartreport::refresh(ChartPage* page)
{
    if (page == Trend)
        refreshTrend();
    else if (page == Value)
        refreshValue();
    else
        refreshRanking();
}

void chartreport::failed(ChartPage* page)
{
    // The page is emptied first, so that figures of an earlier range or choice do not stay under
    // the new one. The wait notice that the refresh method put up is taken down before the error
    // is reported.
    page->show(nullptr, {}, nullptr);
    ClearWait();
    DataErr();
}

void chartreport::refreshTrend()
{
    ShowWait();
    // Index 1 is the second entry of Measure, the quantity; any other index, also -1 for no
    // selection, counts as the amount.
    const auto measure = Measure->currentIndex() == 1 ? ConsumptionTrendQuery::Measure::Quantity
                                                      : ConsumptionTrendQuery::Measure::Amount;
    const int recipient = Recipient->currentData().toInt();
    auto result = ConsumptionTrendQuery(*app().ODBCConn).run(m_range, measure, recipient, Clock::today());
    if (!result)
        return failed(Trend);
    const ResultSet& table = *result->table;
    const QString what = measure == ConsumptionTrendQuery::Measure::Amount ? QStringLiteral("领用金额") : QStringLiteral("领用数量");
    const QString mask = measure == ConsumptionTrendQuery::Measure::Amount ? QStringLiteral("price") : QStringLiteral("amount");
    QList<xpgrid::Column> columns{column(QStringLiteral("月份"), QStringLiteral("月份"), 90)};
    auto* series = new QStackedBarSeries;
    double top = 0;
    // The bars are stacked, so the axis must reach the largest monthly total and not the largest
    // single series: parts of 30 and 50 make a bar of 80.
    for (int row = 0; row < table.count(); ++row)
        top = std::max(top, table.currencyAt(table.rowIdAt(row), result->totalField()).toDouble());
    for (int s = 0; s < result->series.size(); ++s) {
        const QString name = result->series.at(s);
        // Series s is read by the grid from field S0, S1 and so on, and by the bar set from field
        // number FirstSeries + s. Both must mean the same field of the query's table, or chart and
        // grid would disagree.
        columns << column(name, QStringLiteral("S%1").arg(s), 90, true, mask);
        auto* set = new QBarSet(ChartPalette::shortened(name, LegendBytes));
        set->setBrush(ChartPalette::fill(s));
        set->setPen(ChartPalette::outline());
        for (int row = 0; row < table.count(); ++row)
            set->append(table.currencyAt(table.rowIdAt(row), ConsumptionTrendQuery::FirstSeries + s).toDouble());
        series->append(set);
    }
    columns << column(QStringLiteral("合计"), QStringLiteral("合计"), 100, true, mask);
    const QStringList names = result->series;
    QStringList months;
    for (int row = 0; row < table.count(); ++row)
        months << table.textAt(table.rowIdAt(row), ConsumptionTrendQuery::MonthName).toString();
    // The lists are captured by value because the lambda outlives this method. Bar sets were
    // appended in the order of names, so the position of a set finds its full name, and value()
    // gives an empty text for a position out of range.
    tipOnHover(series, [names, months, series](int index, QBarSet* set) {
        const int s = int(series->barSets().indexOf(set));
        return QStringLiteral("%1 %2：%3").arg(names.value(s), months.value(index)).arg(set->at(index), 0, 'f', 2);
    });
    QChart* chart = newChart(QStringLiteral("%1（%2）").arg(what, Recipient->currentText()));
    chart->addSeries(series);
    QBarCategoryAxis* x = monthAxis(table, ConsumptionTrendQuery::MonthFirst);
    QValueAxis* y = valueAxis(top);
    // attachAxis() works only for a series and an axis that are already in the chart, so both are
    // added first.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // From here the page owns the rows and the chart, so everything read from the table has to be
    // read above.
    Trend->show(std::move(result->table), columns, chart);
    ClearWait();
}

void chartreport::refreshValue()
{
    ShowWait();
    std::unique_ptr<ResultSet> rows = StockValueTrendQuery(*app().ODBCConn).run(m_range, Clock::today());
    if (!rows)
        return failed(Value);
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("库存金额"));
    line->setPen(ChartPalette::line());
    line->setPointsVisible(true);
    double top = 0;
    for (int row = 0; row < rows->count(); ++row) {
        const double v = rows->currencyAt(rows->rowIdAt(row), StockValueTrendQuery::Value).toDouble();
        // The row number serves as x because a category axis puts its first category around 0, the
        // second around 1 and so on, which sets each point in the middle of its month.
        line->append(row, v);
        top = std::max(top, v);
    }
    QChart* chart = newChart(QStringLiteral("月末库存金额"));
    chart->legend()->hide();
    chart->addSeries(line);
    QBarCategoryAxis* x = monthAxis(*rows, StockValueTrendQuery::Day);
    // The extra 5 percent keeps the highest point off the upper edge: a top of 2000 asks for 2100
    // before the axis is rounded. With no stock value the top stays 0 and valueAxis() falls back
    // to 1.
    QValueAxis* y = valueAxis(top * 1.05);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    line->attachAxis(x);
    line->attachAxis(y);
    Value->show(std::move(rows),
                {column(QStringLiteral("月份"), QStringLiteral("月份"), 90),
                 column(QStringLiteral("日期"), QStringLiteral("日期"), 90),
                 column(QStringLiteral("库存金额"), QStringLiteral("库存金额"), 120, false, QStringLiteral("price"))},
                chart);
    ClearWait();
}

void chartreport::refreshRanking()
{
    ShowWait();
    std::unique_ptr<ResultSet> rows = ConsumptionRankingQuery(*app().ODBCConn).run(m_range);
    if (!rows)
        return failed(Ranking);
    using R = ConsumptionRankingQuery;
    auto* set = new QBarSet(QStringLiteral("领用金额"));
    set->setBrush(ChartPalette::fill(0));
    set->setPen(ChartPalette::outline());
    QStringList labels, full;
    double top = 0;
    // The first place at the top: a horizontal axis lists its categories from the bottom up.
    for (int row = rows->count() - 1; row >= 0; --row) {
        const int id = rows->rowIdAt(row);
        const QString name = rows->textAt(id, R::GoodsName).toString().trimmed();
        full << name;
        // The place in front also keeps labels distinct when two names are shortened to the same
        // text; a category axis does not take the same category twice.
        labels << QStringLiteral("%1. %2").arg(row + 1).arg(ChartPalette::shortened(name, GoodsBytes));
        const double v = rows->currencyAt(id, R::Amount).toDouble();
        set->append(v);
        top = std::max(top, v);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    tipOnHover(series, [full](int index, QBarSet* bar) {
        return QStringLiteral("%1：%2").arg(full.value(index)).arg(bar->at(index), 0, 'f', 2);
    });
    const int count = rows->count();
    // Bars run opposite to the rows, so the index is turned round: of 20 rows, bar 0 is row 19 and
    // bar 19 is row 0. The count is captured as a number because the rows are moved to the page
    // below.
    connect(series, &QAbstractBarSeries::doubleClicked, this,
            [this, count](int index, QBarSet*) { openJournal(count - 1 - index); });
    QChart* chart = newChart(QStringLiteral("领用金额前%1名的货品").arg(R::Places));
    chart->legend()->hide();
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(labels);
    QFont small = y->labelsFont();
    small.setPointSize(8);
    y->setLabelsFont(small);
    QValueAxis* x = valueAxis(top * 1.05);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
    Ranking->show(std::move(rows),
                  {column(QStringLiteral("名次"), QStringLiteral("名次"), 40),
                   column(QStringLiteral("编号"), QStringLiteral("GoodsKey"), 60),
                   column(QStringLiteral("品名规格"), QStringLiteral("GoodsName"), 150),
                   column(QStringLiteral("单位"), QStringLiteral("GoodsUnits"), 40),
                   column(QStringLiteral("领用数量"), QStringLiteral("Quantity"), 70, true, QStringLiteral("amount")),
                   column(QStringLiteral("领用金额"), QStringLiteral("Amount"), 90, true, QStringLiteral("price"))},
                  chart);
    ClearWait();
}

void chartreport::exportTable()
{
    toExcel(currentPage()->grid(), currentPage()->title());
}

void chartreport::exportPicture(bool pdf)
{
    ChartPage* page = currentPage();
    // Without rows, as after a failed query, there is only an empty chart, so no file name is
    // asked for.
    if (!page->rows())
        return;
    Msg::FileRequest request;
    request.kind = Msg::FileRequest::Kind::Save;
    request.title = QStringLiteral("导出图表");
    request.proposedPath = QDir::current().filePath(page->title() + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".png")));
    request.filter = pdf ? QStringLiteral("PDF 文件 (*.pdf)") : QStringLiteral("PNG 图片 (*.png)");
    const QString file = Msg::presenter().file(request);
    // An empty name means that no file was chosen, and the export ends without a message.
    if (file.isEmpty())
        return;
    if (!(pdf ? page->savePdf(file) : page->savePng(file))) {
        Msg::error(QStringLiteral("无法覆盖指定文件，请关闭相关程序再试！"));
        return;
    }
    Msg::info(QStringLiteral("图表已导出到：%1").arg(QDir::toNativeSeparators(file)));
}

void chartreport::openJournal(int row)
{
    const ResultSet* rows = Ranking->rows();
    // Rows arrive here from the grid and, already turned round, from the bars. A missing result or
    // a row outside it does nothing.
    if (!rows || row < 0 || row >= rows->count())
        return;
    // A row's position is not its id: rowIdAt() translates it before the GoodsId is read.
    translistreport::openForGoods(m_range, int(rows->numberAt(rows->rowIdAt(row), ConsumptionRankingQuery::GoodsId)));
}
