/*
 * Drives the partner editor with simulated keys and clicks and compares its state with the
 * messages it raises, the rows of the Cust table and the shared cursor app().Cust. init() starts a
 * fresh Program, open() shows an editor for a direction, and type() and choose() fill it before a
 * click on Over or a shortcut saves. A ScriptedPresenter created before that step records the
 * messages. Several tests read the outcome both by SQL and through the cursor, so a save that
 * reached only one of them is noticed. cleanup() destroys the windows before the Program they work
 * with.
 */
#include "CustFixture.h"
#include "support/RefusedWrite.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/custedit/custedit.h"

#include <QPointer>

using namespace CustFixture;

namespace {

// Each character arrives as one key event, as an input method hands Chinese text over.
void keys(QWidget* box, const QString& text)
{
    // Iterating a QString yields UTF-16 units, and the Chinese characters used here take one unit
    // each, so none is split over two events. The key code is Key_unknown because the text of the
    // event carries the character.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the whole content of a box: select all, delete, then enter the new text. An empty text
// therefore leaves the box empty, which the "no name" check relies on.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    keys(box, text);
}

// Chooses a category as the operator does: the keyboard in the closed drop-down list.
void choose(custedit* w, const QString& name)
{
    // Home puts the list on its first entry, so the search does not depend on what was chosen
    // before. 业务部门, second in the list of direction -1, takes Home and one Down. The count limits
    // the loop: an unknown name ends on the last entry instead of running forever, and the test's
    // later comparison fails.
    w->CustTypeId->setFocus();
    QTest::keyClick(w->CustTypeId, Qt::Key_Home);
    for (int i = 0; i < w->CustTypeId->count() && w->CustTypeId->currentText() != name; ++i)
        QTest::keyClick(w->CustTypeId, Qt::Key_Down);
}

// Reads the entries in list order, so a comparison with an expected list checks the order as well
// as the names.
QStringList offered(custedit* w)
{
    QStringList names;
    for (int i = 0; i < w->CustTypeId->count(); ++i)
        names << w->CustTypeId->itemText(i);
    return names;
}

// Joins the contents of the text boxes that are not empty, in child order. Dropping the empty ones
// makes a fully cleared editor give an empty string rather than a row of bars.
QString texts(custedit* w)
{
    QStringList s;
    for (QLineEdit* b : w->findChildren<xptextbox*>())
        s << b->text();
    s.removeAll(QString());
    return s.join(QLatin1Char('|'));
}

// Every stored field of a partner, in the order of the editor's boxes, with its category id in front.
QString storedPartner(int custId)
{
    // In SQL, joining NULL to a text gives NULL, so one unset column would wipe out the whole line
    // without coalesce. With it, an unset field shows as nothing between two bars: 李静||8299 means
    // a contact, no mobile and the phone 8299.
    QStringList columns;
    for (const char* f : {"CustTypeId", "CustName", "CustPinYin", "CustContName", "CustMobile", "CustPhone",
                          "CustFax", "CustPostCode", "CustAddress", "CustEmail", "CustWeb", "CustBank",
                          "CustBankCode", "CustTaxCode", "CustMemo"})
        columns << QStringLiteral("coalesce(CAST(%1 AS TEXT), '')").arg(QLatin1String(f));
    // value(0) gives an empty string when no row has this number, so the comparison in the test
    // fails without an index out of range.
    return stored(QStringLiteral("SELECT %1 FROM Cust WHERE CustId = %2")
                      .arg(columns.join(QStringLiteral(" || '|' || ")))
                      .arg(custId))
        .value(0);
}

const QString Saved = QStringLiteral("保存成功！");

} // namespace

// The partner editor: the categories of its direction only, the pinyin while typing, the checks, adding one
// after another, changing a stored partner, and saves that fail without storing anything.
class tst_custedit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function and around each row of its data, so
    // no row sees partners stored by another. A slot ending in _data supplies the rows for the
    // slot of the same name.
    void init();
    void cleanup();
    void opensForItsDirection_data();
    void opensForItsDirection();
    void typingFillsPinyin();
    void checks_data();
    void checks();
    void addsEveryField();
    void continuousAdding_data();
    void continuousAdding();
    void sameNamesAreSaved();
    void changesTheStoredPartner();
    void failedSaveStoresNothing_data();
    void failedSaveStoresNothing();
    void keyboardOnly();
    void screenshot();

