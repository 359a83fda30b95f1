/*
 * Works a list-editing window over the GoodsType table through its buttons, keys and closing, and
 * checks the button states, the rows in memory and the rows stored. Each test begins with a new
 * folder holding three categories with ids 1 to 3. The window shows the application's shared table
 * itself, so the tests change rows through types() and let the window save or revert them.
 * ScriptedPresenter records the messages that appear and supplies the answers, so no test waits
 * for an operator.
 */
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/editform.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/over.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

namespace {

const QString Caption = QStringLiteral("类别列表");

class CategoryList : public editform
{
public:
    // With columns false the grid is left without any, which lets a test see the column the base
    // class then places.
    explicit CategoryList(const QString& caption = Caption, bool columns = true)
    {
        setWindowTitle(caption);
        if (columns)
            Xpgrid1->addColumn(QStringLiteral("名称"), QStringLiteral("GoodsType.GoodsTypeName"), 120);
        Xpgrid1->setRecordSource(app().GoodsType.get());
    }
};

ca& types()
{
    return *app().GoodsType;
}

// The category names as stored, in id order.
QStringList storedNames()
{
    // A query of its own reads the database, so changes still pending in the shared table don't
    // show here.
    ca q;
    q.selectCmd = QStringLiteral("SELECT GoodsTypeName FROM GoodsType ORDER BY GoodsTypeId");
    // The marker matches no expected list, so a failed query can't pass for an empty table.
    if (!q.fill())
        return {QStringLiteral("<query failed>")};
    QStringList names;
    for (int r = 0; r < q.count(); ++r)
        names << q.text(QStringLiteral("GoodsTypeName"), r);
    return names;
}

// Reads the rows in memory, where pending edits and deletions already count; comparing with
// storedNames() tells pending from written.
QStringList shownNames()
{
    QStringList names;
    for (int r = 0; r < types().count(); ++r)
        names << types().text(QStringLiteral("GoodsTypeName"), r);
    return names;
}

// Enabled buttons in the order 添加 修改 删除 完成 放弃 导出 退出, and whether 刷新 is visible.
QString buttonStates(const editform& w)
{
    // Browse state gives "0110011": Edit, Delete, Excel and Exit are enabled. Edit state gives
    // "1011111": all but Edit. A visible Ref button adds " ref" and so fails both comparisons.
    // isVisibleTo asks about the button within its window, whether or not the window itself is on
    // the screen.
    QString s;
    for (QWidget* b :
         {static_cast<QWidget*>(w.Add), static_cast<QWidget*>(w.Edit), static_cast<QWidget*>(w.Delete),
          static_cast<QWidget*>(w.Over), static_cast<QWidget*>(w.Cancel), static_cast<QWidget*>(w.Excel),
          static_cast<QWidget*>(w.Exit)})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s + (w.Ref->isVisibleTo(&w) ? QStringLiteral(" ref") : QString());
}

} // namespace

// The list-editing window: its states, its buttons, one window per caption and the revert on close.
class tst_editform : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensInBrowseStateAtTheFirstRow();
    void placesOneColumnWhenTheScreenPlacesNone();
    void editAddOverWrites();
    void cancelRevertsEveryPendingChange();
    void failedSaveStaysInEditState();
    void deletion_data();
    void deletion();
    void oneWindowPerCaption();
    void closingRevertsWithoutAsking();
    void accessKeysPressButtons();
    void accessKeyKeepsTheTypedCell();

private:
    CategoryList* openList();

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QMainWindow> m_main;
};

void tst_editform::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    m_main = std::make_unique<QMainWindow>();
    setMainWindow(m_main.get());
    int id = 0;
    // The setters are given no row and so write to the current one, which append has just made.
    // The write at the end leaves nothing pending, so each test starts with memory and database
    // equal.
    for (const char* name : {"文具", "纸张", "耗材"}) {
        types().append();
        types().setInteger(QStringLiteral("GoodsTypeId"), ++id);
        types().setText(QStringLiteral("GoodsTypeName"), QString::fromUtf8(name));
    }
    QVERIFY(types().write());
}

void tst_editform::cleanup()
{
    // The windows go before the folder, because their grids point at the table whose data the
    // folder closes. m_main is no xpform and is passed over here; its unique_ptr deletes it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<xpform*>(w))
            delete w;
    m_main.reset();
    m_folder.reset();
}

