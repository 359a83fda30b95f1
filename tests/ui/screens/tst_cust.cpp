/*
 * Drives the partner list window through mouse clicks, keystrokes and button presses, then
 * compares what it shows with the demonstration data and, after a deletion, with the stored rows.
 * Each test starts with a fresh Program from init, opens the window for direction -1 (recipients)
 * or -2 (suppliers), and reads the grid and the category list back through small helpers. The
 * tests also read and set state shared through app(): the connection, the Cust and CustType
 * cursors, the operator and the matching mode. A presenter object has to exist, and a modal
 * editor's callback has to be registered, before the action that brings up the message or the
 * editor.
 */
#include "CustFixture.h"
#include "support/RefusedWrite.h"

#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/over.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/type.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xplist.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/cust/cust.h"
#include "ui/screens/custedit/custedit.h"
#include "ui/screens/custtype/custtype.h"

#include "ui/classlib/ExportReader.h"

#include <QPointer>

using namespace CustFixture;

namespace {

// The names the grid shows, in its order.
QStringList names(cust* w)
{
    // Column 0 is 名称, read as the text the grid displays, so a comparison with this list checks
    // the filter and the row order at once.
    QStringList n;
    for (int row = 0; row < w->Xpgrid1->view()->count(); ++row)
        n << w->Xpgrid1->cellText(row, 0);
    return n;
}

// Callers with a local variable named categories, as in opensAsTheModule, must write ::categories
// to reach this function.
QStringList categories(cust* w)
{
    QStringList n;
    for (int i = 0; i < w->Xplist1->count(); ++i)
        n << w->Xplist1->item(i)->text();
    return n;
}

// Clicks with the mouse instead of selecting in code, so the list's own signals run the filter.
// The name must occur exactly once. A failed QVERIFY leaves only this helper, and the calling test
// goes on to its next line.
void clickCategory(cust* w, const QString& name)
{
    const QList<QListWidgetItem*> found = w->Xplist1->findItems(name, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget.
    const QRect rect = w->Xplist1->visualItemRect(found.first());
    QTest::mouseClick(w->Xplist1->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Replaces the whole content of the filter box: select all, delete, then one key event per
// character. An empty text leaves the box emptied, which is how the tests bring back the full
// list.
void typeFilter(cust* w, const QString& text)
{
    w->cFilter->setFocus();
    QTest::keyClick(w->cFilter, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->cFilter, Qt::Key_Backspace);
    // The character travels as the event's text with Key_unknown, because Chinese characters have
    // no key code of their own.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w->cFilter, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Both lists are in the order the grid shows them, and the tests compare that order. The first
// three recipients belong to 行政部门, the last three to 业务部门.
const QStringList Recipients = {"办公室", "财务部", "人事部", "市场部", "技术部", "销售部"};
const QStringList Suppliers = {"得力办公用品专营店", "晨光文具批发部", "华信办公耗材经营部"};
const QString InUse = QStringLiteral("请先删除相关业务记录！");
// Only the beginning of the message: the error text of the database follows it, so deletion()
// compares with startsWith.
const QString DataError = QStringLiteral("读取数据发生错误！错误信息为：");
const QString Ask = QStringLiteral("确定要删除此数据吗？");

} // namespace

// 领用人资料 and 供货单位资料 over the demonstration data: one direction each, the category list and the
// quick filter, the editors opened from the buttons, deletion refused while documents name a partner, export.
class tst_cust : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensAsTheModule_data();
    void opensAsTheModule();
    void directionsNeverMix();
    void categoryListAndQuickFilter();
    void quickFilter_data();
    void quickFilter();
    void addAndChangeThroughTheEditor();
    void categoriesThroughTheirEditor();
    void deletion_data();
    void deletion();
    void refreshReadsTheDatabase();
    void exportsTheGrid();

private:
    // Opens the window for one direction and waits until it is active; returns null if that fails.
    cust* openScreen(int direction);

    std::unique_ptr<Program> m_program;
    // Becomes null by itself when the window is destroyed, so a test may delete the window midway
    // and cleanup can still delete whatever is left.
    QPointer<cust> m_screen;
};

// Runs before every test function and before every data row, so each row works with its own
// Program.
void tst_cust::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
}

void tst_cust::cleanup()
{
    // The window goes before the program whose data it shows. Deleting a null pointer does
    // nothing, which covers tests that never got a window.
    delete m_screen;
    m_program.reset();
}

cust* tst_cust::openScreen(int direction)
{
    m_screen = xpform::open<cust>(direction);
    // Access keys such as Alt+A need an active window. On a timeout the result is null, but
    // m_screen keeps the window so that cleanup removes it.
    if (m_screen && !QTest::qWaitForWindowActive(m_screen))
        return nullptr;
    return m_screen;
}

// The command is what ScreenTable::open receives. The last row leaves out the direction and
// expects exactly what -1 gives.
void tst_cust::opensAsTheModule_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("partners");
    QTest::newRow("recipients") << "cust -1"
                                << "领用人资料" << QStringList{"行政部门", "业务部门"} << Recipients;
    QTest::newRow("suppliers") << "cust -2"
                               << "供货单位资料" << QStringList{"文具供应商", "耗材供应商"} << Suppliers;
    QTest::newRow("no argument: recipients")
        << "cust"
        << "领用人资料" << QStringList{"行政部门", "业务部门"} << Recipients;
}

void tst_cust::opensAsTheModule()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, partners);

    // Created before the window opens, so that it records the wait message shown during loading.
    ScriptedPresenter messages;
    QVERIFY(ScreenTable::open(command));
    m_screen = qobject_cast<cust*>(xpform::openWindow(caption));
    QVERIFY(m_screen);
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    QCOMPARE(messages.waits, QStringList{"系统正在汇总数据，请稍候..."});
    QCOMPARE(m_screen->Xplabel1->text(), caption);
    QCOMPARE(m_screen->Xplabel2->text(), caption);
    QCOMPARE(m_screen->width(), 700);
    // The fetched column categories hides the helper of the same name, hence the leading colons.
    QCOMPARE(::categories(m_screen), categories);
    QCOMPARE(names(m_screen), partners);
    QCOMPARE(m_screen->Xpgrid1->view()->current(), 0);
    QStringList captions;
    for (int c = 0; c < m_screen->Xpgrid1->columnCount(); ++c)
        captions << m_screen->Xpgrid1->columnCaption(c);
    QCOMPARE(captions, (QStringList{"名称", "联系人", "联系电话", "手机", "传真", "邮编", "联系地址",
                                    "电子邮件", "网址", "开户银行", "银行帐号", "税号", "拼音首字", "备注"}));
    QVERIFY(!m_screen->Xpgrid1->AllowCellSelection());
    QCOMPARE(m_screen->cFilter->toolTip(),
             QStringLiteral("可以使用“名称”、“拼音首字”、“联系人”、“联系电话”、“手机”、“地址”进行快速查询"));
    QCOMPARE(m_screen->cFilter->accessibleName(), QStringLiteral("快速查找"));
    QStringList buttons;
    // The buttons are of different classes, and a braced list in a range-for needs one element
    // type, so each is cast to QPushButton*.
    for (QPushButton* b :
         {static_cast<QPushButton*>(m_screen->Add), static_cast<QPushButton*>(m_screen->Edit),
          static_cast<QPushButton*>(m_screen->Delete), static_cast<QPushButton*>(m_screen->Ref),
          static_cast<QPushButton*>(m_screen->Type1), static_cast<QPushButton*>(m_screen->Excel),
          static_cast<QPushButton*>(m_screen->Exit)}) {
        QVERIFY(b->isVisible() && b->isEnabled());
        buttons << b->objectName() + QLatin1Char('=') + b->text();
    }
    QCOMPARE(buttons, (QStringList{"Add=添加(&A)", "Edit=修改(&M)", "Delete=删除(&D)", "Ref=刷新(&R)",
                                   "Type1=分类(&T)", "Excel=导出(&E)", "Exit=退出(&X)"}));
    QVERIFY(!m_screen->Over->isVisible() && !m_screen->Cancel->isVisible());
    // The row without an argument uses the same picture name as "cust -1".
    QVERIFY(ListScreenSupport::screenshot(*m_screen, command == QLatin1String("cust -2")
                                                         ? QStringLiteral("cust-suppliers")
                                                         : QStringLiteral("cust-recipients")));

    // One window per caption: opening it again brings the open one forward.
    QVERIFY(ScreenTable::open(command));
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<cust*>(w) && w->isVisible();
    // The second open must not have added a window: the sum counts each visible top-level cust
    // window as 1.
    QCOMPARE(windows, 1);

    // The caption is the module whose permission an operator needs: each direction has its own.
    delete m_screen;
    // The open window has to be gone first, otherwise opening would only bring it forward and the
    // permission would not decide the result.
    const bool recipients = caption == u"领用人资料";
    // Operator 7 is given only the opposite direction's module. For the recipients row that is 8,
    // so "cust -1" is refused and "cust -2" opens; for the suppliers row it is 7, and the two
    // change places. The 7 in the user column is the operator's number and has nothing to do with
    // module 7.
    const int otherModule = recipients ? 8 : 7;
    QVERIFY(app().ODBCConn->execute(
                QStringLiteral("INSERT INTO Permit (PermitId, UserId, ModelId) VALUES (1, 7, %1)")
                    .arg(otherModule)) > 0);
    app().UserId = 7;
    // Forgets the earlier messages, so the list compared below holds the refusal alone.
    messages.shown.clear();
    QVERIFY(ScreenTable::open(command));
    QVERIFY(!xpform::openWindow(caption));
    QCOMPARE(messages.texts(), QStringList{"对不起，你没有此权限！"});
    QVERIFY(ScreenTable::open(recipients ? QStringLiteral("cust -2") : QStringLiteral("cust -1")));
    m_screen = qobject_cast<cust*>(
        xpform::openWindow(recipients ? QStringLiteral("供货单位资料") : QStringLiteral("领用人资料")));
    QVERIFY(m_screen);
    // Still the one refusal from before: opening the permitted direction added no message.
    QCOMPARE(messages.texts(), QStringList{"对不起，你没有此权限！"});
}

