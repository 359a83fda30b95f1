/*
 * Drives the stock-taking screen with real key events over a small test database, then compares
 * the grid, the message boxes and the stored rows of Trans, List, Goods and Setting. Before a
 * test, init() builds an Office (fixed clock, folder, desktop, five goods) and opens the screen;
 * cleanup() tears it all down through the Office. A Presenter stands in for the boxes, so its
 * answer is queued before the key that raises the box. Keys go to whatever has the focus, so the
 * window must be active and the order of focus changes matters. Raw column values are in ticks,
 * 10000 to a unit, while cell texts are formatted.
 */
#include "GoodsFixture.h"
#include "support/RefusedWrite.h"
#include "ListScreenSupport.h"

#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/over.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/save.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/storagerecount/storagerecount.h"

#include <QPointer>
#include <QTreeWidget>

using namespace GoodsFixture;

namespace {

// Document numbers and the counter key of the day are built from this date, as in PD20240314001
// and PD20240314.
const QDate Today(2024, 3, 14);
// Single and Full are the remarks expected in TransMemo. They are the only part of the header that
// tells the two kinds of count apart, since kind, partner and operator are the same for both.
const QString Single = QStringLiteral("系统-库存盘点-单品盘点 删除此数据将使盘点无效");
const QString Full = QStringLiteral("系统-库存盘点-全面盘点 删除此数据将使盘点无效");
const QString Question = QStringLiteral("你确定要将“实际库存”写入系统库存吗？\n\n注意：只有显示在当前表格中的"
                                        "数据才被写入，如果您想写入全部的数据，"
                                        "请点击左侧的“全部类别”。\n\n你确定要继续吗？");
const QString Written = QStringLiteral("写入完毕，点击确定系统将重新汇总数据！");
// Positions in the grid, counted from 0 as in the caption list of opensWithEveryGoods(): 库存量 is 3,
// 实际库存 4 and 差额 5.
constexpr int CountedColumn = 4;
constexpr int DifferenceColumn = 5;

// Records what the input box proposed.
class Presenter : public ScriptedPresenter
{
public:
    // One entry for each input box, in the order shown, and never cleared, so a test that opens a
    // second box sees both.
    QStringList proposed;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& value) override
    {
        // Noted before the base class plays the scripted reply, so the proposal is kept even when
        // the box is cancelled.
        proposed << value;
        return ScriptedPresenter::input(prompt, title, value);
    }
    // The message boxes, without the input boxes.
    QStringList boxes() const
    {
        QStringList all;
        // shown logs both sorts of box. An input box carries no icon, and that is how it is told
        // apart here.
        for (const Shown& s : shown)
            if (s.icon != Msg::Icon::None)
                all << s.text;
        return all;
    }
};

// A small office on a fixed day: goods under a category and its sub-category, one with a negative stock.
struct Office
{
    // The desktop works on the opened folder, so the folder has to outlive it; the destructor
    // releases them in that order.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<ShownDesktop> desktop;
    // Category ids, 0 until fill() has run. pens is a child of stationery, which lets a test check
    // that choosing a parent leaves out its sub-category.
    int stationery = 0, pens = 0, paper = 0;

    // A constructor cannot return a failure, so a folder that does not open leaves desktop null.
    // Callers must check desktop before they use the office.
    explicit Office(TestFolder::Content content = TestFolder::Content::Empty)
    {
        // Set before the folder is opened, so that the opening and all later steps run on the
        // fixed day.
        Clock::setNow(QDateTime(Today, QTime(9, 30)));
        folder = std::make_unique<TestFolder>(content);
        if (!folder->open())
            return;
        ListScreenSupport::copyPictures(folder->path());
        desktop = std::make_unique<ShownDesktop>();
    }
    // Adds the goods and stops at the first that fails. The book stock sums to 10 + 4 + 5 + 20 - 3
    // = 36, the total many checks expect. A10 goes in before A1 so that load order differs from
    // sorted order, and "A1" is also a prefix of "A10", which the quick filter test uses.
    bool fill()
    {
        stationery = addCategory("文具", "个", 100, 1);
        pens = addCategory("笔类", "支", 100, 1, stationery);
        paper = addCategory("纸张", "包", 100, 1);
        return addGoods("订书机", stationery, "A10", "6901001", "12号", 10, "2") &&
               addGoods("回形针", stationery, "A1", "6901", "", 4, "1.5") &&
               addGoods("中性笔", pens, "B01", "6902", "", 5, "1.2") &&
               addGoods("复印纸", paper, "C01", "6903", "500张/包", 20, "22") &&
               addGoods("胶棒", paper, "D01", "6904", "", -3, "2.5");
    }
    ~Office()
    {
        // Windows go first, while the desktop and the folder they work on still exist. Deleting
        // the screen here also turns the test's QPointer to null.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<xpform*>(w))
                delete w;
        desktop.reset();
        folder.reset();
        // Comes last, so the fixed day holds until the windows, the desktop and the folder are
        // gone.
        Clock::setNow({});
    }
};