CategoryList* tst_editform::openList()
{
    // Null means that the window was refused or didn't become active in time. The tests of focus
    // and access keys need an active window. Callers hold the result in a QPointer, which turns
    // null once the window is deleted.
    CategoryList* w = xpform::open<CategoryList>();
    if (w && !QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

void tst_editform::opensInBrowseStateAtTheFirstRow()
{
    // Starting on the last row makes the later check for row 0 prove that opening moved the
    // current row.
    types().setCurrent(2);
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    QCOMPARE(buttonStates(*w), QStringLiteral("0110011"));
    QVERIFY(!w->isEditing());
    QVERIFY(!w->Xpgrid1->AllowCellSelection());
    QVERIFY(!w->Xpgrid1->cursorModel()->isEditable());
    QCOMPARE(types().current(), 0);
    QCOMPARE(w->Xplabel1->text(), Caption);
    QCOMPARE(w->Xpgrid1->accessibleName(), Caption);
    QCOMPARE(w->minimumSize(), QSize(500, 350));
}

void tst_editform::placesOneColumnWhenTheScreenPlacesNone()
{
    QPointer<CategoryList> w = xpform::open<CategoryList>(Caption, false);
    QVERIFY(w);
    QCOMPARE(w->Xpgrid1->columnCount(), 1);
    QCOMPARE(w->Xpgrid1->columnCaption(0), QStringLiteral("类别名称"));
    QCOMPARE(w->Xpgrid1->columnField(0), types().fields().first().name);
}

void tst_editform::editAddOverWrites()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    QVERIFY(w->isEditing());
    QCOMPARE(buttonStates(*w), QStringLiteral("1011111"));
    QVERIFY(w->Xpgrid1->cursorModel()->isEditable());
    QCOMPARE(QApplication::focusWidget(), w->Xpgrid1);

    // Sorting first gives the save something to reset: both the grid and its view must be back at
    // -1, no column, afterwards.
    w->Xpgrid1->headerclick(0);
    QCOMPARE(w->Xpgrid1->sortColumn(), 0);
    // Found by its id, the row is the right one whatever the sorting did to positions.
    QVERIFY(types().locate(QStringLiteral("GoodsTypeId"), 2));
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("纸"));
    w->Add->click();
    // The new row comes last: three rows become four, and the current row is index 3, counted from
    // 0.
    QCOMPARE(types().count(), 4);
    QCOMPARE(types().current(), 3);
    types().setInteger(QStringLiteral("GoodsTypeId"), 4);
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("电脑"));

    ScriptedPresenter messages;
    w->Over->click();
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!w->isEditing());
    QCOMPARE(buttonStates(*w), QStringLiteral("0110011"));
    QCOMPARE(w->Xpgrid1->sortColumn(), -1);
    QCOMPARE(w->Xpgrid1->view()->orderField(), -1);
    QVERIFY(!types().hasChanges());
    QCOMPARE(storedNames(), (QStringList{"文具", "纸", "耗材", "电脑"}));
}

void tst_editform::cancelRevertsEveryPendingChange()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    // One change of each kind is pending before the cancel: row 0 edited, a row added at the end
    // and row 1 removed. A revert that missed one of them would show in the list of names.
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改过"), 0);
    w->Add->click();
    types().remove(1);
    w->Cancel->click();
    QVERIFY(!w->isEditing());
    QCOMPARE(buttonStates(*w), QStringLiteral("0110011"));
    QCOMPARE(shownNames(), (QStringList{"文具", "纸张", "耗材"}));
    QCOMPARE(storedNames(), (QStringList{"文具", "纸张", "耗材"}));
}

void tst_editform::failedSaveStaysInEditState()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改过"), 0);
    // Without its table the save must fail, while the rows in memory stay as they were.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE GoodsType")) > 0);
    ScriptedPresenter messages;
    w->Over->click();
    // The reason on the second line is the driver's: the table is gone.
    QCOMPARE(messages.texts().size(), 1);
    QCOMPARE(messages.texts()[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("保存失败!"));
    QVERIFY(!messages.texts()[0].section(QLatin1Char('\n'), 1).isEmpty());
    QCOMPARE(messages.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Error);
    QVERIFY(w->isEditing());
    QCOMPARE(buttonStates(*w), QStringLiteral("1011111"));
    // The edit must still be pending, so that a failed save loses nothing the operator typed.
    QVERIFY(types().hasChanges());
}

void tst_editform::deletion_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shownAfterCancel");

    // Deleting takes the middle row, 纸张. In edit state the list shows two names while three are
    // stored, and cancelling brings back the third. In browse state the deletion is written at
    // once, so a later cancel changes nothing. Where the write fails, the stored column is a
    // filler that isn't compared, and the row stays gone from the list.
    const QString ask = QStringLiteral("确认要删除此记录吗？");
    const QStringList all{"文具", "纸张", "耗材"};
    const QStringList without{"文具", "耗材"};
    QTest::newRow("browse: written at once")
        << false << int(Msg::Yes) << false << false << QStringList{ask} << without << without << without;
    QTest::newRow("browse: answered no")
        << false << int(Msg::No) << false << false << QStringList{ask} << all << all << all;
    QTest::newRow("edit: pending, undone by 放弃")
        << true << int(Msg::Yes) << false << false << QStringList{ask} << without << all << all;
    QTest::newRow("browse: write fails")
        << false << int(Msg::Yes) << true << false << QStringList{ask, QStringLiteral("删除失败！")}
        << without << QStringList() << without;
    QTest::newRow("no current row") << false << int(Msg::Yes) << false << true << QStringList()
                                    << QStringList() << QStringList() << QStringList();
}