private:
    // A custId of 0 opens the editor for adding, another value opens that stored partner for
    // changing.
    custedit* open(int direction, int custId = 0);

    // Lives from init() to cleanup(); app() and the cursors the tests use belong to this span.
    std::unique_ptr<Program> m_program;
};

void tst_custedit::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
}

void tst_custedit::cleanup()
{
    // Also catches windows left open by a test that a failed check ended early. topLevelWidgets()
    // returns its list by value, so deleting a window does not disturb the loop. Program goes
    // last, while no editor is left to use it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<custedit*>(w))
            delete w;
    m_program.reset();
}

// The caller tests the result for null and does not have to delete it, as cleanup() removes what
// is still there. Tests hold it in a QPointer, which turns null if the window is destroyed.
custedit* tst_custedit::open(int direction, int custId)
{
    return started(new custedit(direction, custId));
}

void tst_custedit::opensForItsDirection_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("categories");
    // The first two names of each list are there from the start; the third is the one the test
    // adds to that direction.
    QTest::newRow("recipients") << -1 << "领用人资料" << QStringList{"行政部门", "业务部门", "文具供应商"};
    QTest::newRow("suppliers") << -2 << "供货单位资料" << QStringList{"文具供应商", "耗材供应商", "行政部门"};
}

void tst_custedit::opensForItsDirection()
{
    QFETCH(int, direction);
    QFETCH(QString, caption);
    QFETCH(QStringList, categories);
    // Each direction gets a category under a name of the other's: each is offered to its own only.
    QVERIFY(addCategory(QStringLiteral("行政部门"), -2) > 0);
    QVERIFY(addCategory(QStringLiteral("文具供应商"), -1) > 0);

    // Opened after both categories exist, as the list is compared with all three names right away.
    QPointer<custedit> w = open(direction);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(offered(w), categories);
    // Nothing is chosen in advance: index -1 and category id 0. This is the state in which a save
    // asks for a category, see checks().
    QCOMPARE(w->CustTypeId->currentIndex(), -1);
    QCOMPARE(w->categoryId(), 0);
    QCOMPARE(QApplication::focusWidget(), w->CustName);
    QVERIFY(!w->AfterRelease->isChecked());
    QVERIFY(!w->AfterClear->isChecked() && !w->AfterClear->isEnabled());
    // AfterClear only has a meaning while the window stays open after saving, so it follows
    // AfterRelease: enabled by the first click, disabled again by the second.
    w->AfterRelease->click();
    QVERIFY(w->AfterClear->isEnabled());
    w->AfterRelease->click();
    QVERIFY(!w->AfterClear->isEnabled());
    QCOMPARE(w->Over->text(), QStringLiteral("完成(&O)"));
    QCOMPARE(w->Cancel->text(), QStringLiteral("放弃(&C)"));
    QCOMPARE(w->CustWeb->accessibleName(), QStringLiteral("网站"));
    QCOMPARE(w->CustBank->accessibleName(), QStringLiteral("开户行"));
    QCOMPARE(w->CustBankCode->accessibleName(), QStringLiteral("帐号"));
    QCOMPARE(w->CustTypeId->accessibleName(), QStringLiteral("类别"));
    // Destroys the first window so that the same QPointer can take the second one below.
    delete w;

    // Changing a partner: the same caption, its category chosen.
    const int partner = addPartner(QStringLiteral("样本"), categoryId(categories.first(), direction));
    w = open(direction, partner);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->CustTypeId->currentText(), categories.first());
    QCOMPARE(w->CustName->text(), QStringLiteral("样本"));
}