// Names alone cannot tell the two directions apart here, so the contact does: 王芳 belongs to the
// recipient 办公室, 冯供货 to the supplier of the same name.
void tst_cust::directionsNeverMix()
{
    // A supplier category under a recipient category's name, holding a supplier under a recipient's name, and
    // a partner whose category is gone.
    const int supplierSide = addCategory(QStringLiteral("行政部门"), -2);
    QVERIFY(supplierSide > 0);
    QVERIFY(addPartner(QStringLiteral("办公室"), supplierSide, QStringLiteral("冯供货")) > 0);
    // No category has the number 999, so this partner belongs to neither direction and must appear
    // in neither list.
    QVERIFY(addPartner(QStringLiteral("无类别单位"), 999) > 0);

    QVERIFY(openScreen(-1));
    QCOMPARE(categories(m_screen), (QStringList{"行政部门", "业务部门"}));
    QCOMPARE(names(m_screen), Recipients);
    clickCategory(m_screen, QStringLiteral("行政部门"));
    QCOMPARE(names(m_screen), (QStringList{"办公室", "财务部", "人事部"}));
    QCOMPARE(m_screen->Xpgrid1->view()->text(QStringLiteral("CustContName"), 0), QStringLiteral("王芳"));
    typeFilter(m_screen, QStringLiteral("FGH")); // the supplier's contact
    // FGH are the initials of 冯供货. A quick filter that forgot the direction would find the
    // supplier here.
    QVERIFY(names(m_screen).isEmpty());
    // m_screen is about to be assigned the second window, and the first would otherwise stay open
    // with nothing left to delete it.
    delete m_screen;

    QVERIFY(openScreen(-2));
    QCOMPARE(categories(m_screen), (QStringList{"文具供应商", "耗材供应商", "行政部门"}));
    QCOMPARE(names(m_screen), Suppliers + QStringList{"办公室"});
    clickCategory(m_screen, QStringLiteral("行政部门"));
    QCOMPARE(names(m_screen), QStringList{"办公室"});
    QCOMPARE(m_screen->Xpgrid1->view()->text(QStringLiteral("CustContName"), 0), QStringLiteral("冯供货"));
}