// Returns null if the table does not open, the window is not a storagerecount, or it does not
// become active in time. Activation matters because press() and typeKeys() send to
// QApplication::focusWidget(), which needs an active window.
storagerecount* openScreen()
{
    if (!ScreenTable::open(QStringLiteral("storagerecount")))
        return nullptr;
    auto* w = qobject_cast<storagerecount*>(xpform::openWindow(QStringLiteral("库存盘点")));
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    QApplication::processEvents();
    return w;
}

// Looks up the focus at the moment of the press, so a key that moves the focus redirects the next
// one. Events are processed before returning, so callers can check the result straight away.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QApplication::processEvents();
}

// Expects a capital letter, the one in brackets in the button's caption: 'E' - 'A' is 4, which
// gives Qt::Key_E, sent with Alt.
void accessKey(char letter)
{
    press(Qt::Key_A + (letter - 'A'), Qt::AltModifier);
}

// Typed key by key into whatever has the focus: the first key opens the cell's editor, the rest go to it.
void typeKeys(const QString& text)
{
    for (QChar c : text) {
        // The focus is read again for each character because the editor takes it after the first.
        // The cast to char keeps one byte, so this suits digits and plain ASCII text only.
        QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        QApplication::processEvents();
    }
}

// Chooses a category in the tree with the arrow keys.
void chooseNode(storagerecount* w, const QString& name)
{
    QTreeWidget* t = w->Tree1->treelist;
    // Down visits only visible items, so a sub-category such as 笔类 could not be reached while its
    // parent is collapsed.
    t->expandAll();
    t->setFocus();
    press(Qt::Key_Home);
    // The limit of 20 ends the walk when the name is not in the tree; the comparison below then
    // reports it.
    for (int i = 0; i < 20 && t->currentItem()->text(0) != name; ++i)
        press(Qt::Key_Down);
    // A failed QCOMPARE returns from this helper only. The test is marked as failed but its
    // remaining steps still run.
    QCOMPARE(t->currentItem()->text(0), name);
}

// Moves the grid to a row with the arrow keys, from the first.
void goToRow(storagerecount* w, int row)
{
    w->TotalGrid1->setFocus();
    // Ctrl+Home gives a known start, so row 3 is reached by exactly three Downs wherever the grid
    // stood before. The row must be among those shown.
    press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i)
        press(Qt::Key_Down);
    QCOMPARE(w->TotalGrid1->view()->current(), row);
}

// Reads the raw values of the rows shown, in their order. A stock of 10 comes back as "100000"
// here, where cellText() gives "10".
QStringList column(const storagerecount* w, const QString& field)
{
    QStringList values;
    for (int row = 0; row < w->TotalGrid1->view()->count(); ++row)
        values << w->TotalGrid1->view()->value(field, row).toString();
    return values;
}

QStringList shownKeys(const storagerecount* w)
{
    return column(w, QStringLiteral("编号"));
}

// The totals row as the next paint shows it: a change of rows is summed once the event loop runs.
QStringList totals(const storagerecount* w)
{
    QCoreApplication::processEvents();
    QStringList texts;
    // The label cell, then the sums of book stock, counted stock and difference: "合计", "36", "0",
    // "0" on opening.
    for (int col : {0, 3, CountedColumn, DifferenceColumn})
        texts << w->TotalGrid1->totalText(col);
    return texts;
}

// The book stock of the rows shown, as the totals row should show it.
QString bookTotal(const storagerecount* w)
{
    Currency sum;
    // Adds up the rows itself instead of trusting the grid's own sum, so it also fits a filtered
    // view: with C01 and D01 shown it gives 20 - 3 = "17".
    for (int row = 0; row < w->TotalGrid1->view()->count(); ++row)
        sum += w->TotalGrid1->view()->currency(QStringLiteral("库存量"), row);
    return sum.toString(0);
}

// Sorted by object name, so expected lists are alphabetical whatever the layout. isVisibleTo(w)
// asks whether the button would show if the screen does, which leaves out buttons hidden on their
// own account.
QStringList enabledButtons(const storagerecount* w)
{
    QStringList names;
    for (QWidget* b : std::initializer_list<QWidget*>{w->Ref, w->Add1, w->Edit1, w->Over1, w->Save1,
                                                      w->Cancel1, w->Printer1, w->Exit1})
        if (b->isVisibleTo(w) && b->isEnabled())
            names << b->objectName();
    names.sort();
    return names;
}

// Asks the model for the flags of row 0 only, so it is meant for a grid that shows at least one
// goods.
QList<int> editableColumns(const storagerecount* w)
{
    QList<int> cols;
    for (int c = 0; c < w->TotalGrid1->columnCount(); ++c)
        if (w->TotalGrid1->model()->flags(w->TotalGrid1->model()->index(0, c)) & Qt::ItemIsEditable)
            cols << c;
    return cols;
}

