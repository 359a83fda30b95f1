/*
 * Takes a sheet through the import dialog and checks by SQL what reaches the database. Most cases
 * go the operator's way: start() sets up a program folder and a main window, a ScriptedPresenter
 * is given the file name to answer with, whenOpen() queues the work on the dialog, and only then
 * is the list's 导入 clicked, since that click returns only when the modal dialog has closed. The
 * case on errors builds the dialog itself from rows in memory and works on it step by step. Folder
 * and window are replaced by each start(), while the temporary directory with the sheets stays.
 */
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "support/ScriptedPresenter.h"
#include "support/StockInvariants.h"
#include "support/TestFolder.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/import_.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/screens/cust/cust.h"
#include "ui/screens/goods/goods.h"
#include "ui/screens/importdialog/importdialog.h"

#include "ListScreenSupport.h"
#include "core/proc/PythonReader.h"

#include <QAccessible>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The 导入 of the list screens and its dialog: the file's columns matched by caption and changed by the
// operator, the rows in error listed, skipped only when chosen, and the goods of our own export given back.
class tst_importdialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void ownExportGivesBackTheGoods_data();
    void ownExportGivesBackTheGoods();
    void errorsListedAndSkippedOnlyWhenChosen();
    void suppliersFromTheirList();
    void sheetChosenInTheDialog();

private:
    void start(TestFolder::Content content);
    // Runs `work` on the import dialog once the list's 导入 has opened it.
    static void whenOpen(const std::function<void(importdialog&)>& work);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QMainWindow> m_main;
    // Apart from m_folder, so a file exported from one program folder is still there after start()
    // has replaced that folder with the next.
    QTemporaryDir m_dir;
};

namespace {

// Every goods as its row in the list shows it, in name order.
QStringList storedGoods()
{
    // The category is left out, as the import puts all goods under one. GoodsKey and GoodsId
    // settle the order of goods with equal names, so two folders compare line by line. In SQL a
    // NULL in one column makes the whole joined text NULL.
    return ListScreenSupport::stored(
        QStringLiteral("SELECT GoodsName || '|' || GoodsUnits || '|' || GoodsStorage || '|' || GoodsKey || "
                       "'|' || GoodsCode || "
                       "'|' || GoodsPinYin || '|' || GoodsInPrice || '|' || GoodsOutPrice || '|' || "
                       "GoodsUpStorage || '|' || "
                       "GoodsDownStorage || '|' || GoodsCost || '|' || GoodsMemo FROM Goods ORDER BY "
                       "GoodsName, GoodsKey, GoodsId"));
}

// Four data rows under a caption row. Rows 2 and 6 are good; row 3 has no name and row 4 has its
// price in words, faults the dialog can tell apart only after the columns are mapped.
SheetTable faultySheet()
{
    SheetTable t;
    t.append(1, {QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("类别"),
                 QStringLiteral("单价"), QStringLiteral("数量")});
    t.append(2, {QStringLiteral("得力订书机"), QStringLiteral("个"), QStringLiteral("文具"), 18.5, 3.0});
    t.append(3, {QVariant(), QStringLiteral("包"), QStringLiteral("纸张"), 23.0, 10.0});
    t.append(4, {QStringLiteral("晨光中性笔"), QStringLiteral("支"), QStringLiteral("笔类"),
                 QStringLiteral("一元五"), 100.0});
    // Numbered 6 with no row 5, so a dialog that counted rows instead of keeping the sheet's own
    // numbers would be noticed. The empty quantity is not an error: the goods come in with a stock
    // of 0.
    t.append(6, {QStringLiteral("回形针"), QStringLiteral("盒"), QStringLiteral("文具"), 2.0, QVariant()});
    return t;
}

} // namespace

