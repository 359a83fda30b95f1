/*
 * Drives the desktop screen through real widgets and a real database in a temporary folder, and
 * compares its captions, commands, figures, focus order and layout with fixed values. The tests
 * share one demo folder, opened once and reopened when a test with its own folder has closed it;
 * the tests that need exact stock sums build an empty folder and fill it through the same posting
 * code the program uses. A pinned clock decides what counts as today, so it must be set before
 * anything dated is written. Messages are caught by a scripted presenter instead of being shown,
 * so a test can assert on them or on their absence.
 */
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/screens/desktop/Desktop.h"
#include "ui/classlib/titlebutton.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "core/reports/StockWarningQuery.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/about/about.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

// Qt Test runs the private slots in the order they are declared, feeds a test from the slot with
// the same name plus _data, and treats the init and cleanup names as hooks. The helpers stand
// under plain private so that they are not run as tests.
class tst_Desktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void entries();
    void dispatch_data();
    void dispatch();
    void unknownEntryDoesNothing();
    void figures_data();
    void figures();
    void figuresQueryFails();
    void figuresFollowEveryCommit();
    void keyboard();
    void titleButtons();
    void themeAndSize();
    void screenshots();

private:
    // A desktop inside a visible main window, as the program shows it. The window owns the desktop
    // through setCentralWidget, so the raw pointer is valid as long as this object lives and must
    // not be deleted.
    struct ShownDesktop
    {
        QMainWindow main;
        Desktop* desktop;
        ShownDesktop(QSize size = QSize(1280, 800))
        {
            // The window is registered before the desktop is built, so code that asks for the main
            // window while the desktop is constructed or used finds this one.
            setMainWindow(&main);
            desktop = new Desktop(&main);
            main.setCentralWidget(desktop);
            main.resize(size);
            main.show();
        }
        // The body runs before the member window is destroyed, so the global pointer is cleared
        // while the window still exists and never dangles between two tests.
        ~ShownDesktop() { setMainWindow(nullptr); }
        // Compares the whole caption, marker and blank included, and gives nullptr when no entry
        // matches. Callers dereference the result directly, so a renamed caption ends the test run
        // with a crash rather than a failed comparison.
        maincmdbutton* entry(const QString& caption) const
        {
            for (maincmdbutton* e : desktop->entries())
                if (e->text() == caption)
                    return e;
            return nullptr;
        }
    };
    static void copyPictures(const QString& folder);
    // Writes a picture only when a target directory is configured, so ordinary runs leave no files
    // behind.
    static void save(QWidget& widget, const QString& name);
    // Returns the new id, or 0 when a step fails. The check macros leave a function with a bare
    // return and cannot be used in one that returns a value, so callers verify the result
    // themselves.
    static int addGoods(const QString& name, const QString& stock, const QString& down, const QString& up);
    static void post(int kind, int goodsId, const QString& quantity, const QDate& date);
    // The category 1 that addGoods gives its goods.
    static bool addCategory();

    // The demo folder shared by the tests that do not bring their own. Changes made to it by one
    // test are seen by the next.
    std::unique_ptr<TestFolder> m_folder;
};

void tst_Desktop::initTestCase()
{
    // Fixes the day at 15 March 2024, so that today's figures do not depend on when the tests run
    // or on a run that crosses midnight.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    copyPictures(m_folder->path());
    // The help that the build lays beside the program.
    for (const char* file : {"Help.html", "Help.css"})
        QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/help/") + QLatin1String(file),
                    m_folder->file(QLatin1String(file)));
    QVERIFY(m_folder->open());
}

void tst_Desktop::cleanupTestCase()
{
    m_folder.reset();
    Clock::setNow({});
}

// Runs before every test function and again before every data row, so a row that closed the shared
// database does not affect the one after it.
void tst_Desktop::init()
{
    // A test with a folder of its own leaves the shared one closed.
    if (!app().ODBCConn)
        QVERIFY(m_folder->open());
}