// The last document: kind, partner, operator, number, date and remark.
QStringList lastHeader()
{
    // The highest TransId counts as the last document. The list stays empty if Trans has no row.
    QSqlQuery q(app().ODBCConn->db());
    q.exec(QStringLiteral("SELECT TransTypeId, CustId, UserId, TransCode, TransDate, TransMemo FROM Trans "
                          "ORDER BY TransId DESC LIMIT 1"));
    QStringList header;
    if (q.next())
        for (int i = 0; i < 6; ++i)
            header << q.value(i).toString();
    return header;
}

// The lines of the last document as "item number, quantity, price, amount".
QStringList lastLines()
{
    QSqlQuery q(app().ODBCConn->db());
    // The id is taken from Trans and not from List, so a document without lines gives an empty
    // list instead of the lines of an earlier one. fullCountEdges() depends on this for a count
    // with no difference.
    q.exec(QStringLiteral("SELECT g.GoodsKey, l.ListCount, l.ListPrice, l.ListTotal FROM List l "
                          "JOIN Goods g ON g.GoodsId = l.GoodsId "
                          "WHERE l.TransId = (SELECT max(TransId) FROM Trans) ORDER BY l.ListId"));
    QStringList lines;
    while (q.next()) {
        QStringList line{q.value(0).toString()};
        // Quantity, price and amount are stored in ticks: -30000, 15000 and -45000 become "-3.00
        // 1.50 -4.50".
        for (int i = 1; i < 4; ++i)
            line << Currency::fromTicks(q.value(i).toLongLong()).toString(2);
        lines << line.join(QLatin1Char(' '));
    }
    return lines;
}

// Reads the stored stock from the database, not the grid, so it shows what was really written even
// when the screen still holds older figures.
Currency stockOf(const char* key)
{
    return Currency::fromTicks(stored(QStringLiteral("SELECT GoodsStorage FROM Goods WHERE GoodsKey = ?"),
                                      {QString::fromLatin1(key)})
                                   .toLongLong());
}

// failedWriteLeavesAll() takes an empty result to mean that no counter is stored under the key.
QString setting(const QString& key)
{
    return stored(QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = ?"), {key}).toString();
}

// The stock summary on the desktop. Tests only compare it before and after, to see whether the
// screen had it worked out again; they call recount() first so that the text to compare with is
// current.
QString figures(const Office& office)
{
    return office.desktop->desktop->StorageTips()->text();
}

} // namespace

// The stock-taking screen: single counts through the input box, full counts typed into the grid for the
// goods shown, the numbering of the documents, the two states, the tree and the quick filter, failed writes.
class tst_storagerecount : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithEveryGoods();
    void singleCount_data();
    void singleCount();
    void fullCountOfTheShown_data();
    void fullCountOfTheShown();
    void fullCountEdges_data();
    void fullCountEdges();
    void numberedPerDay();
    void statesAndButtons();
    void quickFilter_data();
    void quickFilter();
    void failedWriteLeavesAll_data();
    void failedWriteLeavesAll();
    void screenshot();

private:
    std::unique_ptr<Office> m_office;
    // Turns null by itself when the screen is deleted, whether by its exit key or by ~Office. The
    // screen is not owned here.
    QPointer<storagerecount> m_w;
};

void tst_storagerecount::init()
{
    m_office = std::make_unique<Office>();
    // Null when the folder did not open. If a check fails in init(), Qt Test skips the test
    // function and still calls cleanup().
    QVERIFY(m_office->desktop);
    QVERIFY(m_office->fill());
    m_w = openScreen();
    QVERIFY(m_w);
}

void tst_storagerecount::cleanup()
{
    // ~Office also deletes the screen, so each data row starts with a new window and a new folder.
    m_office.reset();
}

