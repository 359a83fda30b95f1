/*
 * Exercises the list of stock change kinds: adding, choosing a direction, deleting and exporting.
 * The tests act through keys, clicks and the in-memory table behind kinds(), then read the
 * database with SQL, so a difference between the two shows up. init() only starts the program; a
 * test opens the screen itself, which lets it post documents beforehand. Changes made between Edit
 * and Over are checked in storage after Over, whereas a deletion outside editing takes effect at
 * once.
 */
#include "ui/classlib/add.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/StockPosting.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/transtype/transtype.h"

#include "ui/classlib/ExportReader.h"
#include "ui/screens/ListScreenSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

using namespace ListScreenSupport;

// 库存变动类型 driven through its widgets over the demonstration data.
class tst_transtype : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAsTheModule();
    void addsByKeyboard();
    void directionCountsForLaterPostings();
    void deletion_data();
    void deletion();
    void exportsTheGrid();

private:
    transtype* openScreen();

    std::unique_ptr<Program> m_program;
    // Cleared by itself if the screen is destroyed early, which keeps the delete in cleanup()
    // valid.
    QPointer<transtype> m_screen;
};

namespace {

// Looked up at each call instead of being kept, since init() starts a new Program for every test.
ca& kinds()
{
    return *app().TransType;
}

// Sends the whole string as one key event, because Chinese text has no key codes of its own. It
// goes to whichever widget has the focus, so a cell editor must already be open.
void type(const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, text, Qt::NoModifier);
}

// The focus widget is read anew for each key, so a key sent after Tab reaches the editor that Tab
// moved to.
void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

// Gives -1 when no kind has the name, so callers that go on to use the id should check it first.
int idOf(const QString& name)
{
    const int row = kinds().find(QStringLiteral("TransTypeName"), name);
    return row < 0 ? -1 : kinds().integer(QStringLiteral("TransTypeId"), row);
}

int goodsId(const char* key)
{
    const int row = app().Goods->find(QStringLiteral("GoodsKey"), QString::fromLatin1(key));
    return row < 0 ? -1 : app().Goods->integer(QStringLiteral("GoodsId"), row);
}

// An other stock change of one line under the kind.
bool post(int kind, const char* goods, int quantity)
{
    // The quantity is passed without a sign, as the kind's direction decides that during posting.
    // The unit price is fixed at 2, so a quantity of 5 makes an amount of 10. Any outcome other
    // than Saved counts as false.
    StockPosting::Document d;
    d.kind = kind;
    d.number = DocumentNumber(QStringLiteral("QT"));
    d.date = Clock::today();
    d.lines = {
        {goodsId(goods), Currency::fromInt(quantity), Currency::fromInt(2), Currency::fromInt(2 * quantity)}};
    return StockPosting(app()).post(d) == StockPosting::Outcome::Saved;
}

// The stored quantities of the lines posted under a kind, in posting order.
QStringList postedCounts(int kind)
{
    // Quantities are stored multiplied by 10000: -30000 in the column comes back as -3.
    return stored(
        QStringLiteral("SELECT l.ListCount / 10000 FROM List l JOIN Trans t ON t.TransId = l.TransId "
                       "WHERE t.TransTypeId = %1 ORDER BY l.ListId")
            .arg(kind));
}

QStringList storedKinds()
{
    // Joining with NULL would make the whole row NULL, so COALESCE keeps a kind without a
    // direction visible as "丢失|". The name has no such guard, so the expected "|" also requires an
    // empty name to be stored as an empty string.
    return stored(QStringLiteral("SELECT TransTypeName || '|' || COALESCE(TransTypeType, '') FROM TransType "
                                 "ORDER BY TransTypeId"));
}

const QString Ask = QStringLiteral("确认要删除此记录吗？");
const QString Refusal = QStringLiteral("此变动类型已经使用，请先删除相关业务记录再执行此操作！");

} // namespace

void tst_transtype::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
}

void tst_transtype::cleanup()
{
    // The screen goes before the program whose tables it shows. If no screen was opened the
    // pointer is null and the delete does nothing.
    delete m_screen;
    m_program.reset();
}

transtype* tst_transtype::openScreen()
{
    m_screen = xpform::open<transtype>();
    // The keyboard helpers rely on QApplication::focusWidget(), which needs an active window. On a
    // timeout the caller gets null, but m_screen still holds the screen for cleanup().
    if (m_screen && !QTest::qWaitForWindowActive(m_screen))
        return nullptr;
    return m_screen;
}