// Can be called more than once in a case: the former window and folder are taken down first, so
// the new folder is opened with nothing of the old one left.
void tst_importdialog::start(TestFolder::Content content)
{
    cleanup();
    // A fixed moment, so that nothing read from Clock depends on the day the test is run.
    Clock::setNow(QDateTime(QDate(2026, 12, 25), QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>(content);
    ListScreenSupport::copyPictures(m_folder->path());
    QVERIFY(m_folder->open());
    m_main = std::make_unique<QMainWindow>();
    m_main->resize(1024, 700);
    setMainWindow(m_main.get());
    m_main->show();
}

// Qt Test calls this after each test function and each of its data rows, and start() calls it too,
// so it must also work when nothing has been set up yet.
void tst_importdialog::cleanup()
{
    // The shared pointer is cleared before the window it points to is deleted; the window then
    // goes before the folder whose data its screens show.
    setMainWindow(nullptr);
    m_main.reset();
    m_folder.reset();
}

void tst_importdialog::whenOpen(const std::function<void(importdialog&)>& work)
{
    // Must be called before the click that opens the dialog: the timer fires in the dialog's own
    // event loop, while the click is still waiting. `work` is captured by copy because whenOpen()
    // has returned by then.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<importdialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        work(*dialog);
        // A failed check inside `work` returns from `work` alone and leaves the dialog open;
        // rejecting it here lets the waiting click return instead of hanging the run.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// One row for each file format; the same name is used for writing the export and for reading it
// back.
void tst_importdialog::ownExportGivesBackTheGoods_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Excel 5.0") << "货品资料.xls";
    QTest::newRow("xlsx") << "货品资料.xlsx";
    QTest::newRow("csv") << "货品资料.csv";
}

void tst_importdialog::ownExportGivesBackTheGoods()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    start(TestFolder::Content::Demo);
    const QStringList exported = storedGoods();
    // Without this, two empty lists would compare equal at the end and the case would prove
    // nothing.
    QVERIFY(exported.size() > 5);
    {
        // The block ends this presenter before the second one is created for the import.
        ScriptedPresenter messages;
        goods* list = xpform::open<goods>();
        QVERIFY(list);
        // The answer is laid ready first, as the click itself asks for the file name.
        messages.answerFile(path);
        list->Excel->click();
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("当前内容已保存")),
                 qPrintable(messages.lastText()));
        list->close();
    }

    // Into a new program folder, under the one category the export does not carry.
    start(TestFolder::Content::Empty);
    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName, GoodsTypeParentId) VALUES (1, '办公用品', 0)")));
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Setting (SettingId, SettingValue) VALUES ('GoodsType', '1')")));
    ScriptedPresenter messages;
    goods* list = xpform::open<goods>();
    QVERIFY(list);
    QCOMPARE(list->Import->text(), QStringLiteral("导入(&I)"));
    messages.answerFile(path);
    whenOpen([](importdialog& d) {
        QVERIFY(d.Totals->text().contains(QStringLiteral("行有错误")));
        // Each row of the sheet is listed as an error, because the export names no category and
        // none has been chosen as the default.
        QCOMPARE(d.Errors->rowCount(), d.import().check().rows); // no category yet
        // Choosing the default category checks the rows again at once: the error list is already
        // empty on the next line, with no events processed in between.
        d.DefaultType->setCurrentIndex(d.DefaultType->findText(QStringLiteral("办公用品")));
        QCOMPARE(d.Errors->rowCount(), 0);
        d.Over->click();
    });
    // Returns after the dialog has closed, so the work queued above has been done when the
    // messages are read.
    list->Import->click();
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("导入完成！")),
             qPrintable(messages.texts().join('\n')));
    QCOMPARE(storedGoods(), exported);
    QCOMPARE(list->Xpgrid1->view()->count(), exported.size()); // the list refreshed
    QCOMPARE(brokenFolderInvariants(m_folder->path()), QStringList());
    list->close();
}