void tst_storagerecount::opensWithEveryGoods()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("库存盘点"));
    QCOMPARE(m_w->Title->text(), QStringLiteral("库存盘点"));
    QStringList notes;
    for (const char* name : {"Label2", "Label3", "Label4"})
        notes << m_w->findChild<QLabel*>(QLatin1String(name))->text();
    QCOMPARE(notes,
             (QStringList{
                 QStringLiteral("当实际库存与软件数据不一致时，可使用此功能来修改库存"),
                 QStringLiteral("修改单个货品的库存时，选择要修改的库存货品，然后点击“单品盘点”"),
                 QStringLiteral("修改所有货品的库存时，点击“全面盘点”，然后在表格中输入实际库存，录入完毕后，"
                                "点击“写入库存”即可")}));
    QCOMPARE(m_w->cFilter->accessibleName(), QStringLiteral("快速查找"));
    QCOMPARE(m_w->cFilter->toolTip(),
             QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询"));
    QStringList captions;
    for (int c = 0; c < m_w->TotalGrid1->columnCount(); ++c)
        captions << m_w->TotalGrid1->columnCaption(c);
    QCOMPARE(captions, (QStringList{"编号", "品名规格", "单位", "库存量", "实际库存", "差额", "条码",
                                    "拼音首字", "备注"}));
    QStringList buttons;
    // The captions contain the & that marks the access key; it is removed to compare the visible
    // text.
    for (QPushButton* b : std::initializer_list<QPushButton*>{m_w->Ref, m_w->Add1, m_w->Edit1, m_w->Over1,
                                                              m_w->Save1, m_w->Cancel1, m_w->Exit1})
        buttons << b->text().remove(QLatin1Char('&'));
    QCOMPARE(buttons, (QStringList{"刷新库存(R)", "单品盘点(A)", "全面盘点(E)", "计算差额(O)", "写入库存(S)",
                                   "放弃写入(C)", "退出(X)"}));

    // Every goods in the order loaded, book stock as stored, nothing counted yet.
    QCOMPARE(shownKeys(m_w), (QStringList{"A10", "A1", "B01", "C01", "D01"}));
    QCOMPARE(column(m_w, QStringLiteral("库存量")),
             (QStringList{"100000", "40000", "50000", "200000", "-30000"}));
    QCOMPARE(column(m_w, QStringLiteral("GoodsStorageNow")), QStringList(5, QStringLiteral("0")));
    QCOMPARE(column(m_w, QStringLiteral("GoodsCost")),
             (QStringList{"20000", "15000", "12000", "220000", "25000"}));
    QCOMPARE(m_w->TotalGrid1->cellText(0, 1), QStringLiteral("订书机"));
    QCOMPARE(m_w->TotalGrid1->cellText(4, 3), QStringLiteral("-3"));
    QCOMPARE(m_w->TotalGrid1->cellText(0, 8), QStringLiteral("12号"));
    QCOMPARE(totals(m_w), (QStringList{"合计", "36", "0", "0"}));
    QCOMPARE(m_w->Tree1->selectitemkey(), QStringLiteral("_0"));
    // From the top left: the tree, the quick filter, the grid.
    m_w->Tree1->treelist->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_w->cFilter);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_w->TotalGrid1);
    accessKey('X');
    // The window may be deleted only once the event loop runs, so this waits for the QPointer to
    // become null instead of checking once.
    QTRY_VERIFY(!m_w);
}

void tst_storagerecount::singleCount_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("arrivedMeanwhile"); // a stock-in of another program instance after loading
    QTest::addColumn<QString>("answer");       // empty: the input box is cancelled
    QTest::addColumn<QStringList>("lines");    // of the document written; none when nothing is
    QTest::addColumn<QString>("book");         // the book stock the grid shows afterwards

    QTest::newRow("equal to the stock writes nothing") << 0 << 0 << "10" << QStringList() << "10";
    QTest::newRow("a gain") << 0 << 0 << "12" << QStringList{"A10 2.00 2.00 4.00"} << "12";
    // Counted 1 against a stock of 4: the line is 1 - 4 = -3, at the cost of 1.50, so -4.50.
    QTest::newRow("a loss valued at the cost") << 1 << 0 << "1" << QStringList{"A1 -3.00 1.50 -4.50"} << "1";
    QTest::newRow("a text that is no number counts as 0")
        << 3 << 0 << "abc" << QStringList{"C01 -20.00 22.00 -440.00"} << "0";
    // Counted 0 against -3: 0 - (-3) = 3, at 2.50, so a gain of 7.50.
    QTest::newRow("a negative stock counted at 0 is a gain")
        << 4 << 0 << "0" << QStringList{"D01 3.00 2.50 7.50"} << "0";
    QTest::newRow("cancelled") << 0 << 0 << "" << QStringList() << "10";
    // The stock-in of 5 makes the stored stock 15, so the answer 15 leaves no difference. As
    // nothing is written, the grid keeps the 10 it loaded.
    QTest::newRow("equal to the stored stock, not the loaded one") << 0 << 5 << "15" << QStringList() << "10";
    // Against the stored 15 the answer 10 is a loss of 5, although the grid showed 10. Comparing
    // with the loaded figure would have written nothing.
    QTest::newRow("the difference from the stored stock")
        << 0 << 5 << "10" << QStringList{"A10 -5.00 2.00 -10.00"} << "10";
}