void tst_custedit::typingFillsPinyin()
{
    QPointer<custedit> w = open(-1);
    QVERIFY(w);
    w->CustName->setFocus();
    // The leading blank must not show in the pinyin, nor must the trailing one typed next: " 财务"
    // gives CW and " 财务部 " gives CWB.
    keys(w->CustName, QStringLiteral(" 财务"));
    QCOMPARE(w->CustPinYin->text(), QStringLiteral("CW"));
    keys(w->CustName, QStringLiteral("部 "));
    QCOMPARE(w->CustPinYin->text(), QStringLiteral("CWB"));
    // The pinyin stays editable until the name changes again.
    type(w->CustPinYin, QStringLiteral("CAIWU"));
    QCOMPARE(w->CustPinYin->text(), QStringLiteral("CAIWU"));
    // The Backspace only removes the trailing blank, so the name still reads 财务部. Even so the edit
    // computes the pinyin anew and CAIWU gives way to CWB.
    QTest::keyClick(w->CustName, Qt::Key_End);
    QTest::keyClick(w->CustName, Qt::Key_Backspace);
    QCOMPARE(w->CustPinYin->text(), QStringLiteral("CWB"));
    // Letters and digits pass through as typed.
    type(w->CustName, QStringLiteral("3M中国"));
    QCOMPARE(w->CustPinYin->text(), QStringLiteral("3MZG"));
}

void tst_custedit::checks_data()
{
    // The column category tells whether one is chosen before saving; focus is the object name of
    // the box that must have the focus after the message.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << "" << true << "请输入名称！"
                             << "CustName";
    QTest::newRow("blanks only") << "   " << true << "请输入名称！"
                                 << "CustName";
    QTest::newRow("no category") << "后勤部" << false << "请选择类别！"
                                 << "CustTypeId";
    // With both missing only one message appears, so the name is tested before the category and
    // the first failure ends the save.
    QTest::newRow("neither: the name first") << "" << false << "请输入名称！"
                                             << "CustName";
}

void tst_custedit::checks()
{
    QFETCH(QString, name);
    QFETCH(bool, category);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QPointer<custedit> w = open(-1);
    QVERIFY(w);
    // The counter holds the last number given out, as addsEveryField() shows by expecting counter
    // plus 1. A refused save must not use up a number, so it is compared again at the end.
    const QString counter = ReadValue(QStringLiteral("Cust"), QStringLiteral("0"));
    const int partners = app().Cust->count();
    type(w->CustName, name);
    type(w->CustContName, QStringLiteral("钱多"));
    // Without this step the list stays at index -1, as it was opened.
    if (category)
        choose(w, QStringLiteral("行政部门"));
    ScriptedPresenter messages;
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Information);
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The refused save must leave the other input alone, leave no pending row in the shared cursor
    // and change neither the row count nor the counter.
    QCOMPARE(w->CustContName->text(), QStringLiteral("钱多"));
    QCOMPARE(app().Cust->count(), partners);
    QVERIFY(!app().Cust->hasChanges());
    QCOMPARE(ReadValue(QStringLiteral("Cust"), QStringLiteral("0")), counter);
}

void tst_custedit::addsEveryField()
{
    QPointer<custedit> w = open(-2);
    QVERIFY(w);
    // Read before saving, because the save itself moves the counter on. A counter of 9 would make
    // the new partner number 10.
    const int expectedId = ReadValue(QStringLiteral("Cust"), QStringLiteral("0")).toInt() + 1;
    type(w->CustName, QStringLiteral("齐心文具"));
    choose(w, QStringLiteral("耗材供应商"));
    type(w->CustContName, QStringLiteral("郑经理"));
    type(w->CustMobile, QStringLiteral("13800138000"));
    type(w->CustPhone, QStringLiteral("010-66668888"));
    type(w->CustFax, QStringLiteral("010-66668889"));
    type(w->CustPostCode, QStringLiteral("1000831")); // seven digits: the field holds six
    type(w->CustAddress, QStringLiteral("北京市东城区东长安街1号"));
    type(w->CustEmail, QStringLiteral("sales@qixin.example"));
    type(w->CustWeb, QStringLiteral("www.qixin.example"));
    type(w->CustBank, QStringLiteral("工商银行东城支行"));
    type(w->CustBankCode, QStringLiteral("0200001234567890"));
    type(w->CustTaxCode, QStringLiteral("91110101MA00000000"));
    type(w->CustMemo, QStringLiteral("月结"));
    ScriptedPresenter messages;
    QTest::mouseClick(w->Over, Qt::LeftButton);
    // AfterRelease is not checked here, so the window closes once the message has been shown.
    QCOMPARE(messages.texts(), QStringList{Saved});
    QCOMPARE(messages.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Information);
    QVERIFY(!w->isVisible());

    // QXWJ was never typed: it comes from the name 齐心文具. The post code lost its seventh digit in
    // the box, 1000831 becoming 100083.
    QCOMPARE(storedPartner(expectedId),
             QStringLiteral("%1|齐心文具|QXWJ|郑经理|13800138000|010-66668888|010-66668889|100083|"
                            "北京市东城区东长安街1号|sales@qixin.example|www.qixin.example|工商银行东城支行|"
                            "0200001234567890|91110101MA00000000|月结")
                 .arg(categoryId(QStringLiteral("耗材供应商"), -2)));
    // The shared cursor must know the new row without being read again by the test. locate() also
    // makes it the current row, which the following text() call reads.
    QVERIFY(app().Cust->locate(QStringLiteral("CustId"), expectedId));
    QCOMPARE(app().Cust->text(QStringLiteral("CustPostCode")), QStringLiteral("100083"));
    QVERIFY(!app().Cust->hasChanges());
}

