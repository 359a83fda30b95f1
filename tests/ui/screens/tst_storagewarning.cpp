#include "PrintSupport.h"
#include "StockReportFixture.h"

#include "core/datalib/ResultSet.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/storagewarning/storagewarning.h"

#include <QAbstractButton>

using namespace StockReportFixture;

// 超限预警库存报表 driven through its controls: opened from the desktop's warning line, the two lists with
// their limit column and title, stock saved elsewhere showing when a list is built again, the tree and the
// quick filter.
class tst_storagewarning : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsFromTheWarningLine();
    void treeAndQuickFilter();
    void screenshot();

private:
    std::unique_ptr<Office> m_office;
    std::unique_ptr<ScriptedPresenter> m_presenter;
};

namespace {

// 编号, 当前库存, the limit
const QList<int> Figures = {0, 3, 4};

} // namespace

void tst_storagewarning::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_presenter = std::make_unique<ScriptedPresenter>();
}

void tst_storagewarning::cleanup()
{
    m_presenter.reset();
    m_office.reset();
}

void tst_storagewarning::listsFromTheWarningLine()
{
    // 胶棒 of the deleted category is short of 10 and above 0, but the lists leave it out, and the desktop's
    // figures count what the lists show.
    QCOMPARE(m_office->desktop->Warning()->text(), QStringLiteral("库存不足货品：2.00　库存超限货品：2.00"));
    QTest::mouseClick(m_office->desktop->Warning(), Qt::LeftButton);
    storagewarning* w = opened<storagewarning>(QStringLiteral("超限预警库存报表"));
    QVERIFY(w);
    QCOMPARE(PrintSupport::printThrough(w->Printer1).title, QStringLiteral("告急库存预警报表"));
    QCOMPARE(w->TotalGrid1->columnCaption(4), QStringLiteral("下限"));
    QCOMPARE(w->TotalGrid1->accessibleName(), QStringLiteral("告急库存预警报表"));
    QCOMPARE(shown(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("B02 -0.50 0.00"), QStringLiteral("B01 18.00 20.00")}));
    QCOMPARE(totals(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("合计"), QStringLiteral("17.50"), QString()}));

    // Stock saved elsewhere shows when a list is built again: 订书机 goes above its limit of 16.
    QVERIFY(ListScreenSupport::otherInstanceExecutes(
        QStringLiteral("UPDATE Goods SET GoodsStorage = 160001 WHERE GoodsId = 1")));
    QTest::mouseClick(w->ExportType->option(2), Qt::LeftButton);
    QCOMPARE(w->TotalGrid1->columnCaption(4), QStringLiteral("上限"));
    QCOMPARE(shown(w->TotalGrid1, Figures),
             (QStringList{QStringLiteral("A10 16.00 16.00"), QStringLiteral("C01 31.00 0.00"),
                          QStringLiteral("E01 11.00 10.00")}));
    if (ExportReader::available()) {
        QString error;
        const QStringList exported = exportedFirstColumn(
            *m_presenter, w->Excel1, m_office->folder->file(QStringLiteral("out.xls")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_presenter->fileRequests.last().proposedPath, QStringLiteral("超限库存预警报表.xls"));
        QCOMPARE(exported, (QStringList{"t:编号", "t:A10", "t:C01", "t:E01"}));
    }
}

void tst_storagewarning::treeAndQuickFilter()
{
    QVERIFY(Desktop::dispatch(QStringLiteral("◇ 超限预警库存报表")));
    storagewarning* w = opened<storagewarning>(QStringLiteral("超限预警库存报表"));
    QVERIFY(w);
    typeInto(w->cFilter, QStringLiteral("QB"));
    QCOMPARE(shown(w->TotalGrid1, {0}), QStringList{QStringLiteral("B02")});
    QCOMPARE(totals(w->TotalGrid1, {3}), QStringList{QStringLiteral("-0.50")});
    // 文具 itself has no short goods: those of 笔类 are not its own.
    QVERIFY(chooseNode(w->Tree1, QStringLiteral("文具")));
    QVERIFY(shown(w->TotalGrid1, {0}).isEmpty());
    QVERIFY(chooseNode(w->Tree1, QStringLiteral("笔类")));
    QCOMPARE(shown(w->TotalGrid1, {0}).size(), 2);
    // A new list is unfiltered.
    QTest::mouseClick(w->ExportType->option(2), Qt::LeftButton);
    QCOMPARE(shown(w->TotalGrid1, {0}).size(), 2);
}

void tst_storagewarning::screenshot()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    QVERIFY(Desktop::dispatch(QStringLiteral("◇ 超限预警库存报表")));
    storagewarning* w = opened<storagewarning>(QStringLiteral("超限预警库存报表"));
    QVERIFY(w);
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("storagewarning")));
}

QTEST_MAIN(tst_storagewarning)
#include "tst_storagewarning.moc"