void tst_storagerecount::singleCount()
{
    QFETCH(int, row);
    QFETCH(int, arrivedMeanwhile);
    QFETCH(QString, answer);
    QFETCH(QStringList, lines);
    QFETCH(QString, book);
    // The stock-in is posted at 2, which A10 already costs, so the expected price of the line
    // stays 2.00. The other instance is closed again before the count starts.
    if (arrivedMeanwhile) {
        std::unique_ptr<AppState> other = secondInstance();
        QVERIFY(
            postStockIn(*other, m_w->TotalGrid1->view()->integer(QStringLiteral("GoodsId"), row), arrivedMeanwhile, "2"));
    }
    // Brings the summary up to date with the stock-in, so any later change in it comes from the
    // count alone.
    m_office->desktop->desktop->recount();
    const QString before = figures(*m_office);
    const int documents = storedCount(QStringLiteral("Trans"));
    const QString counter = setting(QStringLiteral("trans"));
    const QString key = m_w->TotalGrid1->view()->text(QStringLiteral("编号"), row);

    Presenter messages;
    // An empty answer stands for a cancelled box, so this table cannot express an empty text
    // confirmed with OK.
    if (answer.isEmpty())
        messages.cancelInput();
    else
        messages.answerInput(answer);
    goToRow(m_w, row);
    accessKey('A');

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请输入实际库存")}); // and nothing more
    QCOMPARE(messages.shown.first().title, QStringLiteral("输入库存"));
    // The box proposes the counted figure of the row, still 0 here; statesAndButtons() shows it
    // proposing a typed 12.
    QCOMPARE(messages.proposed, QStringList{QStringLiteral("0")});
    QCOMPARE(m_w->TotalGrid1->cellText(row, 3), book);
    QCOMPARE(m_w->TotalGrid1->view()->current(), row);
    QVERIFY(stockEqualsLines());
    // Without a difference or an answer, no document may appear, no number may be used up and the
    // summary stays as it was.
    if (lines.isEmpty()) {
        QCOMPARE(storedCount(QStringLiteral("Trans")), documents);
        QCOMPARE(setting(QStringLiteral("trans")), counter);
        QCOMPARE(figures(*m_office), before);
        return;
    }
    QCOMPARE(storedCount(QStringLiteral("Trans")), documents + 1);
    QCOMPARE(lastHeader(), (QStringList{"-4", "-1", "0", "PD20240314001", "2024-03-14", Single}));
    QCOMPARE(lastLines(), lines);
    // The stored stock ends at the counted figure whatever it was before; "abc" reads as 0 on both
    // sides.
    QCOMPARE(stockOf(qPrintable(key)), Currency::fromText(answer));
    QCOMPARE(m_w->TotalGrid1->totalText(3), bookTotal(m_w));
    QVERIFY2(figures(*m_office) != before, qPrintable(before));
}

void tst_storagerecount::fullCountOfTheShown_data()
{
    QTest::addColumn<QString>("node");      // chosen in the tree first
    QTest::addColumn<QString>("filter");    // then typed into the quick filter
    QTest::addColumn<QStringList>("typed"); // counts typed, row by row from the first
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("differences");
    QTest::addColumn<QStringList>("lines");

    // Only A10 is typed: 12 - 10 = 2, or 20000 ticks. A1 counts as 0, so 0 - 4 = -4, or -40000
    // ticks, worth -6.00 at 1.50. B01 belongs to the sub-category and must not be listed.
    QTest::newRow("a category without its sub-categories")
        << "文具"
        << "" << QStringList{"12"} << QStringList{"A10", "A1"} << QStringList{"20000", "-40000"}
        << QStringList{"A10 2.00 2.00 4.00", "A1 -4.00 1.50 -6.00"};
    QTest::newRow("a sub-category") << "笔类"
                                    << "" << QStringList{"7"} << QStringList{"B01"} << QStringList{"20000"}
                                    << QStringList{"B01 2.00 1.20 2.40"};
    // 纸张 would show C01 and D01, yet the filter finds A10 from another category: 9 - 10 = -1.
    QTest::newRow("the quick filter replaces the tree")
        << "纸张"
        << "订书" << QStringList{"9"} << QStringList{"A10"} << QStringList{"-10000"}
        << QStringList{"A10 -1.00 2.00 -2.00"};
}

void tst_storagerecount::fullCountOfTheShown()
{
    QFETCH(QString, node);
    QFETCH(QString, filter);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, differences);
    QFETCH(QStringList, lines);
    m_office->desktop->desktop->recount();
    const QString before = figures(*m_office);
    // The stocks of the goods not shown, taken before the write. A full count may change only what
    // the grid shows.
    QMap<QString, Currency> untouched;
    for (const char* key : {"A10", "A1", "B01", "C01", "D01"})
        if (!shown.contains(QLatin1String(key)))
            untouched.insert(QLatin1String(key), stockOf(key));

    Presenter messages;
    chooseNode(m_w, node);
    if (!filter.isEmpty()) {
        m_w->cFilter->setFocus();
        keyIn(m_w->cFilter, filter);
    }
    QCOMPARE(shownKeys(m_w), shown);
    accessKey('E');
    QVERIFY(m_w->isCounting());
    for (const QString& count : typed) {
        typeKeys(count);
        // Return ends the editing of the cell, then Down moves on, so the next count opens an
        // editor one row lower.
        press(Qt::Key_Return);
        press(Qt::Key_Down);
    }
    accessKey('O');
    QCOMPARE(column(m_w, QStringLiteral("GoodsStorageTmp")), differences);
    // Calculating the differences puts the grid back on its first row.
    QCOMPARE(m_w->TotalGrid1->view()->current(), 0);
    messages.answer(Msg::Yes);
    accessKey('S');

    QCOMPARE(messages.boxes(), (QStringList{Question, Written}));
    QCOMPARE(messages.shown.at(0).title, QStringLiteral("提醒"));
    QCOMPARE(messages.shown.at(0).icon, Msg::Icon::Question);
    QCOMPARE(messages.shown.at(0).buttons, Msg::Yes | Msg::No);
    QCOMPARE(messages.shown.at(1).title, QStringLiteral("提示"));
    QCOMPARE(messages.shown.at(1).icon, Msg::Icon::Information);
    QCOMPARE(lastHeader(), (QStringList{"-4", "-1", "0", "PD20240314001", "2024-03-14", Full}));
    QCOMPARE(lastLines(), lines);
    // Rows past the typed ones were left at 0, so their stock is expected to be 0 after the write.
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(stockOf(qPrintable(shown.at(i))),
                 i < typed.size() ? Currency::fromText(typed.at(i)) : Currency());
    for (auto it = untouched.cbegin(); it != untouched.cend(); ++it)
        QCOMPARE(stockOf(qPrintable(it.key())), it.value());
    QVERIFY(stockEqualsLines());
    QVERIFY2(figures(*m_office) != before, qPrintable(before));

    // Refreshed, counted figures 0 again, the same goods shown, still counting.
    QCOMPARE(shownKeys(m_w), shown);
    QCOMPARE(column(m_w, QStringLiteral("GoodsStorageNow")), QStringList(shown.size(), QStringLiteral("0")));
    // The book stock shown is now the count just written, which proves that the grid was loaded
    // again.
    QCOMPARE(m_w->TotalGrid1->cellText(0, 3), typed.first());
    QVERIFY(m_w->isCounting());
    QCOMPARE(enabledButtons(m_w), (QStringList{"Cancel1", "Exit1", "Over1", "Printer1", "Save1"}));
}

