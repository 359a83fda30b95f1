/*
 * Drives the 当前库存报表 window with mouse and key events and checks grids, totals, printed text and
 * exported columns against fixed figures. Qt Test wraps each test in init() and cleanup(), which
 * build and tear down an office with its desktop and a scripted presenter that answers dialogs.
 * Tests reach the window through open(), then read the summary in TotalGrid1 and the detail in
 * TotalGrid2 with the fixture's shown() and totals(). A row change in the summary or text in the
 * quick filter narrows the detail, and ExportType picks which of the two grids is printed or
 * exported. The last two tests produce pictures from demo data.
 */
#include "PrintSupport.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include "StockReportFixture.h"

#include "core/datalib/ResultSet.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/storagecount/storagecount.h"

#include <QAbstractButton>

using namespace StockReportFixture;

// 当前库存报表 driven through its controls: opened from the desktop, the category link, the quick filter
// replacing it and being replaced, 刷新库存 after a change elsewhere, what 汇总/明细 makes 导出 take, two
// windows side by side, and the keyboard.
class tst_storagecount : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in declaration order and calls init() and cleanup() around each of
    // them, and around each data row of a data-driven one, so no test sees stock changed by
    // another.
    void init();
    void cleanup();
    void opensFromTheDesktop();
    void categoryLinkAndQuickFilter();
    void refreshReadsTheStoredStock();
    // The _data suffix ties this slot to the test of the same name; Qt Test calls it to fill the
    // table and does not run it as a test.
    void exportTakesTheChosenGrid_data();
    void exportTakesTheChosenGrid();
    void windowsKeepTheirOwnRows();
    void screenshot();
    void printScreenshots();

private:
    // Passing a window that is already open as except makes the lookup return a different one with
    // the same title.
    storagecount* open(const QWidget* except = nullptr);
    std::unique_ptr<Office> m_office;
    std::unique_ptr<ScriptedPresenter> m_presenter;
};

namespace {

// Name, quantity and value of a category; shown() joins them with blanks, as in "文具 16.00 40.00".
const QList<int> SummaryColumns = {0, 1, 2};
const QList<int> DetailKeys = {0};

} // namespace

void tst_storagecount::init()
{
    // The office must be running before a window can be dispatched from its desktop; start()
    // reports failure through its result, so it is checked here and not in the constructor.
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_presenter = std::make_unique<ScriptedPresenter>();
}

void tst_storagecount::cleanup()
{
    // Released in the reverse order of init(), so the office is still there while the presenter
    // goes.
    m_presenter.reset();
    m_office.reset();
}

storagecount* tst_storagecount::open(const QWidget* except)
{
    // Goes through the desktop entry by its caption, marker character included; a caption that
    // matches no entry ends in a null result, which callers check first.
    if (!Desktop::dispatch(QStringLiteral("◇ 当前库存报表")))
        return nullptr;
    return opened<storagecount>(QStringLiteral("当前库存报表"), except);
}

void tst_storagecount::opensFromTheDesktop()
{
    storagecount* w = open();
    QVERIFY(w);
    QCOMPARE(w->ExportType->value(), 1);
    QVERIFY(w->Printer1->isVisibleTo(w));
    QCOMPARE(w->Ref->text(), QStringLiteral("刷新库存(&R)"));
    QCOMPARE(w->TotalGrid1->accessibleName(), QStringLiteral("分类库存汇总"));
    QCOMPARE(w->TotalGrid2->accessibleName(), QStringLiteral("当前库存报表"));
    // Two categories share the name 纸张 and stay separate rows, so grouping cannot be by name. The
    // rows add up to the totals below: 17.50 + 11.00 + 16.00 + 31.00 + 7.50 = 83.00.
    QCOMPARE(w->cFilter->accessibleName(), QStringLiteral("快速查找"));
    // Quantities with AmountDec, values with PriceDec decimals.
    QCOMPARE(shown(w->TotalGrid1, SummaryColumns),
             (QStringList{QStringLiteral("笔类 17.50 5.38"), QStringLiteral("打印机耗材 11.00 502.47"),
                          QStringLiteral("文具 16.00 40.00"), QStringLiteral("纸张 31.00 682.00"),
                          QStringLiteral("纸张 7.50 9.26")}));
    QCOMPARE(totals(w->TotalGrid1, SummaryColumns),
             (QStringList{QStringLiteral("合计"), QStringLiteral("83.00"), QStringLiteral("1239.11")}));
    // The detail is unfiltered after opening, the goods of the deleted category included.
    QCOMPARE(shown(w->TotalGrid2, DetailKeys).size(), 8);
    // The detail exceeds the summary by 4.00 pieces and 8.00 in value (87.00 against 83.00,
    // 1247.11 against 1239.11), because the summary has no row for the deleted category.
    QCOMPARE(totals(w->TotalGrid2, {0, 3, 5}),
             (QStringList{QStringLiteral("合计"), QStringLiteral("87.00"), QStringLiteral("1247.11")}));
    // Escape closes the window, as 退出 does.
    QPointer<storagecount> guard(w);
    w->TotalGrid1->setFocus();
    press(Qt::Key_Escape);
    // The guard turns null only when the window is really deleted, not just hidden; QTRY_VERIFY
    // keeps the event loop running until then.
    QTRY_VERIFY(!guard);
}

