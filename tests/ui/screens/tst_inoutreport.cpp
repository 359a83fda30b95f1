/*
 * Opens report windows from the desktop, works their controls and compares what the grids then
 * show as text, one string per row with the columns joined by '|'. Qt Test calls init before each
 * test function and each data row, so each run starts with a new Office and four decimals, and
 * cleanup drops it afterwards. members checks what the reports have in common, with the
 * expectations of members_data; the later tests take one report each for the link between the
 * grids, the export and a failing query. The expected figures depend on the fixture's documents
 * and on its fixed date.
 */
#include "PrintSupport.h"
#include "ReportScreenFixture.h"

#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/inoutreport/inoutreport.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFile>
#include <QPointer>

using namespace ReportScreenFixture;

// The five inbound and outbound reports driven through their controls on the small office: each opens from
// its desktop entry with its own caption and headers over today's documents, a preset reruns it, the
// summary narrows the detail and the quick filter searches every group, 汇总/明细 chooses what 导出 takes,
// and a failed query leaves both grids detached.
class tst_InOutReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void members_data();
    void members();
    void summaryLinkAndQuickFilter();
    void exportTakesTheChosenGrid();
    void failedQuery();
    void screenshots();

private:
    // Rebuilt for each run because failedQuery drops a table and screenshots swaps the office for
    // one with demo content.
    std::unique_ptr<Office> m_office;
};

void tst_InOutReport::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    // The expected texts carry four decimals, as in 8.0000|2.5000|20.0000, and are compared as
    // strings.
    app().AmountDec = 4;
    app().PriceDec = 4;
}

void tst_InOutReport::cleanup()
{
    // Qt Test runs cleanup after a failed check too, so no office outlives its test.
    m_office.reset();
}

void tst_InOutReport::members_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("summaryHeaders");
    QTest::addColumn<QString>("detailHeaders");
    QTest::addColumn<QStringList>("todaySummary"); // 2024-03-31: the stock-in RK20240331001 only
    QTest::addColumn<QString>("marchTotals");      // the summary's totals row for 本月

    QTest::newRow("goodsinreport") << "◎ 货品入库报表" << "货品入库报表" << "类别|入库量|入库金额"
                                   << "编号|品名规格|单位|入库量|平均入库价|入库金额|条码|拼音首字|类别|备注"
                                   << QStringList{"文具|1.0000|2.4000"}
                                   << "合计|21.3333|93.4000";
    // An empty list means that today's summary shows no group. The March totals are those of the
    // groups in summaryLinkAndQuickFilter: 0 + 8 + 4 = 12 and 0 + 20 + 80 = 100.
    QTest::newRow("goodsoutreport") << "◎ 货品出库报表" << "货品出库报表" << "类别|出库量|出库金额"
                                    << "编号|品名规格|单位|出库量|平均出库价|出库金额|条码|拼音首字|类别|备注"
                                    << QStringList{} << "合计|12.0000|100.0000";
    // Grouped by supplier instead of category, with the same figures as goodsinreport: 1.0000 and
    // 2.4000 today, 21.3333 and 93.4000 for March.
    QTest::newRow("custinreport") << "◇ 供货单位供货报表" << "供货单位供货报表" << "供货单位|供货量|供货金额"
                                  << "编号|品名规格|单位|供货量|平均供货价|供货金额|条码|拼音首字|供货单位|备注"
                                  << QStringList{"晨光文具|1.0000|2.4000"} << "合计|21.3333|93.4000";
    // The three outbound rows have different March totals (12.0000, 13.0000 and 11.0000), so one
    // row's figures cannot stand in for another's.
    QTest::newRow("custoutreport") << "◇ 领用人领货报表" << "领用人领货报表" << "领用人|数量|金额"
                                   << "编号|品名规格|单位|数量|平均价格|金额|条码|拼音首字|领用人|备注"
                                   << QStringList{} << "合计|13.0000|102.5000";
    // Here the caption is not simply the entry without its mark: it ends in 报表, which the entry
    // lacks. The summary groups by 领用人分类 while the detail still names the 领用人.
    QTest::newRow("custtypeoutreport") << "◇ 分类领货汇总" << "分类领货汇总报表" << "领用人分类|数量|金额"
                                       << "编号|品名规格|单位|数量|平均价格|金额|条码|拼音首字|领用人|备注"
                                       << QStringList{} << "合计|11.0000|62.5000";
}