void tst_transtype::opensAsTheModule()
{
    // Opens the screen by its module name and then finds it by window title, so both the table
    // entry and the title are covered, which openScreen() would bypass.
    QVERIFY(ScreenTable::open(QStringLiteral("transtype")));
    m_screen = qobject_cast<transtype*>(xpform::openWindow(QStringLiteral("库存变动类型")));
    QVERIFY(m_screen);
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    QCOMPARE(m_screen->Xplabel1->text(), QStringLiteral("库存变动类型"));
    QCOMPARE(m_screen->Xplabel2->text(),
             QStringLiteral(
                 "这里用来设置除正常出入库之外的库存变动类型。比如：丢失、赠送、盘盈、盘亏等库存变动情况。"));
    QCOMPARE(m_screen->Xpgrid1->columnCount(), 2);
    QCOMPARE(m_screen->Xpgrid1->columnCaption(0), QStringLiteral("类别名称"));
    QCOMPARE(m_screen->Xpgrid1->columnCaption(1), QStringLiteral("出入库"));
    QCOMPARE(m_screen->Xpgrid1->columnField(1), QStringLiteral("TransTypeType"));
    QVERIFY(!m_screen->isEditing());
    QVERIFY(!m_screen->Add->isEnabled());
    QCOMPARE(m_screen->Xpgrid1->cellText(0, 0), QStringLiteral("报损"));
    QCOMPARE(m_screen->Xpgrid1->cellText(0, 1), QStringLiteral("出库"));
    QVERIFY(screenshot(*m_screen, QStringLiteral("transtype")));
}

void tst_transtype::addsByKeyboard()
{
    QVERIFY(openScreen());
    // Read before anything is added: the stored value is the last id given out, so a value of 4
    // would make the three new kinds 5, 6 and 7.
    const int firstId = ReadValue(QStringLiteral("TransType"), QStringLiteral("0")).toInt() + 1;
    m_screen->Edit->click();

    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    // The demonstration data has four kinds. Waiting for the fifth ensures the new row exists
    // before text is typed into it.
    QTRY_COMPARE(kinds().count(), 5);
    type(QStringLiteral("丢失"));
    key(Qt::Key_Tab);
    // The direction is picked from the list, never typed.
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("出库"));
    QCOMPARE(box->itemText(1), QStringLiteral("入库"));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->accessibleName(), QStringLiteral("出入库"));
    // Starting from no selection (-1), the first Down reaches 出库 at 0 and the second 入库 at 1;
    // Return commits it to the table.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QTRY_COMPARE(kinds().text(QStringLiteral("TransTypeType")), QStringLiteral("入库"));

    // Neither a repeated name nor an empty one nor a missing direction is refused.
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(kinds().count(), 6);
    type(QStringLiteral("丢失"));
    key(Qt::Key_Return);
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(kinds().count(), 7);

    ScriptedPresenter messages;
    QTest::keyClick(m_screen, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!m_screen->isEditing());
    QVERIFY(messages.shown.isEmpty());
    // Skips the four demonstration kinds. What remains is the complete row, the repeated name
    // without a direction, and the row left blank.
    QCOMPARE(storedKinds().mid(4), (QStringList{"丢失|入库", "丢失|", "|"}));
    QCOMPARE(
        stored(QStringLiteral("SELECT TransTypeId FROM TransType WHERE TransTypeId >= %1").arg(firstId)),
        (QStringList{QString::number(firstId), QString::number(firstId + 1), QString::number(firstId + 2)}));
}

void tst_transtype::directionCountsForLaterPostings()
{
    QVERIFY(openScreen());
    m_screen->Edit->click();
    m_screen->Add->click();
    kinds().setText(QStringLiteral("TransTypeName"), QStringLiteral("丢失"));
    m_screen->Over->click();
    const int lost = idOf(QStringLiteral("丢失"));
    // Rules out the -1 that idOf() gives for a kind that was not saved.
    QVERIFY(lost > 0);
    // Without a direction the lines count as incoming.
    QVERIFY(post(lost, "A001", 2));

    m_screen->Edit->click();
    // Makes the kind the current row, because the cell to edit is built from kinds().current().
    // Column 1 is the direction.
    QVERIFY(kinds().locate(QStringLiteral("TransTypeId"), lost));
    const QModelIndex cell = m_screen->Xpgrid1->model()->index(kinds().current(), 1);
    m_screen->Xpgrid1->setCurrentIndex(cell);
    m_screen->Xpgrid1->edit(cell);
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(box);
    // The direction is still empty, so a single Down selects the first entry, 出库.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    m_screen->Over->click();
    QCOMPARE(stored(QStringLiteral("SELECT TransTypeType FROM TransType WHERE TransTypeId = %1").arg(lost)),
             QStringList{"出库"});
    QVERIFY(post(lost, "A001", 3));
    // Lines already stored keep their signs.
    QCOMPARE(postedCounts(lost), (QStringList{"2", "-3"}));
    QCOMPARE(goodsOffTheirLines(), QStringList());
}