void tst_storagecount::categoryLinkAndQuickFilter()
{
    storagecount* w = open();
    QVERIFY(w);
    // Focus starts on the first row, 笔类, so one Down reaches the second category.
    w->TotalGrid1->setFocus();
    press(Qt::Key_Down); // 打印机耗材
    QCOMPARE(shown(w->TotalGrid2, DetailKeys), QStringList{QStringLiteral("E01")});
    press(Qt::Key_Down); // 文具: its own goods, not those of 笔类
    QCOMPARE(shown(w->TotalGrid2, DetailKeys), (QStringList{QStringLiteral("A10"), QStringLiteral("A1")}));
    QCOMPARE(totals(w->TotalGrid2, {3, 5}), (QStringList{QStringLiteral("16.00"), QStringLiteral("40.00")}));

    // The text searches every category, replacing the link.
    typeInto(w->cFilter, QStringLiteral("纸"));
    QCOMPARE(shown(w->TotalGrid2, DetailKeys), (QStringList{QStringLiteral("C01"), QStringLiteral("C02")}));
    QCOMPARE(totals(w->TotalGrid2, {3}), QStringList{QStringLiteral("38.50")});
    // 打印 takes the grid that 汇总/明细 chooses, the detail with the filter it has.
    const PrintSupport::Printed summary = PrintSupport::printThrough(w->Printer1);
    QCOMPARE(summary.title, QStringLiteral("分类库存汇总"));
    QVERIFY2(summary.text.contains(QStringLiteral("打印机耗材")) && summary.text.contains(QStringLiteral("1239.11")),
             qPrintable(summary.text));
    QTest::mouseClick(w->ExportType->option(2), Qt::LeftButton);
    const PrintSupport::Printed detail = PrintSupport::printThrough(w->Printer1);
    QCOMPARE(detail.title, QStringLiteral("当前库存报表"));
    QVERIFY2(detail.text.contains(QStringLiteral("C02")) && !detail.text.contains(QStringLiteral("E01")),
             qPrintable(detail.text));
    // The printed total follows the filter as well: 38.50 and not the 87.00 of all goods.
    QVERIFY(detail.text.contains(QStringLiteral("38.50")));
    // Another column of the same row is no other category.
    w->TotalGrid1->setFocus();
    press(Qt::Key_Right);
    QCOMPARE(shown(w->TotalGrid2, DetailKeys).size(), 2);
    // Another row links again and drops the text's filter; the box keeps the text.
    press(Qt::Key_Up);
    QCOMPARE(shown(w->TotalGrid2, DetailKeys), QStringList{QStringLiteral("E01")});
    QCOMPARE(w->cFilter->text(), QStringLiteral("纸"));
}

void tst_storagecount::refreshReadsTheStoredStock()
{
    storagecount* w = open();
    QVERIFY(w);
    w->TotalGrid1->setFocus();
    press(Qt::Key_Down);
    QCOMPARE(shown(w->TotalGrid2, DetailKeys).size(), 1);
    // Another program instance takes two 订书机 out.
    QVERIFY(ListScreenSupport::otherInstanceExecutes(QStringLiteral(
        "INSERT INTO Trans (TransId, TransTypeId, CustId, UserId, TransCode, TransDate) VALUES "
        "(20, -1, 2, 0, 'CK20240315001', '2024-03-15')")));
    QVERIFY(ListScreenSupport::otherInstanceExecutes(
        QStringLiteral("INSERT INTO List (ListId, TransId, GoodsId, ListCount) VALUES (30, 20, 1, -20000)")));
    QVERIFY(ListScreenSupport::otherInstanceExecutes(
        QStringLiteral("UPDATE Goods SET GoodsStorage = GoodsStorage - 20000 WHERE GoodsId = 1")));
    // Alt+R is the access key of 刷新库存(&R).
    press(Qt::Key_R, Qt::AltModifier);
    // 文具 falls from 16.00 to 14.00. The refresh also drops the category link, so the detail is
    // back to 8 rows, with 87.00 - 2.00 = 85.00 in stock and 5.00 less in value.
    QCOMPARE(shown(w->TotalGrid1, {0, 1}).at(2), QStringLiteral("文具 14.00"));
    QCOMPARE(shown(w->TotalGrid2, DetailKeys).size(), 8);
    QCOMPARE(totals(w->TotalGrid2, {3, 5}),
             (QStringList{QStringLiteral("85.00"), QStringLiteral("1242.11")}));
}

void tst_storagecount::exportTakesTheChosenGrid_data()
{
    // Each expected column starts with the caption and ends with the last goods or category; the
    // 合计 row is not part of the export.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::newRow("汇总") << 1 << QStringLiteral("分类库存汇总")
                          << QStringList{"t:类别", "t:纸张", "t:纸张", "t:文具", "t:打印机耗材", "t:笔类"};
    QTest::newRow("明细") << 2 << QStringLiteral("当前库存报表") << QStringList{"t:编号", "t:C02", "t:C01"};
}