void tst_InOutReport::members()
{
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, summaryHeaders);
    QFETCH(QString, detailHeaders);
    QFETCH(QStringList, todaySummary);
    QFETCH(QString, marchTotals);

    // A QPointer becomes null when the window is destroyed, which the Esc step at the end waits
    // for.
    QPointer<inoutreport> w = openFromDesktop<inoutreport>(entry, caption);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    auto headers = [](const xpgrid* g) {
        QStringList h;
        for (int c = 0; c < g->columnCount(); ++c)
            h << g->columnCaption(c);
        return h.join(QLatin1Char('|'));
    };
    QCOMPARE(headers(w->TotalGrid1), summaryHeaders);
    QCOMPARE(headers(w->TotalGrid2), detailHeaders);
    QCOMPARE(w->Reportdate1->period().first, Today);
    QCOMPARE(w->Reportdate1->period().last, Today);
    // Both lists are sorted before comparing, so the order in which the groups arrive does not
    // matter.
    QStringList summary = shownRows(w->TotalGrid1);
    summary.sort();
    todaySummary.sort();
    QCOMPARE(summary, todaySummary);
    // 打印 takes the chosen grid with its title.
    const PrintSupport::Printed printed = PrintSupport::printThrough(w->Printer1);
    QVERIFY(printed.opened);
    QCOMPARE(printed.title, w->printTitle());
    // The summary is the chosen grid in a newly opened window, so its first column caption must be
    // in the printed text.
    QVERIFY2(printed.text.contains(w->printTitle()) && printed.text.contains(w->TotalGrid1->columnCaption(0)),
             qPrintable(printed.text));

    // 本月 reruns both queries; the outbound members show positive figures, their totals summed so.
    choosePeriod(w->Reportdate1, ReportPeriod::ThisMonth);
    QCOMPARE(w->Reportdate1->period().first, ReportFixture::March1);
    QCOMPARE(totalsRow(w->TotalGrid1), marchTotals);
    // A hyphen anywhere in the row fails this, not just a minus sign, so goods in the fixture that
    // reach these rows must have none in their codes, names or remarks.
    for (const QString& row : shownRows(w->TotalGrid2))
        QVERIFY2(!row.contains(QLatin1Char('-')), qPrintable(row));

    // Esc closes the report.
    w->TotalGrid1->setFocus();
    press(w->TotalGrid1, Qt::Key_Escape);
    // Polls while events are processed, since the window need not be gone as soon as the key press
    // returns.
    QTRY_VERIFY(!w);
}

void tst_InOutReport::summaryLinkAndQuickFilter()
{
    auto* w = openFromDesktop<inoutreport>(QStringLiteral("◎ 货品出库报表"), QStringLiteral("货品出库报表"));
    QVERIFY(w);
    choosePeriod(w->Reportdate1, ReportPeriod::ThisMonth);
    // Every group's detail until the summary moves; the pens' group sums to zero and has no detail row.
    const QStringList all = shownRows(w->TotalGrid2);
    // The later steps take all.at(0) as the stapler's row and all.at(1) as the paper's. The
    // average price is amount over quantity: 20 / 8 = 2.5000 and 80 / 4 = 20.0000.
    QCOMPARE(all.size(), 2);
    QVERIFY(all.contains(QStringLiteral("A10|订书机|个|8.0000|2.5000|20.0000|6901|DSJ|文具|")));
    QVERIFY(all.contains(QStringLiteral("C01|复印纸|包|4.0000|20.0000|80.0000|6903|FYZ|纸张|")));

    // A header sort makes the first group current, and the detail follows it: the pens, with no row.
    w->TotalGrid1->headerclick(0);
    QCOMPARE(shownRows(w->TotalGrid1),
             (QStringList{"笔类|0.0000|0.0000", "文具|8.0000|20.0000", "纸张|4.0000|80.0000"}));
    QCOMPARE(shownRows(w->TotalGrid2), QStringList());
    // With no rows the sums read 0.0000 instead of being blank. The average price column stays
    // blank in the totals row, here and when a row is shown.
    QCOMPARE(totalsRow(w->TotalGrid2), QStringLiteral("合计|||0.0000||0.0000||||"));
    press(w->TotalGrid1, Qt::Key_Down);
    QCOMPARE(shownRows(w->TotalGrid2), QStringList{all.at(0)});
    QCOMPARE(totalsRow(w->TotalGrid2), QStringLiteral("合计|||8.0000||20.0000||||"));
    press(w->TotalGrid1, Qt::Key_Right); // another column of the same row changes nothing
    QCOMPARE(shownRows(w->TotalGrid2), QStringList{all.at(0)});
    press(w->TotalGrid1, Qt::Key_Down);
    QCOMPARE(shownRows(w->TotalGrid2), QStringList{all.at(1)});

    // The quick filter searches every group again; clearing it shows all; the summary then narrows again.
    w->cFilter->setFocus();
    // The summary stands on 纸张 at this point, yet the stapler of 文具 is found, so the filter is not
    // bound to the current group. Lower-case "dsj" matches the initials DSJ.
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("dsj"));
    QCOMPARE(shownRows(w->TotalGrid2), QStringList{all.at(0)});
    QCOMPARE(totalsRow(w->TotalGrid2), QStringLiteral("合计|||8.0000||20.0000||||"));
    w->cFilter->clear();
    QCOMPARE(shownRows(w->TotalGrid2).size(), 2);
    w->TotalGrid1->setFocus();
    // Clearing the filter left both rows showing although the summary was still on 纸张; it takes a
    // move, here up to 文具, to narrow the detail again.
    press(w->TotalGrid1, Qt::Key_Up);
    QCOMPARE(shownRows(w->TotalGrid2), QStringList{all.at(0)});

    // A refresh (Alt+R) shows every group again.
    press(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    // The summary was on 文具 with one detail row, so two rows show that the refresh undid the
    // narrowing.
    QCOMPARE(shownRows(w->TotalGrid2).size(), 2);
}