void tst_custedit::continuousAdding_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("cleared after saving") << false;
    QTest::newRow("kept after saving") << true;
}

void tst_custedit::continuousAdding()
{
    QFETCH(bool, keep);
    QPointer<custedit> w = open(-1);
    QVERIFY(w);
    // AfterRelease has to be clicked first, since AfterClear is disabled until then and would
    // ignore its click.
    w->AfterRelease->click();
    if (keep)
        w->AfterClear->click();
    type(w->CustName, QStringLiteral("后勤部"));
    type(w->CustContName, QStringLiteral("钱多"));
    type(w->CustMemo, QStringLiteral("二楼"));
    choose(w, QStringLiteral("业务部门"));
    ScriptedPresenter messages;
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{Saved});
    QVERIFY(w->isVisible());
    // A custId of 0 means the window has turned to adding, so the next save inserts.
    QCOMPARE(w->windowTitle(), QStringLiteral("添加"));
    QCOMPARE(w->custId(), 0);
    // The category stays chosen in both rows of the data; only the text boxes depend on
    // AfterClear.
    QCOMPARE(w->CustTypeId->currentText(), QStringLiteral("业务部门"));
    QCOMPARE(texts(w), keep ? QStringLiteral("后勤部|HQB|钱多|二楼") : QString());
    QCOMPARE(QApplication::focusWidget(), w->CustName);

    // The next 完成 adds another partner.
    type(w->CustName, QStringLiteral("保卫科"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    // The presenter is still the one from the first save, so it lists both messages.
    QCOMPARE(messages.texts(), (QStringList{Saved, Saved}));
    const int group = categoryId(QStringLiteral("业务部门"), -1);
    // The condition on CustId leaves out lower numbers, so just the two partners added here are
    // listed. The contact shows what was carried over: 保卫科 has 钱多 when the boxes were kept and
    // nothing after the bar when they were cleared.
    QCOMPARE(
        stored(QStringLiteral(
                   "SELECT CustName || '|' || coalesce(CustContName, '') FROM Cust WHERE CustTypeId = %1 "
                   "AND CustId > 9 ORDER BY CustId")
                   .arg(group)),
        (QStringList{QStringLiteral("后勤部|钱多"),
                     keep ? QStringLiteral("保卫科|钱多") : QStringLiteral("保卫科|")}));
}

void tst_custedit::sameNamesAreSaved()
{
    // Names are never tested: a second recipient of a name, and a supplier of it.
    for (const int direction : {-1, -1, -2}) {
        QPointer<custedit> w = open(direction);
        QVERIFY(w);
        type(w->CustName, QStringLiteral("办公室"));
        // Index 0 is the first category of the direction the window was opened for, so the
        // supplier gets a category of its own direction.
        w->CustTypeId->setCurrentIndex(0);
        ScriptedPresenter messages;
        QTest::mouseClick(w->Over, Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{Saved});
    }
    // Three saves give four rows, because one recipient named 办公室 was there before. The join turns
    // each partner into the direction of its category.
    QCOMPARE(
        stored(QStringLiteral("SELECT t.CustType FROM Cust c JOIN CustType t ON t.CustTypeId = c.CustTypeId "
                              "WHERE c.CustName = '办公室' ORDER BY c.CustId")),
        (QStringList{"-1", "-1", "-1", "-2"}));
}

void tst_custedit::changesTheStoredPartner()
{
    const int id = partnerId(QStringLiteral("财务部"));
    // Another instance changed the phone since the shared cursor was read: the editor shows what is stored.
    QVERIFY(otherInstanceExecutes(
        QStringLiteral("UPDATE Cust SET CustPhone = '8299' WHERE CustId = %1").arg(id)));
    QPointer<custedit> w = open(-1, id);
    QVERIFY(w);
    QCOMPARE(w->CustPhone->text(), QStringLiteral("8299"));
    QCOMPARE(w->CustContName->text(), QStringLiteral("李静"));
    QCOMPARE(w->CustTypeId->currentText(), QStringLiteral("行政部门"));
    // And again before writing: the memo another instance stores meanwhile is replaced by the box's.
    QVERIFY(
        otherInstanceExecutes(QStringLiteral("UPDATE Cust SET CustMemo = '他处' WHERE CustId = %1").arg(id)));
    type(w->CustName, QStringLiteral("计划财务部"));
    choose(w, QStringLiteral("业务部门"));
    type(w->CustMemo, QStringLiteral("三楼"));
    const int partners = app().Cust->count();
    ScriptedPresenter messages;
    // Keeps the window open after the save, which the second half of the test needs.
    w->AfterRelease->click();
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{Saved});
    // The phone stored by the other instance survives because the editor had read it on opening.
    // 他处 is gone, overwritten by 三楼, and the bars between 8299 and 三楼 stand for eight empty fields
    // from fax to tax code.
    QCOMPARE(storedPartner(id), QStringLiteral("%1|计划财务部|JHCWB|李静||8299|||||||||三楼")
                                    .arg(categoryId(QStringLiteral("业务部门"), -1)));
    // An unchanged count shows that the row was updated and not stored a second time.
    QCOMPARE(app().Cust->count(), partners);
    // Now in add mode: the next save adds a partner and leaves the changed one alone.
    QCOMPARE(w->windowTitle(), QStringLiteral("添加"));
    // No category is chosen again: the one from the last save is still set, so the save passes the
    // check.
    type(w->CustName, QStringLiteral("新部门"));
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(app().Cust->count(), partners + 1);
    QCOMPARE(stored(QStringLiteral("SELECT CustName FROM Cust WHERE CustId = %1").arg(id)),
             QStringList{"计划财务部"});
}