void tst_transtype::deletion_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("editing");
    // Says when a document appears under the kind: "posting" before the screen opens, "document
    // while asking" during the question, "document before saving" between Delete and Over. Empty
    // adds none.
    QTest::addColumn<QString>("meanwhile");
    // All texts expected, in order. A kind already in use is refused without a question; Ask
    // followed by Refusal means the use appeared only after the question came up.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("browse: unused, deleted at once") << "盘盈" << false << "" << QStringList{Ask} << true;
    QTest::newRow("edit: unused, deleted with 完成") << "盘盈" << true << "" << QStringList{Ask} << true;
    QTest::newRow("browse: used weeks ago") << "报损" << false << "" << QStringList{Refusal} << false;
    QTest::newRow("edit: used") << "借出归还" << true << "" << QStringList{Refusal} << false;
    QTest::newRow("browse: posted under it today")
        << "盘盈" << false << "posting" << QStringList{Refusal} << false;
    QTest::newRow("browse: another instance posts while asking")
        << "盘盈" << false << "document while asking" << QStringList{Ask, Refusal} << false;
    QTest::newRow("edit: another instance posts before 完成")
        << "盘盈" << true << "document before saving" << QStringList{Ask, Refusal} << false;
}

void tst_transtype::deletion()
{
    QFETCH(QString, kind);
    QFETCH(bool, editing);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    // Taken while the kind still exists, as its name can no longer be looked up after a deletion.
    const int id = idOf(kind);
    if (meanwhile == QLatin1String("posting")) {
        QVERIFY(post(id, "B001", 5));
        QCOMPARE(goodsOffTheirLines(), QStringList());
    }
    QVERIFY(openScreen());
    // Inserts only the document header. No rows in List are needed for the kind to count as used.
    const QString addDocument =
        QStringLiteral("INSERT INTO Trans (TransId, TransTypeId, CustId, TransCode, TransDate, "
                       "UserId) VALUES (9001, %1, -1, 'QT20240315901', '2024-03-15', 0)")
            .arg(id);
    if (editing)
        m_screen->Edit->click();
    QVERIFY(kinds().locate(QStringLiteral("TransTypeId"), id));

    AskingPresenter presenter;
    if (meanwhile == QLatin1String("document while asking"))
        presenter.whileAsking = [&] { QVERIFY(otherInstanceExecutes(addDocument)); };
    // The answer must be ready before the click, because the question is asked while the click is
    // being handled.
    presenter.answer(Msg::Yes);
    m_screen->Delete->click();
    if (meanwhile == QLatin1String("document before saving"))
        QVERIFY(otherInstanceExecutes(addDocument));
    if (editing)
        m_screen->Over->click();
    QCOMPARE(presenter.texts(), messages);
    if (messages.last() == Refusal) {
        QCOMPARE(presenter.shown.last().title, QStringLiteral("错误"));
        QCOMPARE(presenter.shown.last().icon, Msg::Icon::Error);
    }
    QCOMPARE(storedKinds().join(QLatin1Char(' ')).contains(kind), !deleted);
    // True only for the last data row: the question was answered, the row was removed while
    // editing, and Over then refused. A refusal straight from Delete has no Ask and does not
    // count.
    const bool refusedAtSave = editing && messages.contains(Ask) && !deleted;
    // After a refusal at Over the database still has the kind but the in-memory table does not,
    // and the screen stays in editing. In the other refused cases the row is in both.
    QCOMPARE(kinds().find(QStringLiteral("TransTypeId"), id) >= 0, !deleted && !refusedAtSave);
    QCOMPARE(m_screen->isEditing(), refusedAtSave);
}

void tst_transtype::exportsTheGrid()
{
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    QVERIFY(openScreen());
    const QString path = m_program->folder->file(QStringLiteral("types.xls"));
    ScriptedPresenter messages;
    // The path is set before the click so that the file request is answered without a real dialog.
    messages.answerFile(path);
    QTest::mouseClick(m_screen->Excel, Qt::LeftButton);
    QCOMPARE(messages.fileRequests.size(), 1);
    QCOMPARE(messages.fileRequests[0].proposedPath, QStringLiteral("库存变动类型.xls"));
    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // value(0) gives an empty sheet if none was read, so the comparison fails instead of indexing
    // out of range. The captions come first, then the four kinds.
    QCOMPARE(sheets.value(0).rows, (QList<QStringList>{{"t:类别名称", "t:出入库"},
                                                       {"t:报损", "t:出库"},
                                                       {"t:赠送", "t:出库"},
                                                       {"t:盘盈", "t:入库"},
                                                       {"t:借出归还", "t:入库"}}));
}

QTEST_MAIN(tst_transtype)
#include "tst_transtype.moc"