void tst_importdialog::errorsListedAndSkippedOnlyWhenChosen()
{
    start(TestFolder::Content::Empty);
    ScriptedPresenter messages;
    // Built directly and opened with show(), not as a modal call, so the checks can run in the
    // test function itself. The rows come from faultySheet().
    importdialog d(SheetImport::Target::Goods, faultySheet(), QStringLiteral("/home/office/库存.xlsx"));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // 名称 and 单价 name no field: the operator maps them.
    auto* nameColumn = qobject_cast<QComboBox*>(d.Preview->cellWidget(0, 0));
    // Row 0 of the preview holds a field choice for each column of the sheet: column 3 is 单价 and
    // column 4 is 数量.
    auto* priceColumn = qobject_cast<QComboBox*>(d.Preview->cellWidget(0, 3));
    auto* countColumn = qobject_cast<QComboBox*>(d.Preview->cellWidget(0, 4));
    QVERIFY(nameColumn && priceColumn && countColumn);
    QCOMPARE(nameColumn->currentText(), QStringLiteral("（不导入）"));
    QCOMPARE(qobject_cast<QComboBox*>(d.Preview->cellWidget(0, 2))->currentText(),
             QStringLiteral("货品类别"));
    // While no column is mapped to 品名规格 all four data rows count as errors, even the two good
    // ones.
    QCOMPARE(d.Errors->rowCount(), 4);
    // findText() gives -1 for a caption that is not offered, which would leave the column without
    // a choice and show up in the error count below.
    nameColumn->setCurrentIndex(nameColumn->findText(QStringLiteral("品名规格")));
    priceColumn->setCurrentIndex(priceColumn->findText(QStringLiteral("参考入库价")));
    countColumn->setCurrentIndex(countColumn->findText(QStringLiteral("初始库存")));
    // Each change of a choice has checked the rows again; what remains are the real faults in
    // sheet rows 3 and 4, with the sheet's row number in the first column.
    QCOMPARE(d.Errors->rowCount(), 2);
    QCOMPARE(d.Errors->item(0, 0)->text(), QStringLiteral("3"));
    QCOMPARE(d.Errors->item(0, 1)->text(), QStringLiteral("请输入品名规格！"));
    QCOMPARE(d.Errors->item(1, 0)->text(), QStringLiteral("4"));
    QCOMPARE(d.Errors->item(1, 1)->text(), QStringLiteral("“参考入库价”不是数字：一元五"));
    // Only 文具 is announced, as the good rows 2 and 6 both use it; 纸张 and 笔类 appear only in rows
    // with errors, so they would not be created.
    QCOMPARE(d.Totals->text(), QStringLiteral("共 4 行数据，2 行有错误；将新建类别：文具。"));
    // One row of field choices and four of data. The last, at index 4, carries the heading 6, its
    // row number in the sheet.
    QCOMPARE(d.Preview->rowCount(), 5);
    QCOMPARE(d.Preview->item(4, 0)->text(), QStringLiteral("回形针"));
    QCOMPARE(d.Preview->verticalHeaderItem(4)->text(), QStringLiteral("6"));

    // Every control is named for a screen reader, and the field choices are reached by keyboard.
    for (QWidget* w : d.findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
             qobject_cast<QTableWidget*>(w) || qobject_cast<QProgressBar*>(w)) &&
            w->isVisible() && (w->focusPolicy() != Qt::NoFocus || qobject_cast<QProgressBar*>(w)))
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
    QVERIFY(ListScreenSupport::screenshot(d, QStringLiteral("importdialog")));
    nameColumn->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.Preview->cellWidget(0, 1));

    // With errors present and skipping not chosen, the import refuses as a whole: the two good
    // rows are not stored either, and the dialog stays open for another try.
    d.Over->click();
    QCOMPARE(messages.lastText(), QStringLiteral("有 2 行数据有错误，请修改文件，或选择“跳过有错误的行”！"));
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT count(*) FROM Goods")), QStringList{"0"});
    QVERIFY(d.isVisible());

    QTest::keyClick(d.SkipErrors, Qt::Key_Space);
    QVERIFY(d.SkipErrors->isChecked());
    d.Over->click();
    // The counts follow from the sheet: rows 2 and 6 are new, 3 and 4 skipped, 文具 is the one new
    // category, and one document holds the opening stock.
    QCOMPARE(messages.lastText(),
             QStringLiteral("导入完成！\n新增 2 条，更新 0 条，跳过已存在的 0 条，跳过有错误的 2 "
                            "条，新建类别 1 个，初始库存单据 1 张。"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Progress->value(), d.Progress->maximum());
    // Stored quantities carry four implied decimals, so 3.0 becomes 30000.
    QCOMPARE(ListScreenSupport::stored(
                 QStringLiteral("SELECT GoodsName || ':' || GoodsStorage FROM Goods ORDER BY GoodsId")),
             (QStringList{"得力订书机:30000", "回形针:0"}));
}