void tst_storagerecount::fullCountEdges_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("lines");

    // With no row shown the screen refuses before it asks, so the queued Yes is not used.
    QTest::newRow("nothing shown") << "ZZZ"
                                   << "" << int(Msg::Yes) << QStringList{QStringLiteral("没有可保存的数据！")}
                                   << false << QStringList();
    QTest::newRow("No writes nothing")
        << "C01"
        << "25" << int(Msg::No) << QStringList{Question} << false << QStringList();
    // 20 - 20 leaves no line, but the document is still written and takes a number. A single count
    // that equals the stock writes no document at all.
    QTest::newRow("no difference: the header alone, numbered")
        << "C01"
        << "20" << int(Msg::Yes) << QStringList{Question, Written} << true << QStringList();
    QTest::newRow("a count not typed is 0") << "C01"
                                            << "" << int(Msg::Yes) << QStringList{Question, Written} << true
                                            << QStringList{"C01 -20.00 22.00 -440.00"};
    QTest::newRow("a negative stock counted at 0 is a gain")
        << "D01"
        << "" << int(Msg::Yes) << QStringList{Question, Written} << true << QStringList{"D01 3.00 2.50 7.50"};
}

void tst_storagerecount::fullCountEdges()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(QStringList, lines);
    const int documents = storedCount(QStringLiteral("Trans"));

    // Here shown is the presenter and messages the texts expected of it, the other way round from
    // the other tests.
    Presenter shown;
    m_w->cFilter->setFocus();
    keyIn(m_w->cFilter, filter);
    accessKey('E');
    if (!typed.isEmpty()) {
        typeKeys(typed);
        press(Qt::Key_Return);
    }
    shown.answer(answer);
    accessKey('S');

    QCOMPARE(shown.boxes(), messages);
    if (messages.first() == QStringLiteral("没有可保存的数据！")) {
        QCOMPARE(shown.shown.first().title, QStringLiteral("错误"));
        QCOMPARE(shown.shown.first().icon, Msg::Icon::Error);
    }
    QCOMPARE(storedCount(QStringLiteral("Trans")), documents + (written ? 1 : 0));
    QVERIFY(stockEqualsLines());
    QVERIFY(m_w->isCounting());
    if (!written) {
        // After No the typed count stays in the grid, 25 as "250000". The row that types nothing
        // shows no goods, so its column is empty.
        QCOMPARE(column(m_w, QStringLiteral("GoodsStorageNow")),
                 typed.isEmpty() ? QStringList()
                                 : QStringList{QString::number(Currency::fromText(typed).ticks())});
        return;
    }
    QCOMPARE(lastHeader(), (QStringList{"-4", "-1", "0", "PD20240314001", "2024-03-14", Full}));
    QCOMPARE(lastLines(), lines);
}

void tst_storagerecount::numberedPerDay()
{
    Presenter messages;
    // The setting named after the day holds the last number used. With 9 stored, the next document
    // gets 010, padded to three digits: 2 + 8 + 3 = 13 characters.
    QVERIFY(WriteValue(QStringLiteral("PD20240314"), QStringLiteral("9")));
    messages.answerInput(QStringLiteral("11"));
    goToRow(m_w, 0);
    accessKey('A');
    QCOMPARE(lastHeader().at(3), QStringLiteral("PD20240314010"));
    QCOMPARE(lastHeader().at(3).size(), 13);

    // A new day has its own counter, so numbering starts again at 001.
    Clock::setNow(QDateTime(Today.addDays(1), QTime(8, 0)));
    m_w->cFilter->setFocus();
    keyIn(m_w->cFilter, QStringLiteral("A10"));
    accessKey('E');
    typeKeys(QStringLiteral("13"));
    press(Qt::Key_Return);
    messages.answer(Msg::Yes);
    accessKey('S');
    QCOMPARE(lastHeader(), (QStringList{"-4", "-1", "0", "PD20240315001", "2024-03-15", Full}));
    // The first count left the stock at 11, so typing 13 gives a difference of 2, worth 4.00 at
    // 2.00.
    QCOMPARE(lastLines(), QStringList{"A10 2.00 2.00 4.00"});
    QVERIFY(stockEqualsLines());
}