void tst_custedit::failedSaveStoresNothing_data()
{
    QTest::addColumn<bool>("changing");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("adding: the table cannot be written") << false << "lock";
    QTest::newRow("changing: the table cannot be written") << true << "lock";
    QTest::newRow("changing: deleted by another instance") << true << "delete";
}

void tst_custedit::failedSaveStoresNothing()
{
    QFETCH(bool, changing);
    QFETCH(QString, meanwhile);
    // The 0 opens the editor for adding. The id is also what custId() must still return after the
    // failure.
    const int id = changing ? partnerId(QStringLiteral("技术部")) : 0;
    QPointer<custedit> w = open(-1, id);
    QVERIFY(w);
    type(w->CustName, QStringLiteral("后勤部"));
    choose(w, QStringLiteral("行政部门"));
    // Number and name are joined, so a row added, removed or renamed would show up in the
    // comparison.
    const QStringList before = stored(QStringLiteral("SELECT CustId || CustName FROM Cust ORDER BY CustId"));
    // Makes the database refuse just the kind of write this row of the data will try, INSERT when
    // adding and UPDATE when changing. The text "refused" comes back as the second line of the
    // message.
    if (meanwhile == QLatin1String("lock"))
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"),
                                  QStringLiteral("BEFORE %1 ON Cust")
                                      .arg(changing ? QStringLiteral("UPDATE") : QStringLiteral("INSERT")),
                                  QStringLiteral("refused")));
    else
        QVERIFY(otherInstanceExecutes(QStringLiteral("DELETE FROM Cust WHERE CustId = %1").arg(id)));
    // The other instance's deletion is itself a change, so in that case the list is read again
    // after it; the save must then neither bring the row back nor add one.
    const QStringList expected =
        meanwhile == QLatin1String("lock")
            ? before
            : stored(QStringLiteral("SELECT CustId || CustName FROM Cust ORDER BY CustId"));

    ScriptedPresenter messages;
    QTest::mouseClick(w->Over, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{meanwhile == QLatin1String("lock") ? QStringLiteral("保存失败！\nrefused")
                                                                            : QStringLiteral("保存失败！\n这条记录已被其他用户删除。")});
    QCOMPARE(messages.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Error);
    // After a failure the window stays open with the input and the same custId, so the operator
    // can try again without typing it anew.
    QVERIFY(w->isVisible());
    QCOMPARE(w->CustName->text(), QStringLiteral("后勤部"));
    QCOMPARE(w->CustTypeId->currentText(), QStringLiteral("行政部门"));
    QCOMPARE(w->custId(), id);
    QCOMPARE(stored(QStringLiteral("SELECT CustId || CustName FROM Cust ORDER BY CustId")), expected);
    // The shared cursor must not keep a trace either: no pending change and no row under the new
    // name, for which find() gives -1.
    QVERIFY(!app().Cust->hasChanges());
    QCOMPARE(app().Cust->find(QStringLiteral("CustName"), QStringLiteral("后勤部")), -1);
}