void tst_importdialog::suppliersFromTheirList()
{
    // Only the making of the workbook needs openpyxl, so a machine without it skips the case
    // rather than failing it.
    if (!PythonReader::hasModule(QStringLiteral("openpyxl")))
        QSKIP("python3-openpyxl is not installed");
    const QString path = m_dir.filePath(QStringLiteral("供货单位.xlsx"));
    QString error;
    // The path reaches the script as sys.argv[1]. The second supplier's phone is written as the
    // number 574, not as text, to see that it is stored as plain 574.
    PythonReader::run(QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.Workbook()
ws = book.active
ws.append(['名称', '类别', '联系人', '联系电话', '联系地址'])
ws.append(['上海晨光文具', '文具厂家', '王经理', '021-57475621', '上海市奉贤区'])
ws.append(['宁波得力集团', '文具厂家', '李经理', 574, '浙江省宁海县'])
book.save(sys.argv[1])
print('{}')
)"),
                      {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    start(TestFolder::Content::Empty);
    ScriptedPresenter messages;
    cust* list = xpform::open<cust>(AppState::_CustIn);
    QVERIFY(list);
    messages.answerFile(path);
    // No default category is chosen here: the sheet has its own 类别 column, so the rows are free of
    // errors from the start.
    whenOpen([](importdialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("导入供货单位资料"));
        QCOMPARE(d.Errors->rowCount(), 0);
        d.Over->click();
    });
    list->Import->click();
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("导入完成！\n新增 2 条")),
             qPrintable(messages.lastText()));
    QCOMPARE(list->Xpgrid1->view()->count(), 2); // the list refreshed
    // The joined category was not in the empty folder, so the import created it. The letters in
    // CustPinYin are not in the sheet either: they are the pinyin initials of the name.
    QCOMPARE(
        ListScreenSupport::stored(QStringLiteral(
            "SELECT CustName || '|' || CustPhone || '|' || CustPinYin || '|' || t.CustTypeName || '|' || "
            "t.CustType FROM Cust JOIN CustType t USING (CustTypeId) ORDER BY CustId")),
        (QStringList{"上海晨光文具|021-57475621|SHCGWJ|文具厂家|-2", "宁波得力集团|574|NBDLJT|文具厂家|-2"}));
    list->close();
}

void tst_importdialog::sheetChosenInTheDialog()
{
    // Instructions on the first sheet, the goods on the second, which the book opens on.
    if (!PythonReader::hasModule(QStringLiteral("openpyxl")))
        QSKIP("python3-openpyxl is not installed");
    const QString path = m_dir.filePath(QStringLiteral("两张表.xlsx"));
    QString error;
    // book.active counts from 0, so 1 is the sheet 货品. Its two prices differ on purpose: ¥3.5 must
    // be read as 3.5, and 12,5 must be refused.
    PythonReader::run(QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.Workbook()
ws = book.active
ws.title = '填写说明'
ws.append(['请在“货品”表中填写，每行一种货品'])
goods = book.create_sheet('货品')
goods.append(['品名规格', '单位', '货品类别', '参考入库价'])
goods.append(['订书钉', '盒', '文具', '¥3.5'])
goods.append(['长尾夹', '盒', '文具', '12,5'])
book.active = 1
book.save(sys.argv[1])
print('{}')
)"),
                      {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    start(TestFolder::Content::Empty);
    ScriptedPresenter messages;
    goods* list = xpform::open<goods>();
    QVERIFY(list);
    messages.answerFile(path);
    whenOpen([](importdialog& d) {
        // Both sheets are offered, and the one the book opens on is chosen, not simply the first.
        QCOMPARE(d.SheetChoice->count(), 2);
        QCOMPARE(d.SheetChoice->currentText(), QStringLiteral("货品"));
        QCOMPARE(d.Totals->text(), QStringLiteral("共 2 行数据，1 行有错误；将新建类别：文具。"));
        QCOMPARE(d.Errors->item(0, 1)->text(), QStringLiteral("“参考入库价”不是数字：12,5"));
        // What the check found is read out with the label's name.
        QAccessibleInterface* totals = QAccessible::queryAccessibleInterface(d.Totals);
        QVERIFY(totals);
        QCOMPARE(totals->text(QAccessible::Name), QStringLiteral("检查结果"));
        QCOMPARE(totals->text(QAccessible::Description), d.Totals->text());
        QVERIFY(ListScreenSupport::screenshot(d, QStringLiteral("importdialog-sheets")));

        // The instructions hold no row of captions, which shows as header row 0, and then nothing
        // counts as data: 0 rows and 0 errors.
        d.SheetChoice->setCurrentIndex(0);
        QCOMPARE(d.import().headerRow(), 0);
        QCOMPARE(d.Totals->text(), QStringLiteral("共 0 行数据，0 行有错误。"));
        // Going back reads the goods again; the row with 12,5 is still in error, so skipping has
        // to be chosen before the import can go through.
        d.SheetChoice->setCurrentIndex(1);
        QTest::keyClick(d.SkipErrors, Qt::Key_Space);
        d.Over->click();
    });
    list->Import->click();
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("导入完成！\n新增 1 条")),
             qPrintable(messages.texts().join('\n')));
    // The price ¥3.5 is stored with four implied decimals, as 35000; the skipped row has left
    // nothing behind.
    QCOMPARE(ListScreenSupport::stored(QStringLiteral("SELECT GoodsName || ':' || GoodsInPrice FROM Goods")),
             QStringList{"订书钉:35000"});
    list->close();
}

QTEST_MAIN(tst_importdialog)
#include "tst_importdialog.moc"
