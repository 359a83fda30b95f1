#include "PrintSupport.h"
#include "StockReportFixture.h"

#include "core/datalib/ResultSet.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"

#include <QComboBox>
#include <QDateEdit>

using namespace StockReportFixture;

// 万能库存报表 driven through its controls: opened from its entry and from the daily figures, today's
// figures, a preset, days picked by hand and run with Enter or 刷新, the tree and the quick filter replacing
// each other, a refresh dropping both, a failed query, and an export of what the grid shows.
class tst_storagecountdynamic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTodaysFigures();
    void periodsFromPresetsAndByHand();
    void treeAndQuickFilter();
    void failedQueryLeavesTheGridDetached();
    void exportGivesTheRowsShown();
    void screenshot();

private:
    storagecountdynamic* open();
    std::unique_ptr<Office> m_office;
    std::unique_ptr<ScriptedPresenter> m_presenter;
};

namespace {

// 编号, 上期结存, 本期入库, 本期出库, 本期发生, 期末结存, 当前库存
const QList<int> Figures = {0, 3, 4, 5, 6, 7, 8};

} // namespace

void tst_storagecountdynamic::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_presenter = std::make_unique<ScriptedPresenter>();
}

void tst_storagecountdynamic::cleanup()
{
    m_presenter.reset();
    m_office.reset();
}

storagecountdynamic* tst_storagecountdynamic::open()
{
    if (!Desktop::dispatch(QStringLiteral("◇ 万能库存报表")))
        return nullptr;
    return opened<storagecountdynamic>(QStringLiteral("万能库存报表"));
}

void tst_storagecountdynamic::opensOnTodaysFigures()
{
    // From the line of daily figures as from the entry.
    QTest::mouseClick(m_office->desktop->StorageTips(), Qt::LeftButton);
    storagecountdynamic* w = opened<storagecountdynamic>(QStringLiteral("万能库存报表"));
    QVERIFY(w);
    const PrintSupport::Printed printed = PrintSupport::printThrough(w->Printer1);
    QVERIFY(printed.opened);
    QCOMPARE(printed.title, QStringLiteral("万能库存报表"));
    QVERIFY2(printed.text.contains(QStringLiteral("万能库存报表")), qPrintable(printed.text));
    QCOMPARE(w->TotalGrid1->accessibleName(), QStringLiteral("万能库存报表"));
    QCOMPARE(w->Reportdate1->period().first, Today);
    QCOMPARE(w->Reportdate1->period().last, Today);
    // Today's stock-taking: 订书机 lost one, 中性笔 gained two; the day's opening and closing stock come from
    // the lines, the current stock from the goods.
    QCOMPARE(shown(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("C02 7.50 0.00 0.00 0.00 7.50 7.50"),
                          QStringLiteral("A10 11.00 0.00 1.00 -1.00 10.00 16.00"),
                          QStringLiteral("C01 25.00 0.00 0.00 0.00 25.00 31.00"),
                          QStringLiteral("A1 0.00 0.00 0.00 0.00 0.00 0.00"),
                          QStringLiteral("E01 0.00 0.00 0.00 0.00 0.00 11.00"),
                          QStringLiteral("B02 -0.50 0.00 0.00 0.00 -0.50 -0.50"),
                          QStringLiteral("B01 20.00 2.00 0.00 2.00 22.00 18.00")}));
    QCOMPARE(totals(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("合计"), QStringLiteral("63.00"), QStringLiteral("2.00"),
                          QStringLiteral("1.00"), QStringLiteral("1.00"), QStringLiteral("64.00"),
                          QStringLiteral("83.00")}));
}