void tst_cust::categoryListAndQuickFilter()
{
    QVERIFY(openScreen(-1));
    clickCategory(m_screen, QStringLiteral("业务部门"));
    QCOMPARE(names(m_screen), (QStringList{"市场部", "技术部", "销售部"}));
    QCOMPARE(m_screen->Xpgrid1->view()->current(), 0);
    // The view's current record and the grid's current cell are kept separately, and both must be
    // on the first row after filtering.
    QCOMPARE(m_screen->Xpgrid1->currentIndex().row(), 0);
    // The quick filter replaces the category filter; an emptied box shows every partner of the direction.
    typeFilter(m_screen, QStringLiteral("部"));
    // 财务部 and 人事部 lie outside the category clicked before, so their presence shows that its filter
    // was dropped. Only 办公室 lacks the character 部.
    QCOMPARE(names(m_screen), (QStringList{"财务部", "人事部", "市场部", "技术部", "销售部"}));
    typeFilter(m_screen, QString());
    QCOMPARE(names(m_screen), Recipients);
    // The same category clicked again filters again; moving with the keys does too.
    clickCategory(m_screen, QStringLiteral("业务部门"));
    QCOMPARE(names(m_screen), (QStringList{"市场部", "技术部", "销售部"}));
    // 业务部门 is the second category, so one step up lands on 行政部门.
    QTest::keyClick(m_screen->Xplist1, Qt::Key_Up);
    QCOMPARE(names(m_screen), (QStringList{"办公室", "财务部", "人事部"}));
    // 刷新 shows every partner again.
    m_screen->Ref->click();
    QCOMPARE(names(m_screen), Recipients);
    // With every partner shown, a category left highlighted would claim a filter that is no longer
    // in force.
    QVERIFY(m_screen->Xplist1->selectedItems().isEmpty());
}

