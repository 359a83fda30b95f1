/*
 * Runs the data-clearing window inside a started program and compares its captions, messages and
 * effects with the database. Before a test, init() starts the Program, opens the window through
 * ScreenTable and replaces the program's terminator with one that only records exit codes;
 * cleanup() takes this down again. The tests click boxes and options, read the result through
 * state(), and start a clearing with clickRun() while a ScriptedPresenter supplies the answers.
 * Row counts taken before and after show what was deleted, and m_exits shows whether the program
 * was asked to end.
 */
#include "ListScreenSupport.h"
#include "core/data/ProgramEnd.h"
#include "core/proc/FileStep.h"
#include "support/TestServer.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/cleardata/cleardata.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

// The 数据清理 window through its controls: the boxes and their dependencies, the question, the clearing and
// the end of the program.
class tst_cleardata : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void window();
    void dependencies();
    void nothingTicked();
    void question_data();
    void question();
    void zeroStockWithoutQuestion();
    void failureKeepsTheWindow();

private:
    // n runs from 1 to 3, matching the object names check1 to check3.
    QCheckBox* box(int n) { return m_window->findChild<QCheckBox*>(QStringLiteral("check%1").arg(n)); }
    QAbstractButton* option(int n)
    {
        return m_window->findChild<xpoptiongroup*>(QStringLiteral("Type"))->option(n);
    }
    // Ticked and enabled, box by box: "T+ .- .-" is the first ticked and enabled, the others unticked and
    // disabled.
    QString state();
    // Alt+O is the access key in the caption 清理(&O), so the run also proves that the key works.
    void clickRun() { QTest::keyClick(m_window, Qt::Key_O, Qt::AltModifier); }
    // Returns -1 when the query fails, a value no real count can have.
    int rows(const char* table);

    std::unique_ptr<ListScreenSupport::Program> m_program;
    // Turns null when the window is destroyed. window() relies on this to see the closing, and
    // cleanup() can delete it whether or not the window still exists.
    QPointer<cleardata> m_window;
    // A list and not a flag, so a test can demand exactly one end with code 0.
    QList<int> m_exits;
};

void tst_cleardata::init()
{
    m_exits.clear();
    // Installed before the program starts, so that an end is recorded here and does not stop the
    // test process.
    ProgramEnd::setTerminator([this](int code) { m_exits.append(code); });
    m_program = std::make_unique<ListScreenSupport::Program>();
    QVERIFY(m_program->start());
    QVERIFY(ScreenTable::open(QStringLiteral("cleardata")));
    // The window is looked up by type and visibility among the top-level widgets, because open()
    // is only asked whether it succeeded.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<cleardata*>(w); c && c->isVisible())
            m_window = c;
    QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
}

void tst_cleardata::cleanup()
{
    // The window goes before the program it was opened in.
    delete m_window;
    // The recording function captures this test object, so it is taken out after each test.
    ProgramEnd::setTerminator({});
    // Switches simulated file failures off, so that none carries over into the next test.
    FileStep::failFrom(0);
    m_program.reset();
}

QString tst_cleardata::state()
{
    QStringList parts;
    // Box 1 ticked but locked, box 2 ticked and free, box 3 untouched gives "T- T+ .+".
    for (int n = 1; n <= 3; ++n)
        parts << QString(box(n)->isChecked() ? QLatin1Char('T') : QLatin1Char('.')) +
                     (box(n)->isEnabled() ? QLatin1Char('+') : QLatin1Char('-'));
    return parts.join(QLatin1Char(' '));
}

int tst_cleardata::rows(const char* table)
{
    QSqlQuery q(app().ODBCConn->db());
    return q.exec(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))) && q.next()
               ? q.value(0).toInt()
               : -1;
}