void tst_custedit::keyboardOnly()
{
    QPointer<custedit> w = open(-1);
    QVERIFY(w);
    // From the name along the tab order to the category, chosen with the arrow keys.
    QCOMPARE(QApplication::focusWidget(), w->CustName);
    // No setFocus() here, since the editor opens with the name focused and the test is about
    // getting by without the mouse.
    keys(w->CustName, QStringLiteral("后勤部"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->CustTypeId);
    // From index -1 one Down reaches the first category; the closed list need not be opened.
    QTest::keyClick(w->CustTypeId, Qt::Key_Down);
    QCOMPARE(w->CustTypeId->currentText(), QStringLiteral("行政部门"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->CustPinYin);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->CustContName);
    ScriptedPresenter messages;
    // Alt+O is the access key in the caption 完成(&O). The comparison is retried while events are
    // processed, so the save may complete after keyClick() returns.
    QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(messages.texts(), QStringList{Saved});
    QVERIFY(!w->isVisible());
    QVERIFY(partnerId(QStringLiteral("后勤部")) > 0);

    // 放弃 with its access key and Escape close without saving.
    for (const bool escape : {false, true}) {
        // Overwrites the QPointer with a new window; cleanup() still finds the earlier one if it
        // was merely hidden.
        w = open(-1);
        QVERIFY(w);
        keys(w->CustName, QStringLiteral("作废"));
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!w->isVisible());
    }
    // partnerId() gives 0 for a name that is not stored. The message list still holds the single
    // entry from the save above, so closing raised no message.
    QCOMPARE(partnerId(QStringLiteral("作废")), 0);
    QCOMPARE(messages.texts(), QStringList{Saved});
}

void tst_custedit::screenshot()
{
    QPointer<custedit> w = open(-2, partnerId(QStringLiteral("得力办公用品专营店")));
    QVERIFY(w);
    type(w->CustMobile, QStringLiteral("13911112222"));
    type(w->CustEmail, QStringLiteral("deli@example.com"));
    w->AfterRelease->click();
    // No box squeezed below its height: all as high as the goods editor's.
    for (QLineEdit* box : w->findChildren<QLineEdit*>())
        if (box->isVisible())
            QVERIFY2(box->height() >= box->sizeHint().height(), qPrintable(box->objectName()));
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("custedit")));
}

// Supplies main(). The .moc file has to be included because the class with Q_OBJECT is defined in
// this .cpp and not in a header.
QTEST_MAIN(tst_custedit)
#include "tst_custedit.moc"