// With exact false the text may stand anywhere in a searched field; with exact true the field must
// begin with it. For example, 务 finds 财务部 only in the first mode, while 财务 finds it in the second
// as well.
void tst_cust::quickFilter_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("name, from the middle") << -1 << false << "务" << QStringList{"财务部"};
    QTest::newRow("name, from the middle, exact") << -1 << true << "务" << QStringList{};
    QTest::newRow("name, prefix, exact") << -1 << true << "财务" << QStringList{"财务部"};
    // Letter case does not matter: sb is found in RSB, JSB and XSB. 市场部 is SCB and stays out, yet
    // it is the only one beginning with S in the next row.
    QTest::newRow("stored pinyin") << -1 << false << "sb" << QStringList{"人事部", "技术部", "销售部"};
    QTest::newRow("stored pinyin, exact") << -1 << true << "S" << QStringList{"市场部"};
    QTest::newRow("contact") << -1 << false << "赵敏" << QStringList{"人事部"};
    QTest::newRow("contact's initials") << -1 << false << "zm" << QStringList{"人事部"};
    QTest::newRow("contact's initials, exact") << -1 << true << "L" << QStringList{"财务部", "技术部"};
    QTest::newRow("phone") << -1 << false << "830" << QStringList{"市场部", "技术部", "销售部"};
    // The trailing blank must be ignored, since the stored number has none after 139.
    QTest::newRow("mobile") << -1 << false << "139 " << QStringList{"技术部"};
    QTest::newRow("fax is not searched") << -1 << false << "7777" << QStringList{};
    QTest::newRow("blanks around") << -2 << false << "  海淀  " << QStringList{"得力办公用品专营店"};
    QTest::newRow("address") << -2 << false << "北京市" << Suppliers;
    // An underscore matches any one character in an SQL LIKE pattern, so 010_6 used as a pattern
    // would find all the suppliers with 010-6. The typed text has to be taken literally.
    QTest::newRow("literal text") << -2 << false << "010_6" << QStringList{};
    QTest::newRow("literal text, matching") << -2 << false << "010-6" << Suppliers;
    // ZM finds 赵敏 among the recipients, so an empty result here shows that the direction still
    // applies.
    QTest::newRow("other direction's contact") << -2 << false << "ZM" << QStringList{};
}

void tst_cust::quickFilter()
{
    QFETCH(int, direction);
    QFETCH(bool, exact);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // The mobile and fax numbers that the rows search for are stored before the window opens.
    // Without the 7777 in a fax field, the row expecting no hit for it would prove nothing.
    QVERIFY(app().ODBCConn->execute(
                QStringLiteral("UPDATE Cust SET CustMobile = '13912345678' WHERE CustName = '技术部'")) > 0);
    QVERIFY(app().ODBCConn->execute(
                QStringLiteral("UPDATE Cust SET CustFax = '7777' WHERE CustName = '办公室'")) > 0);
    // The matching mode is held as its display text, not as a flag.
    app().Exact = exact ? QStringLiteral("精确匹配") : QStringLiteral("模糊匹配");
    QVERIFY(openScreen(direction));
    typeFilter(m_screen, typed);
    QCOMPARE(names(m_screen), found);
    // With no row left there is no current record, which the view reports as -1.
    QCOMPARE(m_screen->Xpgrid1->view()->current(), found.isEmpty() ? -1 : 0);
}