void tst_storagecountdynamic::periodsFromPresetsAndByHand()
{
    storagecountdynamic* w = open();
    QVERIFY(w);
    // 显示所有 chosen with the keyboard runs at once: nothing before, every line in the closing stock.
    QComboBox* presets = w->Reportdate1->Combo1;
    presets->setFocus();
    presets->showPopup();
    QApplication::processEvents();
    for (int i = 0; i < ReportPeriod::All; ++i)
        QTest::keyClick(presets->view(), Qt::Key_Down);
    QTest::keyClick(presets->view(), Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(w->Reportdate1->period().first, QDate(1900, 1, 1));
    QCOMPARE(totals(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("合计"), QStringLiteral("0.00"), QStringLiteral("99.50"),
                          QStringLiteral("16.50"), QStringLiteral("83.00"), QStringLiteral("83.00"),
                          QStringLiteral("83.00")}));

    // The month typed by hand runs with Enter in the picker.
    w->Reportdate1->dtp1->setDate(StockFixture::First);
    w->Reportdate1->dtp2->setDate(StockFixture::Last);
    w->Reportdate1->dtp2->setFocus();
    press(Qt::Key_Return);
    QCOMPARE(shown(w->TotalGrid1, Figures).at(1), QStringLiteral("A10 14.00 8.00 4.00 4.00 18.00 16.00"));
    // A first day after the last: no movement, the closing stock is the opening stock.
    w->Reportdate1->dtp1->setDate(StockFixture::Last.addDays(5));
    press(Qt::Key_R, Qt::AltModifier);
    QCOMPARE(shown(w->TotalGrid1, Figures).at(1), QStringLiteral("A10 16.00 0.00 0.00 0.00 16.00 16.00"));
}

void tst_storagecountdynamic::treeAndQuickFilter()
{
    storagecountdynamic* w = open();
    QVERIFY(w);
    // 文具 shows its own goods, not those of 笔类; the totals follow.
    QVERIFY(chooseNode(w->Tree1, QStringLiteral("文具")));
    QCOMPARE(shown(w->TotalGrid1, {0}), (QStringList{QStringLiteral("A10"), QStringLiteral("A1")}));
    QCOMPARE(totals(w->TotalGrid1, {8}), QStringList{QStringLiteral("16.00")});
    // The text replaces the category, over every category.
    typeInto(w->cFilter, QStringLiteral("b0"));
    QCOMPARE(shown(w->TotalGrid1, {0}), (QStringList{QStringLiteral("B02"), QStringLiteral("B01")}));
    QVERIFY(chooseNode(w->Tree1, QStringLiteral("纸张")));
    QCOMPARE(shown(w->TotalGrid1, {0}), QStringList{QStringLiteral("C01")});
    // A refresh shows every goods again.
    w->Ref->click();
    QCOMPARE(shown(w->TotalGrid1, {0}).size(), 7);
    QCOMPARE(totals(w->TotalGrid1, {8}), QStringList{QStringLiteral("83.00")});
}

void tst_storagecountdynamic::failedQueryLeavesTheGridDetached()
{
    storagecountdynamic* w = open();
    QVERIFY(w);
    QVERIFY(ListScreenSupport::otherInstanceExecutes(QStringLiteral("ALTER TABLE List RENAME TO Lines")));
    w->Ref->click();
    QVERIFY(!w->TotalGrid1->RecordSource());
    QVERIFY(!w->rows());
    QVERIFY(m_presenter->lastText().startsWith(QStringLiteral("读取数据发生错误！错误信息为：\n")));
    QCOMPARE(m_presenter->shown.last().title, QStringLiteral("发生错误"));
    // A tree click on the detached grid does nothing.
    QVERIFY(chooseNode(w->Tree1, QStringLiteral("文具")));
    QVERIFY(ListScreenSupport::otherInstanceExecutes(QStringLiteral("ALTER TABLE Lines RENAME TO List")));
    w->Ref->click();
    QCOMPARE(shown(w->TotalGrid1, {0}).size(), 7);
}

void tst_storagecountdynamic::exportGivesTheRowsShown()
{
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    storagecountdynamic* w = open();
    QVERIFY(w);
    typeInto(w->cFilter, QStringLiteral("纸"));
    w->TotalGrid1->headerclick(8);
    QString error;
    const QStringList exported = exportedFirstColumn(
        *m_presenter, w->Excel1, m_office->folder->file(QStringLiteral("out.xls")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_presenter->fileRequests.last().proposedPath, QStringLiteral("万能库存报表.xls"));
    QCOMPARE(exported, (QStringList{"t:编号", "t:C02", "t:C01"}));
}

void tst_storagecountdynamic::screenshot()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    storagecountdynamic* w = open();
    QVERIFY(w);
    w->Reportdate1->dtp1->setDate(Today.addDays(-Today.day() + 1));
    w->Ref->click();
    QVERIFY(w->rows()->count() > 0);
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("storagecountdynamic")));
}

QTEST_MAIN(tst_storagecountdynamic)
#include "tst_storagecountdynamic.moc"