void tst_cleardata::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("数据清理"));
    QVERIFY(!m_window->isModal());
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(option(1)->text(), QStringLiteral("清空数据"));
    QCOMPARE(option(2)->text(), QStringLiteral("删除零库存的货品及相关业务记录"));
    QVERIFY(option(1)->isChecked());
    QVERIFY(option(2)->toolTip().startsWith(QStringLiteral("在软件使用一段时间后")));
    // The captions begin with an ideographic space, U+3000, which the question repeats when it
    // lists them.
    QCOMPARE(box(1)->text(), QStringLiteral("\u3000清空所有业务记录及库存数量"));
    QCOMPARE(box(2)->text(), QStringLiteral("\u3000清空所有货品及分类资料"));
    QCOMPARE(box(3)->text(), QStringLiteral("\u3000清空所有供货单位、领用人资料及分类"));
    QVERIFY(box(1)->toolTip().endsWith(QStringLiteral("清理完后，所有货品库存数变为零。")));
    QCOMPARE(box(2)->toolTip(),
             QStringLiteral("请慎用此功能，错误的选择此功能可能会使你辛苦录入的数据全部消失"));
    QVERIFY(box(3)->toolTip().isEmpty());
    QCOMPARE(state(), QStringLiteral(".+ .+ .+"));
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Over1"))->text(), QStringLiteral("清理(&O)"));
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("Cancel1"))->text(),
             QStringLiteral("放弃(&C)"));
    QStringList texts;
    for (QLabel* l : m_window->findChildren<QLabel*>()) {
        texts << l->text();
        // A label narrower than its size hint would cut its text off.
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    }
    QVERIFY(texts.contains(QStringLiteral("什么时候该清理数据？")));
    QVERIFY(texts.contains(QStringLiteral("在正式使用本软件时，可以用来清理以前演示的数据。")));
    QVERIFY(texts.contains(QStringLiteral("在使用软件很久后，可以用来清理一些不再需要的数据")));
    for (QCheckBox* c : m_window->findChildren<QCheckBox*>())
        QVERIFY(!c->accessibleName().isEmpty());
    QVERIFY(ListScreenSupport::screenshot(*m_window, QStringLiteral("cleardata")));
    // 放弃 by its access key closes the window, clearing nothing.
    const int goods = rows("Goods");
    QTest::keyClick(m_window, Qt::Key_C, Qt::AltModifier);
    // The pointer becomes null only on destruction, so this waits for the window to be deleted; a
    // merely hidden one would not pass.
    QTRY_VERIFY(!m_window);
    QCOMPARE(rows("Goods"), goods);
}

void tst_cleardata::dependencies()
{
    // Ticking the second box ticks the first and locks it; unticking the second frees the first
    // but leaves it ticked.
    box(2)->click();
    QCOMPARE(state(), QStringLiteral("T- T+ .+"));
    box(2)->click();
    QCOMPARE(state(), QStringLiteral("T+ .+ .+"));
    // Unticks the first box, so the third is tried with nothing ticked.
    box(1)->click();
    // The third ticks both before it; unticking it frees the second only.
    box(3)->click();
    QCOMPARE(state(), QStringLiteral("T- T- T+"));
    box(3)->click();
    QCOMPARE(state(), QStringLiteral("T- T+ .+"));
    box(3)->click();
    // The second option locks all three boxes but keeps their ticks, so going back to the first
    // option restores the earlier state, with only the third box free.
    option(2)->click();
    QCOMPARE(state(), QStringLiteral("T- T- T-"));
    option(1)->click();
    QCOMPARE(state(), QStringLiteral("T- T- T+"));
    // By keyboard: space on the focused box.
    box(3)->setFocus();
    QTest::keyClick(box(3), Qt::Key_Space);
    QCOMPARE(state(), QStringLiteral("T- T+ .+"));
}

void tst_cleardata::nothingTicked()
{
    ScriptedPresenter presenter;
    clickRun();
    // The list holds this one text, so no question was asked before or after it.
    QCOMPARE(presenter.texts(), QStringList{QStringLiteral("请选择要清理的类型")});
    QCOMPARE(presenter.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Error);
    QVERIFY(m_exits.isEmpty());
}

// In "left", -1 means the table keeps its row count and 0 means it is emptied: {-1, 0, -1} empties
// Trans and leaves Goods and Cust alone.
void tst_cleardata::question_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QList<int>>("left"); // Goods, Trans, Cust
    QTest::newRow("first, no") << 1 << int(Msg::No) << "\u3000清空所有业务记录及库存数量"
                               << QList<int>{-1, -1, -1};
    QTest::newRow("first, yes") << 1 << int(Msg::Yes) << "\u3000清空所有业务记录及库存数量"
                                << QList<int>{-1, 0, -1};
    // One click on the third box ticks the two before it, so the question lists three captions and
    // all three tables end empty.
    QTest::newRow("third alone, yes") << 3 << int(Msg::Yes)
                                      << "\u3000清空所有业务记录及库存数量\n\u3000清空所有货品及分类资料\n"
                                         "\u3000清空所有供货单位、领用人资料及分类"
                                      << QList<int>{0, 0, 0};
}