void tst_editform::deletion()
{
    QFETCH(bool, editing);
    QFETCH(int, answer);
    QFETCH(bool, writeFails);
    QFETCH(bool, empty);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shownAfterCancel);

    if (empty) {
        // Rows move up after each removal, so taking row 0 until none is left empties the table.
        // This happens before the window opens, which then finds no current row.
        while (!types().isEmpty())
            types().remove(0);
        QVERIFY(types().write());
    }
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    if (editing)
        w->Edit->click();
    // This has to follow the opening, which moves the current row to 0.
    if (!empty)
        types().setCurrent(1);
    // The table is dropped only now, after the window has opened, so that the deletion's own write
    // is what fails.
    if (writeFails)
        QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE GoodsType")) > 0);

    ScriptedPresenter presenter;
    // The answer must be waiting before the click, because the question comes up while the click
    // is being handled.
    presenter.answer(answer);
    w->Delete->click();
    // Only first lines are compared; the driver's reason below them varies and is merely required
    // to be there.
    QStringList headlines;
    for (const QString& text : presenter.texts())
        headlines << text.section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(headlines, messages);
    if (writeFails && !messages.isEmpty())
        QVERIFY(presenter.texts().constLast().contains(QLatin1Char('\n')));
    if (!messages.isEmpty()) {
        QCOMPARE(presenter.shown[0].icon, Msg::Icon::Question);
        QCOMPARE(presenter.shown[0].buttons, Msg::Yes | Msg::No);
        QCOMPARE(presenter.shown[0].title, QStringLiteral("提示"));
    }
    if (writeFails)
        QCOMPARE(presenter.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(shownNames(), shown);
    // After a dropped table storedNames() could return only its failure marker.
    if (!writeFails)
        QCOMPARE(storedNames(), stored);
    w->Cancel->click();
    QCOMPARE(shownNames(), shownAfterCancel);
}

void tst_editform::oneWindowPerCaption()
{
    QPointer<CategoryList> first = openList();
    QVERIFY(first);
    QPointer<CategoryList> other = xpform::open<CategoryList>(QStringLiteral("另一列表"));
    QVERIFY(other);
    // Activation arrives through the event loop, hence the waiting. The other window must be in
    // front first, or the first one's return to the front would prove nothing.
    QTRY_COMPARE(QApplication::activeWindow(), other.data());

    // An operator without any permission: a second copy would be refused, yet no message may appear.
    app().UserId = 5;
    app().Model.append();
    app().Model.setInteger(QStringLiteral("ModelId"), 90);
    app().Model.setText(QStringLiteral("ModelName"), Caption);
    ScriptedPresenter messages;
    // Open returns null here although nothing went wrong: the existing window comes forward and no
    // second one is made.
    QVERIFY(!xpform::open<CategoryList>());
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(first);
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
    int lists = 0;
    // The comparison adds 1 for each window with this caption, so two copies would give 2.
    for (QWidget* w : QApplication::topLevelWidgets())
        lists += w->windowTitle() == Caption;
    QCOMPARE(lists, 1);
}

void tst_editform::closingRevertsWithoutAsking()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    types().setText(QStringLiteral("GoodsTypeName"), QStringLiteral("改过"), 0);
    w->Add->click();
    ScriptedPresenter messages;
    w->Exit->click();
    QVERIFY(messages.shown.isEmpty());
    // The table outlives the window, so changes left pending would turn up in the next window that
    // uses it.
    QVERIFY(!types().hasChanges());
    QCOMPARE(shownNames(), (QStringList{"文具", "纸张", "耗材"}));
    // The window is deleted a little after it closes; the QPointer turning null shows that it is
    // gone.
    QTRY_VERIFY(!w);
}

void tst_editform::accessKeysPressButtons()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    // A button pressed by its access key shows itself pressed for a moment before it acts.
    QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
    // Each effect is awaited before the next key is sent: Alt+A adds the fourth row, Alt+C takes
    // it back and leaves edit state, and Alt+X closes the window.
    QTRY_COMPARE(types().count(), 4);
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!w->isEditing());
    QCOMPARE(types().count(), 3);
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!w);
}

void tst_editform::accessKeyKeepsTheTypedCell()
{
    QPointer<CategoryList> w = openList();
    QVERIFY(w);
    w->Edit->click();
    const QModelIndex cell = w->Xpgrid1->model()->index(0, 0);
    w->Xpgrid1->setCurrentIndex(cell);
    w->Xpgrid1->edit(cell);
    // The cell's editor takes the focus when it opens, which is how the test gets hold of it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // With the old name selected, typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Pen"));
    ScriptedPresenter messages;
    // The typed text is still in the open editor, not in the table. Alt+O must bring it into the
    // row before saving, or 文具 would stay stored.
    QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!w->isEditing());
    QCOMPARE(storedNames(), (QStringList{"Pen", "纸张", "耗材"}));
}

QTEST_MAIN(tst_editform)
#include "tst_editform.moc"