void tst_storagerecount::statesAndButtons()
{
    Presenter messages;
    QCOMPARE(enabledButtons(m_w), (QStringList{"Add1", "Edit1", "Exit1", "Printer1", "Ref"}));
    QVERIFY(m_w->Printer1->isVisibleTo(m_w));
    QVERIFY(editableColumns(m_w).isEmpty());

    accessKey('E');
    QVERIFY(m_w->isCounting());
    QCOMPARE(enabledButtons(m_w), (QStringList{"Cancel1", "Exit1", "Over1", "Printer1", "Save1"}));
    QCOMPARE(editableColumns(m_w), (QList<int>{CountedColumn, DifferenceColumn}));
    QCOMPARE(QApplication::focusWidget(), m_w->TotalGrid1);
    QCOMPARE(m_w->TotalGrid1->currentIndex().column(), CountedColumn);

    // Typed counts show in the totals at once; the difference column takes input too, the others none.
    typeKeys(QStringLiteral("12"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->TotalGrid1->cellText(0, CountedColumn), QStringLiteral("12"));
    // The difference stays 0 while counts are typed; it is worked out only on 计算差额.
    QCOMPARE(totals(m_w), (QStringList{"合计", "36", "12", "0"}));
    press(Qt::Key_Right);
    typeKeys(QStringLiteral("5"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->TotalGrid1->cellText(0, DifferenceColumn), QStringLiteral("5"));
    // Home goes to the item number column, where the typed 9 must have no effect.
    press(Qt::Key_Home);
    typeKeys(QStringLiteral("9"));
    press(Qt::Key_Return);
    QCOMPARE(m_w->TotalGrid1->cellText(0, 0), QStringLiteral("A10"));
    accessKey('O');
    // 12 - 36 = -24. The 5 typed into the difference column is replaced by 12 - 10 = 2; had it
    // stayed, the sum would be -21.
    QCOMPARE(totals(m_w), (QStringList{"合计", "36", "12", "-24"}));

    // No single count while counting; the tree and the quick filter work.
    accessKey('A');
    QVERIFY(messages.shown.isEmpty());
    chooseNode(m_w, QStringLiteral("纸张"));
    QCOMPARE(shownKeys(m_w), (QStringList{"C01", "D01"}));
    // 20 - 3 = 17 in the books and nothing counted, so the difference is -17. The totals follow
    // the rows shown.
    QCOMPARE(totals(m_w), (QStringList{"合计", "17", "0", "-17"}));
    chooseNode(m_w, QStringLiteral("全部类别"));
    QCOMPARE(shownKeys(m_w).size(), 5);

    // 放弃写入 keeps the typed figures until the refresh; a single count proposes the typed one.
    accessKey('C');
    QVERIFY(!m_w->isCounting());
    QCOMPARE(enabledButtons(m_w), (QStringList{"Add1", "Edit1", "Exit1", "Printer1", "Ref"}));
    QVERIFY(editableColumns(m_w).isEmpty());
    QCOMPARE(m_w->TotalGrid1->cellText(0, CountedColumn), QStringLiteral("12"));
    goToRow(m_w, 0);
    messages.cancelInput();
    accessKey('A');
    // The proposal is the 12 typed during the abandoned full count, not the book stock.
    QCOMPARE(messages.proposed, QStringList{QStringLiteral("12")});
    accessKey('R');
    QCOMPARE(m_w->TotalGrid1->cellText(0, CountedColumn), QStringLiteral("0"));
    QCOMPARE(totals(m_w), (QStringList{"合计", "36", "0", "0"}));
    QCOMPARE(messages.waits.last(), QStringLiteral("系统正在汇总数据，请稍候..."));
    QCOMPARE(storedCount(QStringLiteral("List")), 5); // the initial stocks only
}

void tst_storagerecount::quickFilter_data()
{
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    const QString fuzzy = QStringLiteral("模糊匹配");
    const QString exact = QStringLiteral("精确匹配");
    QTest::newRow("name prefix") << fuzzy << "订书" << QStringList{"A10"};
    QTest::newRow("middle of a name") << fuzzy << "书机" << QStringList{"A10"};
    // Exact matching still accepts a prefix, as the item number row shows with A1 finding A10 too;
    // it only rules out a match in the middle.
    QTest::newRow("middle of a name, exact") << exact << "书机" << QStringList();
    // hxz are the pinyin initials of 回形针. The blanks around them and the lower case must not
    // matter.
    QTest::newRow("pinyin, blanks and case") << fuzzy << " hxz " << QStringList{"A1"};
    QTest::newRow("item number") << exact << "A1" << QStringList{"A10", "A1"};
    QTest::newRow("bar code") << fuzzy << "6903" << QStringList{"C01"};
    QTest::newRow("the memo is not searched") << fuzzy << "12号" << QStringList();
    QTest::newRow("empty shows all") << fuzzy << "" << QStringList{"A10", "A1", "B01", "C01", "D01"};
}

void tst_storagerecount::quickFilter()
{
    QFETCH(QString, exact);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    app().Exact = exact;
    // B01 alone is shown first, so finding other goods proves that the filter searches all
    // categories and not just the chosen one.
    chooseNode(m_w, QStringLiteral("笔类"));
    m_w->cFilter->setFocus();
    // Typing nothing would not change the field, so the empty case types an x and deletes it again
    // to make the filter run.
    keyIn(m_w->cFilter, typed.isEmpty() ? QStringLiteral("x") : typed);
    if (typed.isEmpty())
        press(Qt::Key_Backspace);
    QCOMPARE(shownKeys(m_w), shown);
    QCOMPARE(m_w->TotalGrid1->totalText(3), bookTotal(m_w));
    QCOMPARE(m_w->TotalGrid1->view()->current(), shown.isEmpty() ? -1 : 0);
}

void tst_storagerecount::failedWriteLeavesAll_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("single count") << false;
    QTest::newRow("full count") << true;
}

void tst_storagerecount::failedWriteLeavesAll()
{
    QFETCH(bool, full);
    QSqlQuery q(app().ODBCConn->db());
    // Only inserts into List are refused, with the text "full". A header or a counter stored
    // earlier in the same save would therefore be left behind unless the whole write is undone.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"), QStringLiteral("BEFORE INSERT ON List"),
                              QStringLiteral("full")));
    const int documents = storedCount(QStringLiteral("Trans"));
    const QString counter = setting(QStringLiteral("trans"));

    Presenter messages;
    if (full) {
        accessKey('E');
        typeKeys(QStringLiteral("12"));
        press(Qt::Key_Return);
        messages.answer(Msg::Yes);
        accessKey('S');
    } else {
        goToRow(m_w, 0);
        messages.answerInput(QStringLiteral("12"));
        accessKey('A');
    }

    // The last box is checked because a full count shows its question before the error.
    QCOMPARE(messages.shown.last().title, QStringLiteral("发生错误"));
    QCOMPARE(messages.shown.last().icon, Msg::Icon::Error);
    QVERIFY2(messages.lastText().contains(QStringLiteral("full")), qPrintable(messages.lastText()));
    QCOMPARE(storedCount(QStringLiteral("Trans")), documents);
    QCOMPARE(setting(QStringLiteral("trans")), counter);
    // No counter for the day may remain, or the failed attempt would leave a gap in the numbering.
    QCOMPARE(setting(QStringLiteral("PD20240314")), QString());
    QCOMPARE(stockOf("A10"), Currency::fromInt(10));
    // The tables in memory must not keep pending rows either, as a later save could write them.
    QVERIFY(!app().Goods->hasChanges() && !app().Trans->hasChanges() && !app().List->hasChanges());
    QVERIFY(stockEqualsLines());
    // The state and the figures on the screen as they were.
    QCOMPARE(m_w->isCounting(), full);
    QCOMPARE(m_w->TotalGrid1->cellText(0, 3), QStringLiteral("10"));
    // A refused full count keeps the typed 12, so the user need not enter it again; the answer to
    // a single count is not put into the grid.
    QCOMPARE(m_w->TotalGrid1->cellText(0, CountedColumn), full ? QStringLiteral("12") : QStringLiteral("0"));
}

void tst_storagerecount::screenshot()
{
    // The old office must be gone before the new one is built. Assigning directly would run its
    // destructor afterwards, which deletes open windows and releases the clock the new office has
    // just set.
    m_office.reset();
    m_office = std::make_unique<Office>(TestFolder::Content::Demo);
    QVERIFY(m_office->desktop);
    m_w = openScreen();
    QVERIFY(m_w);
    chooseNode(m_w, QStringLiteral("笔类"));
    accessKey('E');
    for (const char* count : {"118", "40", "195"}) {
        typeKeys(QLatin1String(count));
        press(Qt::Key_Return);
        press(Qt::Key_Down);
    }
    accessKey('O');
    // Calculating went back to the first row. Moving down from there must keep the grid in the
    // counted column, which is checked before the picture is taken.
    m_w->TotalGrid1->setFocus();
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    QCOMPARE(m_w->TotalGrid1->currentIndex().column(), CountedColumn);
    QVERIFY(ListScreenSupport::screenshot(*m_w, QStringLiteral("storagerecount")));
}

QTEST_MAIN(tst_storagerecount)
#include "tst_storagerecount.moc"