void tst_Desktop::copyPictures(const QString& folder)
{
    const QDir source(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    // QFile::copy does not create directories, so the target must exist before the loop; without
    // it each copy would fail silently, as the results are not looked at.
    QDir(folder).mkpath(QStringLiteral("images"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), folder + QStringLiteral("/images/") + name);
}

void tst_Desktop::save(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A failed check here marks the test as failed but returns only from this helper; the calling
    // test carries on.
    QVERIFY(widget.grab().save(QDir(dir).filePath(name)));
}

void tst_Desktop::entries()
{
    ShownDesktop d;
    QStringList captions;
    for (maincmdbutton* e : d.desktop->entries())
        captions << e->text();
    // The list is compared in order, so moving an entry fails the test as well as renaming one.
    QCOMPARE(captions,
             QStringList({"· 出库登记",     "· 入库登记",       "· 库存盘点",         "· 其它库存变动",
                          "· 货品类别",     "· 货品资料",       "· 领用人资料",       "· 供货单位资料",
                          "· 库存变动类型", "◇ 当前库存报表",   "◇ 万能库存报表",     "◇ 超限预警库存报表",
                          "◎ 货品入库报表", "◎ 货品出库报表",   "◇ 供货单位供货报表", "◇ 领用人领货报表",
                          "◇ 分类领货汇总", "◎ 库存变动流水帐", "◇ 统计图表",         "◇ 采购建议",
                          "· 系统设置",     "· 数据备份与恢复",
                          "· 密码修改",     "· 打印单据修改",   "· 操作员管理",       "· 数据清理"}));
    QCOMPARE(d.entry("· 出库登记")->toolTip(), QStringLiteral("对出库的货品进行登记"));
    QCOMPARE(d.entry("· 供货单位资料")->toolTip(), QStringLiteral("经常保持供求关系的供货单位资料"));
    QCOMPARE(d.entry("· 库存变动类型")->toolTip(), QStringLiteral("非正常出入库的类型"));
    QVERIFY(d.entry("· 库存盘点")->toolTip().isEmpty());
    // This caption is shorter than the name of its module, which ends in 报表. The entry therefore
    // carries the full name separately for the lookup; dispatch_data shows that the caption alone
    // leads to no command.
    QCOMPARE(d.entry("◇ 分类领货汇总")->ModelName(), QStringLiteral("分类领货汇总报表"));

    QStringList headings;
    // The pattern is anchored at both ends and takes exactly one digit, so only the group headings
    // match and not other labels whose names merely begin the same way.
    for (QLabel* h : d.desktop->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Mainbutton\\d$"))))
        headings << h->text();
    // Both lists are sorted because the order of findChildren is not the order on the screen. The
    // comparison still notices a missing, additional or doubled heading.
    headings.sort();
    QStringList expected = {"业务处理", "基本资料", "统计报表", "系统维护", "每日统计"};
    expected.sort();
    QCOMPARE(headings, expected);

    const QList<titlebutton*> titles = d.desktop->titleButtons();
    // The size is checked first because at() with an index outside the list aborts the program,
    // while a failed comparison leaves the test in an orderly way.
    QCOMPARE(titles.size(), 3);
    QCOMPARE(titles.at(0)->objectName(), QStringLiteral("Titlebutton1"));
    QCOMPARE(titles.at(0)->caption(), QStringLiteral("关于"));
    QCOMPARE(titles.at(1)->caption(), QStringLiteral("出库登记"));
    QCOMPARE(titles.at(2)->caption(), QStringLiteral("入库登记"));
}

void tst_Desktop::dispatch_data()
{
    // The column names and types must agree with the QFETCH lines in dispatch, which look them up
    // by name at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    // Every entry, by the text its click looks up.
    const char* rows[][2] = {{"· 出库登记", "transout"},
                             {"· 入库登记", "transin"},
                             {"· 库存盘点", "storagerecount"},
                             {"· 其它库存变动", "transother"},
                             {"· 货品类别", "goodstype"},
                             {"· 货品资料", "goods"},
                             {"· 领用人资料", "cust -1"},
                             {"· 供货单位资料", "cust -2"},
                             {"· 库存变动类型", "transtype"},
                             {"◇ 当前库存报表", "storagecount"},
                             {"◇ 万能库存报表", "storagecountdynamic"},
                             {"◇ 超限预警库存报表", "storagewarning"},
                             {"◎ 货品入库报表", "goodsinreport"},
                             {"◎ 货品出库报表", "goodsoutreport"},
                             {"◇ 供货单位供货报表", "custinreport"},
                             {"◇ 领用人领货报表", "custoutreport"},
                             {"分类领货汇总报表", "custtypeoutreport"},
                             {"◎ 库存变动流水帐", "translistreport"},
                             {"· 系统设置", "setting"},
                             {"· 数据备份与恢复", "backup"},
                             {"· 密码修改", "sysuserchangepwd"},
                             {"· 打印单据修改", "reportedit"},
                             {"· 操作员管理", "sysuser"},
                             {"· 数据清理", "cleardata"}};
    // The texts hold Chinese characters and are decoded as UTF-8; the commands are plain ASCII,
    // for which Latin-1 is enough. The raw bytes also serve as the row name in the test log.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
    // The title buttons carry the bare module name, found by the first search.
    QTest::newRow("title 出库登记") << "出库登记"
                                    << "transout";
    QTest::newRow("title 入库登记") << "入库登记"
                                    << "transin";
    // The caption of the category report names no module by itself.
    QTest::newRow("caption 分类领货汇总") << "◇ 分类领货汇总"
                                          << "";
    // An empty command stands for "no such module"; the remaining negative rows expect the same.
    QTest::newRow("unknown") << "· 不存在的模块"
                             << "";
    // Once the marker is dropped nothing is left, and an empty name must not match the first
    // module by accident.
    QTest::newRow("marker only") << "· "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    // The three bytes dropped are the marker and its blank: two characters of "· 出库登记", three of "ab
    // 入库登记".
    QTest::newRow("three ascii bytes") << "ab 入库登记"
                                       << "transin";
    // The name is not trimmed: a blank at the end makes it a different text, which matches no
    // module.
    QTest::newRow("blank kept") << "· 出库登记 "
                                << "";
}

void tst_Desktop::dispatch()
{
    QFETCH(QString, text);
    QFETCH(QString, command);
    QCOMPARE(Desktop::moduleCommand(text), command);
}

void tst_Desktop::unknownEntryDoesNothing()
{
    ShownDesktop d;
    ScriptedPresenter presenter;
    // Taken after the desktop is shown, so its own window is in both counts and any difference
    // comes from the clicks.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    // An entry whose screen is not in the table of screens opens nothing and says nothing.
    int clicked = 0;
    for (maincmdbutton* e : d.desktop->entries()) {
        // Entries with a real screen are passed over, because clicking them would open it. Each
        // screen added to the table thus shrinks this test without an edit here.
        if (ScreenTable::has(Desktop::moduleCommand(e->dispatchText())))
            continue;
        ++clicked;
        QTest::mouseClick(e, Qt::LeftButton);
        // Bold marks the entry that the keyboard has reached, as keyboard() checks; a mouse click
        // must not leave it behind.
        QVERIFY(!e->font().bold());
    }
    // The two figure lines are clickable too but are not part of entries(). The totals line
    // belongs to storagecountdynamic and the limits line to storagewarning.
    for (maincmdbutton* line : {d.desktop->StorageTips(), d.desktop->Warning()})
        if (!ScreenTable::has(line == d.desktop->Warning() ? QStringLiteral("storagewarning")
                                                           : QStringLiteral("storagecountdynamic"))) {
            ++clicked;
            QTest::mouseClick(line, Qt::LeftButton);
        }
    // With nothing clicked the checks below would pass without proving anything, so the test
    // reports itself as skipped instead. The skip leaves the function, so the dispatch check at
    // the end is not run either.
    if (clicked == 0)
        QSKIP("every module screen exists");
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    QVERIFY(!Desktop::dispatch(QStringLiteral("· 不存在的模块")));
}

int tst_Desktop::addGoods(const QString& name, const QString& stock, const QString& down, const QString& up)
{
    UnitOfWork unit(app().ODBCConn.get(), app().Events);
    if (!unit.isOpen())
        return 0;
    // The id is drawn on the connection of the open unit, so that drawing it and writing the goods
    // belong to the same piece of work.
    const int id = GetNextId(QStringLiteral("Goods"), unit.connection());
    ca& goods = *app().Goods;
    goods.append();
    goods.setInteger(QStringLiteral("GoodsId"), id);
    goods.setInteger(QStringLiteral("GoodsTypeId"), 1);
    goods.setText(QStringLiteral("GoodsName"), name);
    goods.setCurrency(QStringLiteral("GoodsStorage"), Currency::fromText(stock));
    goods.setCurrency(QStringLiteral("GoodsCost"), Currency::fromInt(2));
    goods.setCurrency(QStringLiteral("GoodsDownStorage"), Currency::fromText(down));
    goods.setCurrency(QStringLiteral("GoodsUpStorage"), Currency::fromText(up));
    // The commit is attempted only when the write succeeded; a failure of either gives 0, which no
    // caller accepts as an id.
    if (StockPosting(app()).writeNewGoods() && unit.commit())
        return id;
    return 0;
}

// Posts a document with one line at a unit price of 2 and expects it to be saved. The number
// depends on the goods alone, so several documents for goods 1 all carry XX1.
void tst_Desktop::post(int kind, int goodsId, const QString& quantity, const QDate& date)
{
    StockPosting::Document d;
    d.kind = kind;
    d.number = QStringLiteral("XX") + QString::number(goodsId);
    // Postings check that their partner is stored.
    QVERIFY(QSqlQuery(app().ODBCConn->db())
                .exec(QStringLiteral("INSERT INTO Cust (CustId, CustName) VALUES (1, '财务部') ON CONFLICT DO NOTHING")));
    d.partnerId = 1;
    d.date = date;
    const Currency q = Currency::fromText(quantity);
    // The amount is worked out from the quantity so that the line agrees with itself: a quantity
    // of 0.25 at 2 gives 0.50.
    d.lines = {{goodsId, q, Currency::fromInt(2), q * Currency::fromInt(2)}};
    QCOMPARE(StockPosting(app()).post(d), StockPosting::Outcome::Saved);
}

void tst_Desktop::figures_data()
{
    QTest::addColumn<int>("amountDec");
    QTest::addColumn<QStringList>("tips");     // before today's documents, after them, after the correction
    QTest::addColumn<QStringList>("warnings"); // the same three moments
    // Shows that rounding happens on display only and takes halves up: 16.5 becomes 17, 15.75
    // becomes 16 and a stock-in of 2.25 becomes 2.
    QTest::newRow("AmountDec 0") << 0
                                 << QStringList{"总库存货品：17　今日出库货品：0　今日入库货品：0",
                                                "总库存货品：16　今日出库货品：3　今日入库货品：2",
                                                "总库存货品：16　今日出库货品：3　今日入库货品：2"}
                                 << QStringList{"库存不足货品：1　库存超限货品：1",
                                                "库存不足货品：1　库存超限货品：0",
                                                "库存不足货品：0　库存超限货品：0"};
    // The stocks 10, 2.5 and 4 make 16.50. Today's 2 in and 3 out and the back-dated 0.25 lead to
    // 15.75, and the last 0.25 to 16.00. The warning counts are whole numbers but are formatted
    // with the same number of decimals.
    QTest::newRow("AmountDec 2") << 2
                                 << QStringList{"总库存货品：16.50　今日出库货品：0.00　今日入库货品：0.00",
                                                "总库存货品：15.75　今日出库货品：3.00　今日入库货品：2.00",
                                                "总库存货品：16.00　今日出库货品：3.00　今日入库货品：2.25"}
                                 << QStringList{"库存不足货品：1.00　库存超限货品：1.00",
                                                "库存不足货品：1.00　库存超限货品：0.00",
                                                "库存不足货品：0.00　库存超限货品：0.00"};
    QTest::newRow("AmountDec 4")
        << 4
        << QStringList{"总库存货品：16.5000　今日出库货品：0.0000　今日入库货品：0.0000",
                       "总库存货品：15.7500　今日出库货品：3.0000　今日入库货品：2.0000",
                       "总库存货品：16.0000　今日出库货品：3.0000　今日入库货品：2.2500"}
        << QStringList{"库存不足货品：1.0000　库存超限货品：1.0000",
                       "库存不足货品：1.0000　库存超限货品：0.0000",
                       "库存不足货品：0.0000　库存超限货品：0.0000"};
}

void tst_Desktop::figures()
{
    QFETCH(int, amountDec);
    QFETCH(QStringList, tips);
    QFETCH(QStringList, warnings);
    // Declared before the desktop and therefore destroyed after it, so the database outlives the
    // widgets that read from it.
    TestFolder folder(TestFolder::Content::Empty);
    copyPictures(folder.path());
    QVERIFY(folder.open());
    // Must be set before the desktop is built, because its first figures are compared below
    // without a recount.
    app().AmountDec = amountDec;
    ScriptedPresenter presenter;
    const QDate today = Clock::today();
    // The goods added below belong to category 1, and goods without an existing category are left
    // out of the warning counts.
    QVERIFY(addCategory());

    // Yesterday's goods with their initial stock: one above its upper limit, one below its lower, one on
    // both.
    Clock::setNow(QDateTime(today.addDays(-1), QTime(16, 0)));
    const int paper =
        addGoods(QStringLiteral("复印纸"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("9"));
    const int pens =
        addGoods(QStringLiteral("中性笔"), QStringLiteral("2.5"), QStringLiteral("3"), QStringLiteral("10"));
    const int clips =
        addGoods(QStringLiteral("回形针"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4"));
    QVERIFY(paper && pens && clips);
    Clock::setNow(QDateTime(today, QTime(10, 0)));

    ShownDesktop d;
    QCOMPARE(d.desktop->StorageTips()->text(), tips.at(0));
    QCOMPARE(d.desktop->Warning()->text(), warnings.at(0));
    // One count above zero is enough for the warning colour; here both are 1, at the next stage
    // only the first.
    QCOMPARE(d.desktop->Warning()->palette().color(QPalette::WindowText), Desktop::warningColor());

    // Today: paper in 2 and out 3, down to its upper limit, which is not above it; a stock-in of pens entered
    // today but dated yesterday counts in the stock only.
    post(AppState::_TransIn, paper, QStringLiteral("2"), today);
    post(AppState::_TransOut, paper, QStringLiteral("3"), today);
    // Raises the pens from 2.5 to 2.75, still below their lower limit of 3, so the shortage count
    // stays at 1. The total includes the 0.25 while today's stock-in remains 2.
    post(AppState::_TransIn, pens, QStringLiteral("0.25"), today.addDays(-1));
    // Called directly because the automatic recount waits for the event loop, which has not run
    // since the postings.
    QVERIFY(d.desktop->recount());
    QCOMPARE(d.desktop->StorageTips()->text(), tips.at(1));
    QCOMPARE(d.desktop->Warning()->text(), warnings.at(1));
    QCOMPARE(d.desktop->Warning()->palette().color(QPalette::WindowText), Desktop::warningColor());

    // The last goods outside its limits reaches its lower limit: the line returns to its normal colour.
    post(AppState::_TransIn, pens, QStringLiteral("0.25"), today);
    QVERIFY(d.desktop->recount());
    QCOMPARE(d.desktop->StorageTips()->text(), tips.at(2));
    QCOMPARE(d.desktop->Warning()->text(), warnings.at(2));
    QCOMPARE(d.desktop->Warning()->palette().color(QPalette::WindowText),
             d.desktop->StorageTips()->palette().color(QPalette::WindowText));
    // The comparison with the other line would also hold if both had the warning colour; this
    // rules that out.
    QVERIFY(d.desktop->Warning()->palette().color(QPalette::WindowText) != Desktop::warningColor());
    QVERIFY(presenter.shown.isEmpty()); // postings show nothing themselves
}

// A recount that cannot read its data must report the error once, return false and leave the old
// texts in place. Renaming a table provokes the failure without damaging the data.
void tst_Desktop::figuresQueryFails()
{
    ShownDesktop d;
    ScriptedPresenter presenter;
    const QString tips = d.desktop->StorageTips()->text();
    const QString warning = d.desktop->Warning()->text();
    QSqlQuery q(app().ODBCConn->db());
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE List RENAME TO ListAway")));
    QVERIFY(!d.desktop->recount());
    // Put back before the messages and texts are checked: a failed check leaves the function at
    // once, and later tests use this same database.
    QVERIFY(q.exec(QStringLiteral("ALTER TABLE ListAway RENAME TO List")));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.lastText().startsWith(QStringLiteral("读取数据发生错误！错误信息为：\n")));
    QCOMPARE(presenter.shown.first().title, QStringLiteral("发生错误"));
    QCOMPARE(d.desktop->StorageTips()->text(), tips);
    QCOMPARE(d.desktop->Warning()->text(), warning);
    // The failure leaves no lasting state: with the table back, the next recount succeeds.
    QVERIFY(d.desktop->recount());
}

// Every committed change of stock or goods has the figures recounted once the event loop comes round, a burst
// of saves once; the limit counts are the rows of the warning report, which leaves out goods without a
// category.
void tst_Desktop::figuresFollowEveryCommit()
{
    TestFolder folder(TestFolder::Content::Empty);
    copyPictures(folder.path());
    QVERIFY(folder.open());
    ScriptedPresenter presenter;
    QVERIFY(addCategory());
    const int paper =
        addGoods(QStringLiteral("复印纸"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("20"));
    // Below its limit, but of a category that is gone: neither the report nor the figure counts it.
    const int orphan =
        addGoods(QStringLiteral("无类别"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20"));
    QVERIFY(paper && orphan);
    // Written with plain SQL because addGoods always uses category 1. No category 99 exists, so
    // the goods keeps its stock but drops out of the limit counts.
    QVERIFY(QSqlQuery(app().ODBCConn->db())
                .exec(QStringLiteral("UPDATE Goods SET GoodsTypeId = 99 WHERE GoodsId = %1").arg(orphan)));

    ShownDesktop d;
    // Connected after the desktop is built, so only recounts caused by the commits below are
    // counted.
    QSignalSpy recounted(d.desktop, &Desktop::recounted);
    // Entry documents too: the clerk's stock-ins and stock-outs are today's figures (beside the initial stocks
    // 10 and 1).
    post(AppState::_TransIn, paper, QStringLiteral("4"), Clock::today());
    post(AppState::_TransOut, paper, QStringLiteral("12"), Clock::today());
    // Nothing has processed events yet, so a count above 0 would mean that the recount runs inside
    // the posting itself.
    QCOMPARE(recounted.count(), 0);
    QTRY_COMPARE(recounted.count(), 1);
    // A second recount for the same burst would arrive a little later; the short wait gives it the
    // chance to show up before the count is checked again.
    QTest::qWait(20);
    QCOMPARE(recounted.count(), 1);
    // The total is 10 + 4 - 12 = 2 for the paper plus 1 for the goods without a category. Today's
    // stock-in is 4 plus the initial 10 and 1, all written today.
    QCOMPARE(d.desktop->StorageTips()->text(), QStringLiteral("总库存货品：3　今日出库货品：12　今日入库货品：15"));
    // Runs the query of the warning report, so the figure on the desktop is held against the
    // report's own rows. A failed query gives -1, which cannot equal an expected count.
    auto listed = [](StockWarningQuery::List list) {
        const std::unique_ptr<ResultSet> rows = StockWarningQuery(*app().ODBCConn).run(list);
        return rows ? rows->count() : -1;
    };
    // The paper, with 2 against a lower limit of 5, is the single row; the goods without a
    // category is short as well but not listed.
    QCOMPARE(listed(StockWarningQuery::List::Short), 1);
    QCOMPARE(d.desktop->Warning()->text(), QStringLiteral("库存不足货品：1　库存超限货品：0"));

    // A goods saved: its limits count at once.
    QVERIFY(addGoods(QStringLiteral("中性笔"), QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("20")));
    QTRY_COMPARE(recounted.count(), 2);
    QCOMPARE(listed(StockWarningQuery::List::Overstock), 1);
    QCOMPARE(d.desktop->Warning()->text(), QStringLiteral("库存不足货品：1　库存超限货品：1"));
    for (const auto& s : presenter.shown)
        QCOMPARE(s.text, QStringLiteral("保存成功！"));
}

bool tst_Desktop::addCategory()
{
    return QSqlQuery(app().ODBCConn->db())
        .exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeId, GoodsTypeName, GoodsTypeParentId) "
                             "VALUES (1, '文具', 0)"));
}

void tst_Desktop::keyboard()
{
    ShownDesktop d;
    QApplication::setActiveWindow(&d.main);
    // A widget reports hasFocus() only while its window is active, so the focus checks below
    // depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&d.main));
    maincmdbutton* first = d.entry(QStringLiteral("· 出库登记"));
    maincmdbutton* second = d.entry(QStringLiteral("· 入库登记"));
    // The reason matters: focus that arrives by keyboard turns the caption bold, while a mouse
    // click does not.
    first->setFocus(Qt::TabFocusReason);
    QVERIFY(first->hasFocus());
    QVERIFY(first->font().bold());
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(second->hasFocus());
    QVERIFY(!first->font().bold());

    QSignalSpy clicked(second, &maincmdbutton::clicked);
    QTest::keyClick(second, Qt::Key_Return);
    QTest::keyClick(second, Qt::Key_Enter);
    QTest::keyClick(second, Qt::Key_Space);
    QTest::keyClick(second, Qt::Key_A);
    // Return, Enter and Space each count as one click; the letter key must add none.
    QCOMPARE(clicked.count(), 3);

    // The arrow keys walk the groups: down and up within one, right and left to the next group at the same
    // place (or its last entry), round at the ends.
    struct Step
    {
        Qt::Key key;
        const char* reached;
    };
    // The walk begins at the first entry again, as the key tests above left the focus on the
    // second.
    first->setFocus(Qt::TabFocusReason);
    // The groups hold four, five, eleven and six entries, followed by the two figure lines. Up
    // from the first entry of the second group goes round to its fifth, 库存变动类型; left from there
    // finds no fifth place in the first group and stops at its last, 其它库存变动.
    for (const Step& step : {Step{Qt::Key_Down, "· 入库登记"}, Step{Qt::Key_Right, "· 货品资料"},
                             Step{Qt::Key_Down, "· 领用人资料"}, Step{Qt::Key_Right, "◇ 超限预警库存报表"},
                             Step{Qt::Key_Left, "· 领用人资料"}, Step{Qt::Key_Up, "· 货品资料"},
                             Step{Qt::Key_Up, "· 货品类别"}, Step{Qt::Key_Up, "· 库存变动类型"},
                             Step{Qt::Key_Left, "· 其它库存变动"}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QCOMPARE(QApplication::focusWidget(), d.entry(QString::fromUtf8(step.reached)));
    }
    // From the first group left: the daily figures, then back.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), d.desktop->StorageTips());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.desktop->Warning());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), second);

    // Every entry and title button can be reached with Tab.
    QSet<QWidget*> reached;
    QWidget* w = first;
    for (int i = 0; i < 60; ++i) {
        reached.insert(w);
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
    }
    for (maincmdbutton* e : d.desktop->entries())
        QVERIFY2(reached.contains(e), qPrintable(e->text()));
    for (titlebutton* t : d.desktop->titleButtons())
        QVERIFY2(reached.contains(t), qPrintable(t->caption()));
    QVERIFY(reached.contains(d.desktop->StorageTips()));
    QVERIFY(reached.contains(d.desktop->Warning()));
}

void tst_Desktop::titleButtons()
{
    ShownDesktop d;
    titlebutton* out = d.desktop->titleButtons().at(1);
    // This child covers the whole button and takes the mouse, so the events below are sent to it
    // and not to the button.
    auto* shape = out->findChild<QWidget*>(QStringLiteral("Shape1"));
    auto* image1 = out->findChild<QLabel*>(QStringLiteral("Image1"));
    auto* image2 = out->findChild<QLabel*>(QStringLiteral("Image2"));
    QVERIFY(shape && image1 && image2);
    QCOMPARE(shape->geometry(), out->rect());
    QCOMPARE(shape->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(image1->isVisible() && !image2->isVisible());
    // Sent by hand, so the test does not depend on where the real pointer is. sendEvent delivers
    // at once, and the swapped pictures can be checked on the next line.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(shape, &enter);
    QVERIFY(!image1->isVisible() && image2->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shape, &leave);
    QVERIFY(image1->isVisible() && !image2->isVisible());

    QSignalSpy clicked(out, &titlebutton::clicked);
    QTest::mouseClick(shape, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // 关于 opens the About window, modal, over the desktop.
    QString caption, version;
    // Must be queued before the click: the window is modal and the click does not return until it
    // is closed. The timer fires in the event loop that runs meanwhile, reads the window and
    // closes it. If no window is found, both strings stay empty and the comparisons after the
    // click fail.
    QTimer::singleShot(0, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<about*>(w); a && a->isVisible()) {
                caption = a->windowTitle();
                version = a->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                QVERIFY(a->isModal());
                save(*a, QStringLiteral("about.png"));
                a->close();
            }
    });
    QTest::mouseClick(d.desktop->titleButtons().at(0)->findChild<QWidget*>(QStringLiteral("Shape1")),
                      Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("关于"));
    QCOMPARE(version, QStringLiteral("软件版本：V 1.23"));
}

void tst_Desktop::themeAndSize()
{
    ShownDesktop d;
    QCOMPARE(d.desktop->Picture(), QStringLiteral("images/blue.jpg"));
    d.desktop->themechange(2);
    QCOMPARE(d.desktop->Picture(), QStringLiteral("images/green.jpg"));
    d.desktop->themechange(1);
    QCOMPARE(d.desktop->Picture(), QStringLiteral("images/gray.jpg"));
    // The number -1 is accepted and leads back to the blue picture the desktop starts with.
    d.desktop->themechange(-1);
    QCOMPARE(d.desktop->Picture(), QStringLiteral("images/blue.jpg"));

    // The desktop must be found under this object name as a direct child of the window; one nested
    // deeper would not count.
    QCOMPARE(d.main.findChild<Desktop*>(QStringLiteral("screen"), Qt::FindDirectChildrenOnly), d.desktop);
    for (QSize size : {QSize(750, 500), QSize(1920, 1080), QSize(1000, 700)}) {
        d.main.resize(size);
        // The window has no menu, tool or status bar, so the desktop must fill it exactly. At 750
        // by 500 this also proves that its contents do not force a larger minimum size.
        QCOMPARE(d.desktop->size(), size);
    }
}

void tst_Desktop::screenshots()
{
    for (QSize size : {QSize(1280, 800), QSize(1920, 1080), QSize(750, 500)}) {
        ShownDesktop d(size);
        // The window must be on the screen with its final layout before it is grabbed or measured.
        QVERIFY(QTest::qWaitForWindowExposed(&d.main));
        QCOMPARE(d.desktop->size(), size);
        save(d.main, QStringLiteral("desktop-%1x%2.png").arg(size.width()).arg(size.height()));
        if (size == QSize(1280, 800)) {
            // The keyboard's place and the picture under the mouse.
            d.entry(QStringLiteral("· 入库登记"))->setFocus(Qt::TabFocusReason);
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(
                d.desktop->titleButtons().at(2)->findChild<QWidget*>(QStringLiteral("Shape1")), &enter);
            save(d.main, QStringLiteral("desktop-focus.png"));
        }
        // Nothing is squeezed below the room its text needs, and everything lies inside the desktop.
        for (QWidget* w : d.desktop->findChildren<QWidget*>()) {
            // Only visible labels are measured; a title button, for example, keeps one of its two
            // pictures hidden.
            if (!w->isVisible() || !qobject_cast<QLabel*>(w))
                continue;
            // A label may sit several levels deep, so its corner is converted to desktop
            // coordinates before it is compared with the desktop's rectangle.
            const QRect placed(w->mapTo(d.desktop, QPoint()), w->size());
            QVERIFY2(d.desktop->rect().contains(placed), qPrintable(w->objectName()));
            QVERIFY2(w->width() >= w->minimumSizeHint().width() &&
                         w->height() >= w->minimumSizeHint().height(),
                     qPrintable(w->objectName()));
        }
    }
}

// Supplies main() with a QApplication, which widgets need. The test class is declared in a source
// file and not in a header, so its generated meta-object code has to be included after it.
QTEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