void tst_cleardata::question()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    QFETCH(int, tick);
    QFETCH(int, answer);
    QFETCH(QString, listed);
    QFETCH(QList<int>, left);
    ScriptedPresenter presenter;
    const QList<int> before{rows("Goods"), rows("Trans"), rows("Cust")};
    box(tick)->click();
    // The answer must be in place before the key is sent, because the question comes up during the
    // run.
    presenter.answer(answer);
    clickRun();
    QCOMPARE(presenter.shown.first().text, QStringLiteral("你执行以下操作吗？\n\n") + listed);
    QCOMPARE(presenter.shown.first().icon, Msg::Icon::Question);
    QCOMPARE(presenter.shown.first().buttons, Msg::Yes | Msg::No);
    const QList<int> after{rows("Goods"), rows("Trans"), rows("Cust")};
    // With before.at(0) equal to 20 and left.at(0) equal to -1, 20 rows are expected; a 0 in left
    // expects 0 whatever there was.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(after.at(i), left.at(i) < 0 ? before.at(i) : left.at(i));
    if (answer == Msg::Yes) {
        QCOMPARE(presenter.texts().last(), QStringLiteral("清理完成，点击确定重新进入软件！"));
        QCOMPARE(m_exits, QList<int>{0});
        QVERIFY(ProgramEnd::immediate());
        // Exactly one backup archive was written for this clearing.
        QCOMPARE(QDir(app().path(QStringLiteral("sysbak"))).entryList({QStringLiteral("清理前*.zip")}).size(),
                 1);
    } else {
        // After No the question stays the only message.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(m_exits.isEmpty());
    }
}

void tst_cleardata::zeroStockWithoutQuestion()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    ScriptedPresenter presenter;
    // Gives at least one product zero stock, so the clearing has something to delete.
    QVERIFY(app().ODBCConn->execute(QStringLiteral(
                "UPDATE Goods SET GoodsStorage = 0 WHERE GoodsId = (SELECT min(GoodsId) FROM Goods)")) > 0);
    QSqlQuery zero(app().ODBCConn->db());
    QVERIFY(zero.exec(QStringLiteral("SELECT count(*) FROM Goods WHERE GoodsStorage = 0")) && zero.next());
    // Products already at zero count as well, so the expected rest is the total less every
    // zero-stock row, not the total less one.
    const int goods = rows("Goods") - zero.value(0).toInt();
    // Ends the SELECT, so that it does not stay open on the connection while the clearing writes.
    zero.finish();
    option(2)->click();
    clickRun();
    // The completion text is the only message, so this option runs without asking first.
    QCOMPARE(presenter.texts(), QStringList{QStringLiteral("清理完成，点击确定重新进入软件！")});
    QCOMPARE(rows("Goods"), goods);
    QCOMPARE(m_exits, QList<int>{0});
}

void tst_cleardata::failureKeepsTheWindow()
{
    SQLITE_ONLY("a clearing first backs the Data.sdb file up");
    ScriptedPresenter presenter;
    box(1)->click();
    const int lines = rows("List");
    // The first step is the backup's: it fails and nothing is cleared.
    FileStep::failFrom(1);
    presenter.answer(Msg::Yes);
    clickRun();
    // Switched off before the checks, since a failing check leaves the function at once.
    FileStep::failFrom(0);
    // The question and the failure message, and no completion text after them.
    QCOMPARE(presenter.shown.size(), 2);
    QVERIFY2(presenter.lastText().startsWith(QStringLiteral("清理前没能备份数据，所以没有清理任何数据。\n")),
             qPrintable(presenter.lastText()));
    QCOMPARE(rows("List"), lines);
    QVERIFY(m_window && m_window->isVisible());
    QVERIFY(m_exits.isEmpty());
}

QTEST_MAIN(tst_cleardata)
#include "tst_cleardata.moc"