void tst_storagecount::exportTakesTheChosenGrid()
{
    QFETCH(int, choice);
    QFETCH(QString, title);
    QFETCH(QStringList, firstColumn);
    // The exported workbook is read back by an outside Python interpreter, so without it the test
    // is skipped and does not fail.
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    storagecount* w = open();
    QVERIFY(w);
    // The summary sorted by name descending, the detail narrowed by the quick filter and sorted by stock.
    w->TotalGrid1->headerclick(0);
    w->TotalGrid1->headerclick(0);
    typeInto(w->cFilter, QStringLiteral("纸"));
    // Sorting by stock puts C02 (7.50) before C01 (31.00), the reverse of the order after
    // filtering, so the export proves that it follows the sort.
    w->TotalGrid2->headerclick(3);
    QTest::mouseClick(w->ExportType->option(choice), Qt::LeftButton);
    QString error;
    const QStringList exported = exportedFirstColumn(
        *m_presenter, w->Excel1, m_office->folder->file(QStringLiteral("out.xls")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The proposed file name comes from the title of the chosen grid, so it changes with
    // ExportType too.
    QCOMPARE(m_presenter->fileRequests.last().proposedPath, title + QStringLiteral(".xls"));
    QCOMPARE(exported, firstColumn);
}

void tst_storagecount::windowsKeepTheirOwnRows()
{
    storagecount* first = open();
    QVERIFY(first);
    typeInto(first->cFilter, QStringLiteral("B0"));
    // The first window has the same title and stays open, so it has to be excluded from the
    // lookup.
    storagecount* second = open(first);
    QVERIFY(second && second != first);
    // Filters act on the result set behind the grid; sharing one would let the text typed in the
    // first window hide rows in the second.
    QVERIFY(second->detail() != first->detail());
    QCOMPARE(shown(second->TotalGrid2, DetailKeys).size(), 8);
    QCOMPARE(shown(first->TotalGrid2, DetailKeys),
             (QStringList{QStringLiteral("B01"), QStringLiteral("B02")}));
    QCOMPARE(totals(first->TotalGrid2, {3}), QStringList{QStringLiteral("17.50")});
    QCOMPARE(totals(second->TotalGrid2, {3}), QStringList{QStringLiteral("87.00")});
}

void tst_storagecount::screenshot()
{
    // Replaces the office that init() started. The assignment destroys the old one before start()
    // opens the demo content.
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    storagecount* w = open();
    QVERIFY(w);
    QVERIFY(w->detail()->count() > 0);
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("storagecount")));
}

void tst_storagecount::printScreenshots()
{
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    // Without a target directory there is nowhere to keep the pictures, so the test does nothing
    // in an ordinary run.
    if (dir.isEmpty())
        QSKIP("VEMORA_SCREENSHOT_DIR is not set");
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    storagecount* w = open();
    QVERIFY(w);
    QTest::mouseClick(w->ExportType->option(2), Qt::LeftButton);
    const QString pdf = m_office->folder->file(QStringLiteral("printed.pdf"));
    // Prints to a file in the office's own folder instead of a device; the fixed A4 size keeps the
    // page layout independent of the machine's default.
    PrinterSettings::setOutputFile(pdf);
    PrinterSettings::printer().setPageSize(QPageSize(QPageSize::A4));
    // The dialog, and the preview it opens, as the operator sees them.
    QVERIFY(PrintSupport::withDialog(w->Printer1, [](print80* dialog) {
        QVERIFY(ListScreenSupport::screenshot(*dialog, QStringLiteral("print")));
        // The click on Command3 does not return while the modal preview is open. The timer is
        // therefore set before it and fires inside the preview's event loop, where it takes the
        // picture and closes the preview so that the click can return.
        QTimer::singleShot(0, [] {
            QWidget* preview = QApplication::activeModalWidget();
            QVERIFY(preview && preview->objectName() == QStringLiteral("ReportPreview"));
            preview->resize(900, 760);
            QVERIFY(ListScreenSupport::screenshot(*preview, QStringLiteral("preview")));
            preview->close();
        });
        QTest::mouseClick(dialog->Command3, Qt::LeftButton);
        dialog->close();
    }));
    // The first printed page, portrait and landscape.
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        PrinterSettings::printer().setPageOrientation(orientation);
        QVERIFY(PrintSupport::withDialog(w->Printer1, [](print80* dialog) {
            QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        }));
        const QString name = orientation == QPageLayout::Portrait ? QStringLiteral("print-portrait")
                                                                  : QStringLiteral("print-landscape");
        // Both orientations print to the same PDF, so each is converted before the next pass
        // overwrites it. With -singlefile the name gets no page number, only the extension;
        // execute() gives 0 only when the tool started and succeeded.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), pdf, QDir(dir).filePath(name)}),
                 0);
    }
    // The printer settings are reached through static calls and are not owned by this test, so
    // orientation and output file are put back for whatever prints next.
    PrinterSettings::printer().setPageOrientation(QPageLayout::Portrait);
    PrinterSettings::setOutputFile({});
}

QTEST_MAIN(tst_storagecount)
#include "tst_storagecount.moc"