void tst_InOutReport::exportTakesTheChosenGrid()
{
    auto* w = openFromDesktop<inoutreport>(QStringLiteral("◎ 货品入库报表"), QStringLiteral("货品入库报表"));
    QVERIFY(w);
    // Value 1 stands for the summary and is the initial choice; option 2 below selects the detail.
    QCOMPARE(w->ExportType->value(), 1);
    QCOMPARE(w->chosenGrid(), w->TotalGrid1);
    QCOMPARE(w->exportTitle(), QStringLiteral("分类入库汇总报表"));
    QCOMPARE(w->printTitle(), QStringLiteral("分类入库汇总报表"));
    const QString summaryFile = m_office->folder->file(QStringLiteral("summary.xls"));
    // The answer is queued before the click because the click itself asks for the file. It differs
    // from the proposed name, so the file found below was written where the answer said.
    m_office->presenter->answerFile(summaryFile);
    w->Excel1->click();
    QCOMPARE(m_office->presenter->fileRequests.last().proposedPath, QStringLiteral("分类入库汇总报表.xls"));
    QVERIFY(QFile::exists(summaryFile));

    w->ExportType->option(2)->click();
    QCOMPARE(w->chosenGrid(), w->TotalGrid2);
    QCOMPARE(w->exportTitle(), QStringLiteral("货品入库明细报表"));
    // For the detail the printed title starts with 商品 and the exported one with 货品; the summary
    // has one title for both.
    QCOMPARE(w->printTitle(), QStringLiteral("商品入库明细报表"));
    m_office->presenter->answerFile(m_office->folder->file(QStringLiteral("detail.xls")));
    w->Excel1->click();
    QCOMPARE(m_office->presenter->fileRequests.last().proposedPath, QStringLiteral("货品入库明细报表.xls"));
}

void tst_InOutReport::failedQuery()
{
    auto* w = openFromDesktop<inoutreport>(QStringLiteral("◇ 分类领货汇总"), QStringLiteral("分类领货汇总报表"));
    QVERIFY(w);
    // Dropped after the window has opened, so that its first queries succeed and the refresh is
    // what fails.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE CustType")) >= 0);
    // Emptied so that the count below covers the refresh alone: one message, although two grids
    // are filled.
    m_office->presenter->shown.clear();
    w->Ref->click();
    QCOMPARE(m_office->presenter->shown.size(), 1);
    QVERIFY(m_office->presenter->lastText().startsWith(QStringLiteral("读取数据发生错误！错误信息为：")));
    QCOMPARE(m_office->presenter->shown[0].title, QStringLiteral("发生错误"));
    QVERIFY(!w->TotalGrid1->RecordSource() && !w->TotalGrid2->RecordSource());
}

void tst_InOutReport::screenshots()
{
    if (qEnvironmentVariableIsEmpty("VEMORA_SCREENSHOT_DIR"))
        QSKIP("VEMORA_SCREENSHOT_DIR is not set");
    // Reset first, because in the assignment alone the new Office would be built while the old one
    // still existed.
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    const std::pair<const char*, const char*> entries[] = {{"goodsinreport", "◎ 货品入库报表"},
                                                           {"goodsoutreport", "◎ 货品出库报表"},
                                                           {"custinreport", "◇ 供货单位供货报表"},
                                                           {"custoutreport", "◇ 领用人领货报表"},
                                                           {"custtypeoutreport", "◇ 分类领货汇总"}};
    for (const auto& [screen, entry] : entries) {
        // The caption is taken from the screen's own member table, so the list above holds just
        // the screen name and the entry.
        const inoutreport::Member* m = inoutreport::member(QLatin1String(screen));
        QVERIFY(m);
        auto* w = openFromDesktop<inoutreport>(QString::fromUtf8(entry), QString::fromUtf16(m->caption));
        QVERIFY(w);
        choosePeriod(w->Reportdate1, ReportPeriod::ThisYear);
        // An empty report would make a useless picture, so the year must yield at least one group.
        QVERIFY(!w->summary()->isEmpty());
        QVERIFY(ListScreenSupport::screenshot(*w, QLatin1String(screen)));
        // Each window is removed before the next entry is opened.
        delete w;
    }
}

QTEST_MAIN(tst_InOutReport)
#include "tst_inoutreport.moc"