void tst_cust::addAndChangeThroughTheEditor()
{
    QVERIFY(openScreen(-2));
    bool opened = false;
    // The callback is registered before the key is pressed, because the modal editor keeps control
    // inside that key press until it is closed.
    onModal<custedit>(
        [](custedit* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("供货单位资料"));
            // An editor opened for a new partner has the number 0.
            QCOMPARE(editor->custId(), 0);
            editor->CustName->setText(QStringLiteral("齐心文具"));
            editor->CustTypeId->setCurrentIndex(editor->CustTypeId->findText(QStringLiteral("耗材供应商")));
            editor->Over->click();
        },
        &opened);
    ScriptedPresenter messages;
    QTest::keyClick(m_screen, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QCOMPARE(messages.texts(), QStringList{"保存成功！"});
    // The list was refreshed from the database.
    QCOMPARE(names(m_screen), Suppliers + QStringList{"齐心文具"});

    // A double-click opens the editor on that partner.
    const QRect cell = m_screen->Xpgrid1->visualRect(m_screen->Xpgrid1->model()->index(1, 0));
    onModal<custedit>(
        [](custedit* editor) {
            // Row 1 is the second supplier, whose number is looked up by name instead of being
            // written into the test.
            QCOMPARE(editor->custId(), partnerId(QStringLiteral("晨光文具批发部")));
            QCOMPARE(editor->CustName->text(), QStringLiteral("晨光文具批发部"));
            QCOMPARE(editor->CustContName->text(), QStringLiteral("孙小姐"));
            editor->CustContName->setText(QStringLiteral("孙经理"));
            editor->Over->click();
        },
        &opened);
    // The plain click makes the row current before the double-click arrives on it.
    QTest::mouseClick(m_screen->Xpgrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(m_screen->Xpgrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTRY_VERIFY(opened);
    QCOMPARE(m_screen->Xpgrid1->view()->text(QStringLiteral("CustContName"), 1), QStringLiteral("孙经理"));

    // 修改 with its access key on the current row; 放弃 changes nothing.
    m_screen->Xpgrid1->view()->setCurrent(2);
    onModal<custedit>(
        [](custedit* editor) {
            QCOMPARE(editor->CustName->text(), QStringLiteral("华信办公耗材经营部"));
            editor->CustName->setText(QStringLiteral("作废"));
            editor->Cancel->click();
        },
        &opened);
    // 修改 has M, 导出 keeps E: one key, one button.
    m_screen->activateWindow();
    // The modal editor had the keyboard, and the access key below reaches the list window only
    // once it is active again.
    QVERIFY(QTest::qWaitForWindowActive(m_screen));
    m_screen->Xpgrid1->setFocus();
    QTest::keyClick(m_screen, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QCOMPARE(names(m_screen), Suppliers + QStringList{"齐心文具"});
}

// Adds a category in the modal category editor and checks that the list behind it picks the new
// one up after the editor closes.
void tst_cust::categoriesThroughTheirEditor()
{
    QVERIFY(openScreen(-2));
    bool opened = false;
    onModal<custtype>(
        [](custtype* editor) {
            QCOMPARE(editor->direction(), -2);
            // Adding comes after switching the editor to editing, the same order as a user would
            // press the two buttons.
            editor->Edit->click();
            editor->Add->click();
            editor->RecordSource()->setText(QStringLiteral("CustTypeName"), QStringLiteral("设备供应商"));
            editor->Over->click();
            editor->close();
        },
        &opened);
    QTest::keyClick(m_screen, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QCOMPARE(categories(m_screen), (QStringList{"文具供应商", "耗材供应商", "设备供应商"}));
    // Every category is back in the shared cursor.
    QCOMPARE(app().CustType->count(), 5);
}

// meanwhile is a keyword that deletion() turns into a situation, and empty means nothing special
// happens. messages lists the expected texts in order, so a row without Ask also states that the
// question was never put.
void tst_cust::deletion_data()
{
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("free: deleted") << "新单位"
                                   << "" << QStringList{Ask} << true;
    QTest::newRow("free: answered No") << "新单位"
                                       << "no" << QStringList{Ask} << false;
    QTest::newRow("a document of its own") << "新单位"
                                           << "posted" << QStringList{InUse} << false;
    QTest::newRow("a demonstration partner") << "办公室"
                                             << "" << QStringList{InUse} << false;
    // The first check finds no document and the question appears, then a document is posted before
    // the answer. The refusal after Yes requires a second check at that point.
    QTest::newRow("a document posted while asking")
        << "新单位"
        << "document while asking" << QStringList{Ask, InUse} << false;
    // A check that cannot be carried out counts as a refusal: no question is asked and the partner
    // stays.
    QTest::newRow("the check fails") << "新单位"
                                     << "no document table" << QStringList{DataError} << false;
    QTest::newRow("the deletion fails") << "新单位"
                                        << "refuse deletion" << QStringList{Ask, "删除失败！"} << false;
}

void tst_cust::deletion()
{
    QFETCH(QString, partner);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);

    // The new partner is added for every row, before the window opens, so that the grid already
    // contains it. It has no documents unless the row posts one.
    const int fresh = addPartner(QStringLiteral("新单位"), categoryId(QStringLiteral("业务部门"), -1));
    QVERIFY(fresh > 0);
    if (meanwhile == QLatin1String("posted"))
        QVERIFY(postFor(fresh, -1));
    const int id = partnerId(partner);
    QVERIFY(openScreen(-1));
    // Deletion acts on the current row, so the partner is made current first.
    QVERIFY(m_screen->Xpgrid1->view()->locate(QStringLiteral("CustId"), id));
    const int shownBefore = m_screen->Xpgrid1->view()->count();
    // Renaming the table makes the query for documents fail. It happens after opening, so that the
    // loading of the window is not disturbed.
    if (meanwhile == QLatin1String("no document table"))
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Trans RENAME TO Gone")) > 0);
    // Here the check passes and the database itself rejects the DELETE, which leads to 删除失败！ after
    // the question.
    if (meanwhile == QLatin1String("refuse deletion"))
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"), QStringLiteral("BEFORE DELETE ON Cust"),
                                  QStringLiteral("no")));

    AskingPresenter presenter;
    if (meanwhile == QLatin1String("document while asking"))
        presenter.whileAsking = [&] {
            // Runs while the question is on the screen, between the first check and the answer.
            QVERIFY(otherInstanceExecutes(
                QStringLiteral(
                    "INSERT INTO Trans (TransId, TransTypeId, CustId, TransCode) VALUES (9001, -1, %1, 'CK')")
                    .arg(id)));
        };
    presenter.answer(meanwhile == QLatin1String("no") ? Msg::No : Msg::Yes);
    m_screen->Xpgrid1->setFocus();
    QTest::keyClick(m_screen, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(presenter.texts().size(), messages.size());
    // The table gets its name back before the closing checks look at the data.
    if (meanwhile == QLatin1String("no document table"))
        QVERIFY(app().ODBCConn->execute(QStringLiteral("ALTER TABLE Gone RENAME TO Trans")) > 0);

    for (qsizetype i = 0; i < messages.size(); ++i) {
        QVERIFY2(presenter.texts()[i].startsWith(messages[i]), qPrintable(presenter.texts()[i]));
        // The question carries the information icon, the refusals and failures the error icon. The
        // titles differ further: a failed read has its own.
        QCOMPARE(presenter.shown[i].icon, messages[i] == Ask ? Msg::Icon::Information : Msg::Icon::Error);
        QCOMPARE(presenter.shown[i].title, messages[i] == Ask         ? QStringLiteral("提示")
                                           : messages[i] == DataError ? QStringLiteral("发生错误")
                                                                      : QStringLiteral("错误"));
    }
    if (messages.contains(Ask))
        QCOMPARE(presenter.shown[0].buttons, Msg::Yes | Msg::No);
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Cust WHERE CustId = %1").arg(id)),
             QStringList{deleted ? "0" : "1"});
    // The shared cursor and the grid must agree with the database: the partner is gone from all
    // three or still present in all three.
    QCOMPARE(app().Cust->find(QStringLiteral("CustId"), id) >= 0, !deleted);
    // A refused deletion must be rolled back in the cursor too, or the pending change would remain
    // for a later save.
    QVERIFY(!app().Cust->hasChanges());
    QCOMPARE(m_screen->Xpgrid1->view()->find(QStringLiteral("CustId"), id) >= 0, !deleted);
    QCOMPARE(m_screen->Xpgrid1->view()->count(), shownBefore - (deleted ? 1 : 0));
    QVERIFY(goodsOffTheirLines().isEmpty());
}

void tst_cust::refreshReadsTheDatabase()
{
    QVERIFY(openScreen(-1));
    QVERIFY(otherInstanceExecutes(
        QStringLiteral("UPDATE Cust SET CustName = '总经理办公室' WHERE CustName = '办公室'")));
    QVERIFY(otherInstanceExecutes(
        QStringLiteral("UPDATE CustType SET CustTypeName = '职能部门' WHERE CustTypeId = 1")));
    // The change made elsewhere is not visible yet, which shows that the new name below comes from
    // the refresh.
    QCOMPARE(names(m_screen).first(), QStringLiteral("办公室"));
    ScriptedPresenter messages;
    QTest::keyClick(m_screen, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(names(m_screen).first(), QStringLiteral("总经理办公室"));
    QCOMPARE(messages.waits, QStringList{"系统正在汇总数据，请稍候..."});
    QCOMPARE(categories(m_screen), (QStringList{"职能部门", "业务部门"}));
}

void tst_cust::exportsTheGrid()
{
    // The exported file is read back by an external Python reader; without it the test is skipped
    // before anything is changed.
    if (!ExportReader::available())
        QSKIP("/usr/bin/python3 with python3-xlrd is not installed");
    // A postcode consists of digits only, so it shows whether such a value is exported as text. It
    // is expected below as t:100080.
    QVERIFY(app().ODBCConn->execute(QStringLiteral(
                "UPDATE Cust SET CustPostCode = '100080' WHERE CustName = '得力办公用品专营店'")) > 0);
    QVERIFY(openScreen(-2));
    typeFilter(m_screen, QStringLiteral("北京市"));
    const QString path = m_program->folder->file(QStringLiteral("供货单位.xls"));
    ScriptedPresenter messages;
    // The file name is queued before the button is pressed, because the export asks for it at
    // once.
    messages.answerFile(path);
    QTest::keyClick(m_screen->Excel, Qt::Key_Space);
    QCOMPARE(messages.fileRequests.size(), 1);
    // The proposed name is the window's caption with the extension added.
    QCOMPARE(messages.fileRequests[0].proposedPath, QStringLiteral("供货单位资料.xls"));
    QVERIFY(messages.lastText().endsWith(QDir::toNativeSeparators(path)));

    QString error;
    const QList<ExportReader::Sheet> sheets = ExportReader::read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].rows[0], (QStringList{"t:名称", "t:联系人", "t:联系电话", "t:手机", "t:传真", "t:邮编",
                                             "t:联系地址", "t:电子邮件", "t:网址", "t:开户银行", "t:银行帐号",
                                             "t:税号", "t:拼音首字", "t:备注"}));
    QCOMPARE(ExportReader::column(sheets[0], 0),
             (QStringList{"t:得力办公用品专营店", "t:晨光文具批发部", "t:华信办公耗材经营部"}));
    // The mobile and fax columns are empty for this supplier, and empty cells come back without
    // the t: prefix.
    QCOMPARE(sheets[0].rows[1].mid(0, 7), (QStringList{"t:得力办公用品专营店", "t:张经理", "t:010-62345678",
                                                       "", "", "t:100080", "t:北京市海淀区中关村大街18号"}));
    QCOMPARE(sheets[0].rows[1].value(12), QStringLiteral("t:DLBGYPZYD"));

    // Only the rows the filter lets through.
    typeFilter(m_screen, QStringLiteral("海淀"));
    // The second export asks for a file again, so the answer is queued again; the same path means
    // the first file is replaced.
    messages.answerFile(path);
    m_screen->Excel->click();
    // The heading row plus the one supplier in 海淀 make two. value(0) returns a default Sheet if
    // nothing could be read, where an index would go out of range.
    QCOMPARE(ExportReader::read(path, &error).value(0).rowCount, 2);
}

QTEST_MAIN(tst_cust)
#include "tst_cust.moc"
