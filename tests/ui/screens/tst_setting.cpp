/*
 * Drives the settings window through its own controls and compares what reaches the Setting table
 * and the application state. Qt calls init() before each test function and data row, so a test
 * starts on a newly started Program. State a test depends on is set before openSettings(), because
 * the window fills its controls from it while opening. The test then edits the controls, presses
 * 完成 or leaves by another way, and reads back the table and app(). Where messages or folder
 * dialogs matter, a ScriptedPresenter is created before the click that may raise them.
 */
#include "ListScreenSupport.h"

#include "core/data/SettingsStore.h"
#include "support/RefusedWrite.h"
#include "support/TestServer.h"
#include "ui/classlib/NumberBox.h"
#include "ui/classlib/amount.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/price.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/goods/goods.h"
#include "ui/screens/goodsedit/goodsedit.h"
#include "ui/screens/setting/setting.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using ListScreenSupport::Program;

namespace {

// The strings are SettingId values. Their order matters: completeStoresAllSeven() reads the table
// in this order and compares the result with a literal list position by position.
const QStringList Keys = {"Exact",      "AmountDec",   "PriceDec", "ShutDownType",
                          "AutoBackup", "BackupTimes", "BackupDir"};

// The seven settings as stored and as the application state holds them, in one comparable list.
QStringList everything()
{
    QStringList all;
    for (const QString& key : Keys) {
        ca q;
        q.selectCmd = QStringLiteral("SELECT SettingValue FROM Setting WHERE SettingId = :key");
        q.params = {{QStringLiteral("key"), key}};
        all << key + QLatin1Char('=') +
                   (q.fill()
                        ? (q.isEmpty() ? QStringLiteral("<none>") : q.text(QStringLiteral("SettingValue"), 0))
                        : QStringLiteral("<failed>"));
    }
    // The state half follows the seven stored entries, making fourteen in all, and carries no key
    // names. Numbers and the flag become text so that one QStringList comparison covers both
    // halves; a false AutoBackup reads "0".
    const AppState& s = app();
    all << s.Exact << QString::number(s.AmountDec) << QString::number(s.PriceDec) << s.ShutDownType
        << QString::number(s.AutoBackup) << QString::number(s.BackupTimes) << s.BackupDir;
    return all;
}

// The mask a goods list opened now gives its 库存量 and 参考入库价 columns: their decimals.
std::pair<int, int> listDecimals(goods* list)
{
    // -1 is no valid count of decimals, so a column that was not found makes the caller's
    // comparison fail instead of passing as 0.
    int amount = -1, price = -1;
    // Columns are found by caption, so moving them in the grid does not disturb the result.
    for (int c = 0; c < list->Xpgrid1->columnCount(); ++c) {
        const int decimals = NumberMask::fromPattern(list->Xpgrid1->columnInputMask(c)).decimals();
        if (list->Xpgrid1->columnCaption(c) == u"库存量")
            amount = decimals;
        else if (list->Xpgrid1->columnCaption(c) == u"参考入库价")
            price = decimals;
    }
    return {amount, price};
}

} // namespace

// QTest runs the private slots as tests, apart from init(), cleanup() and the _data() functions
// that supply rows. openSettings() is kept out of that section because a slot there would be taken
// for a test.
class tst_setting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheState();
    void typedRanges_data();
    void typedRanges();
    void completeStoresAllSeven();
    void cancelLeavesEverything_data();
    void cancelLeavesEverything();
    void backupFolder_data();
    void backupFolder();
    void folderDialog();
    void decimalsReachWhatOpensAfterwards();
    void serverOffersNoDeskBackup();

private:
    setting* openSettings();

    // Has to outlive the windows opened on it, which is why cleanup() closes them before resetting
    // it.
    std::unique_ptr<Program> m_program;
};

// A failed QVERIFY here keeps the test function from running. The sysbak folder is made because
// several tests enter it as a backup path that must exist.
void tst_setting::init()
{
    m_program = std::make_unique<Program>();
    QVERIFY(m_program->start());
    QDir(app().folder).mkpath(QStringLiteral("sysbak"));
}

void tst_setting::cleanup()
{
    // A failed check returns from its test at once and can leave windows open, so whatever forms
    // remain are closed here. The cast passes over top-level widgets of other kinds.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<xpform*>(w))
            w->close();
    // Events queued by the closing are handled while the program still exists; resetting first
    // would let them run without it.
    QApplication::processEvents();
    m_program.reset();
}

// The screen is opened by its table name and then looked up by its caption. Null comes back when
// the entry does not open, the window found is of another class, or it does not become active in
// time. Waiting for activation matters because setFocus() gives a control the real keyboard focus
// only in an active window.
setting* tst_setting::openSettings()
{
    if (!ScreenTable::open(QStringLiteral("setting")))
        return nullptr;
    auto* w = qobject_cast<setting*>(xpform::openWindow(QStringLiteral("系统设置")));
    return w && QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void tst_setting::opensWithTheState()
{
    SQLITE_ONLY("the desk's backup controls are offered only for a Data.sdb");
    app().Exact = QStringLiteral("精确匹配");
    app().AmountDec = 3;
    app().PriceDec = 1;
    app().ShutDownType = QStringLiteral("否");
    app().AutoBackup = false;
    app().BackupTimes = 7;
    // A folder that need not exist: opening shows the stored text as it is. With AutoBackup false
    // as well, the window must start with its three dependent controls disabled.
    app().BackupDir = QStringLiteral("/nowhere/");
    setting* w = openSettings();
    QVERIFY(w);
    QCOMPARE(w->Exact->currentText(), QStringLiteral("精确匹配"));
    QCOMPARE(w->AmountDec->value(), 3);
    QCOMPARE(w->PriceDec->value(), 1);
    QCOMPARE(w->ShutDownType->currentText(), QStringLiteral("否"));
    QVERIFY(!w->AutoBackup->isChecked());
    QCOMPARE(w->BackupTimes->value(), 7);
    QCOMPARE(w->BackupDir->text(), QStringLiteral("/nowhere/"));
    QVERIFY(!w->BackupTimes->isEnabled() && !w->BackupDir->isEnabled() && !w->Selectdir->isEnabled());
    // Ticking enables the three, unticking disables them again.
    w->AutoBackup->setFocus();
    // Space toggles the focused check box as a user would, so the enabling is tested through the
    // control's own key handling and not through setChecked().
    QTest::keyClick(w->AutoBackup, Qt::Key_Space);
    QVERIFY(w->BackupTimes->isEnabled() && w->BackupDir->isEnabled() && w->Selectdir->isEnabled());
    QTest::keyClick(w->AutoBackup, Qt::Key_Space);
    QVERIFY(!w->BackupTimes->isEnabled() && !w->BackupDir->isEnabled() && !w->Selectdir->isEnabled());
    QCOMPARE(w->AutoBackup->text(), QStringLiteral("系统退出时自动备份，保留最近　　　　　次备份"));
    QCOMPARE(w->Over1->text(), QStringLiteral("完成(&O)"));
    QCOMPARE(w->Cancel1->text(), QStringLiteral("放弃(&C)"));
    QCOMPARE(w->AmountDec->accessibleName(), QStringLiteral("数量小数位数"));
    QVERIFY(!w->BackupTimes->accessibleName().isEmpty() && !w->Selectdir->accessibleName().isEmpty());
    // The keyboard walks the window in reading order, the count right after its check box.
    w->AutoBackup->setChecked(true);
    // Tab passes over disabled controls, so the box has to be ticked before the walk or the count,
    // the folder and its button would be missing from the list.
    w->Exact->setFocus();
    QStringList walk;
    for (int i = 0; i < 10; ++i) {
        // The name is noted before Tab moves on, so ten rounds record ten stops, from Exact to
        // Cancel1; where the last Tab leads is not checked.
        walk << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walk, (QStringList{"Exact", "AmountDec", "PriceDec", "ShutDownType", "AutoBackup", "BackupTimes",
                                "BackupDir", "Selectdir", "Over1", "Cancel1"}));
    // The count stands inside the check box's caption, in the gap of blanks.
    const QRect box = w->AutoBackup->geometry(), count = w->BackupTimes->geometry();
    QVERIFY(box.contains(count.center()));
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    w->BackupDir->setText(QDir::toNativeSeparators(app().path(QStringLiteral("sysbak"))) + QDir::separator());
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("setting")));
}

void tst_setting::typedRanges_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("typed"); // over the whole content; "up"/"down" press the arrow keys ten times
    QTest::addColumn<int>("value");     // the value stored by 完成

    QTest::newRow("quantity decimals 4") << "AmountDec"
                                         << "4" << 4;
    QTest::newRow("quantity decimals 0") << "AmountDec"
                                         << "0" << 0;
    // Expected values rest on the starting state set in typedRanges(): 2 for both decimals and 30
    // for the backups. Here the box is emptied, the 5 is not accepted, and the last value, 2, is
    // stored.
    QTest::newRow("quantity decimals 5 refused") << "AmountDec"
                                                 << "5" << 2;
    // Characters are judged one by one: the minus is dropped, the 1 that follows is accepted, so 1
    // is stored and not the former 2.
    QTest::newRow("quantity decimals: the minus of -1 refused") << "AmountDec"
                                                                << "-1" << 1;
    QTest::newRow("quantity decimals past 4 by the arrow") << "AmountDec"
                                                           << "up" << 4;
    QTest::newRow("price decimals 9 refused") << "PriceDec"
                                              << "9" << 2;
    QTest::newRow("price decimals 0 by the arrow") << "PriceDec"
                                                   << "down" << 0;
    QTest::newRow("backups 999") << "BackupTimes"
                                 << "999" << 999;
    // The first three digits build 100; a further 0 would make 1000, above the limit of 999, so it
    // is refused and 100 stays.
    QTest::newRow("backups 1000 stops at 100") << "BackupTimes"
                                               << "1000" << 100;
    QTest::newRow("backups 0 refused") << "BackupTimes"
                                       << "0" << 30;
    QTest::newRow("backups emptied keeps the last value") << "BackupTimes"
                                                          << "" << 30;
    // One step per key press: 30 less ten presses is 20. For the decimals the same ten presses run
    // into the limit, 2 up to 4 or 2 down to 0.
    QTest::newRow("backups ten down by the arrow") << "BackupTimes"
                                                   << "down" << 20;
    QTest::newRow("backups letters refused") << "BackupTimes"
                                             << "x" << 30;
}

void tst_setting::typedRanges()
{
    QFETCH(QString, spinner);
    QFETCH(QString, typed);
    QFETCH(int, value);
    app().AmountDec = 2;
    app().PriceDec = 2;
    app().BackupTimes = 30;
    // 完成 refuses a missing folder while automatic backup is on, so an existing one is set to keep
    // that check from interfering with the spinner rows.
    app().BackupDir = QDir::toNativeSeparators(app().path(QStringLiteral("sysbak"))) + QDir::separator();
    setting* w = openSettings();
    QVERIFY(w);
    // The row's string serves twice: as the object name of the spinner here and as the key of the
    // stored setting further down.
    auto* box = w->findChild<xpspinner*>(spinner);
    QVERIFY(box);
    box->setFocus();
    if (typed == u"up" || typed == u"down") {
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(box, typed == u"up" ? Qt::Key_Up : Qt::Key_Down);
    } else {
        // The old number is deleted first, so the row with empty text leaves the box really empty
        // when 完成 is pressed.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
    }
    ScriptedPresenter presenter;
    // Alt+O is the mnemonic of 完成(&O). It is pressed while the spinner still has the focus, so the
    // text just typed must be taken over by the save itself.
    QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!w->isVisible());
    // Refused input is dropped silently: neither the typing nor the save may raise a message.
    QCOMPARE(presenter.texts(), QStringList());
    QCOMPARE(ReadValue(spinner, QString()), QString::number(value));
    const int inState = spinner == u"AmountDec"  ? app().AmountDec
                        : spinner == u"PriceDec" ? app().PriceDec
                                                 : app().BackupTimes;
    QCOMPARE(inState, value);
}

void tst_setting::completeStoresAllSeven()
{
    const QString folder = QDir::toNativeSeparators(app().path(QStringLiteral("sysbak"))) + QDir::separator();
    setting* w = openSettings();
    QVERIFY(w);
    // Entries are chosen by text, not by position. A missing text gives index -1, which clears the
    // selection and makes the later comparison fail.
    w->Exact->setCurrentIndex(w->Exact->findText(QStringLiteral("精确匹配")));
    w->AmountDec->setValue(3);
    w->PriceDec->setValue(4);
    w->ShutDownType->setCurrentIndex(w->ShutDownType->findText(QStringLiteral("否")));
    w->AutoBackup->setChecked(true);
    w->BackupTimes->setValue(12);
    w->BackupDir->setText(folder);
    ScriptedPresenter presenter;
    QTest::mouseClick(w->Over1, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(presenter.texts(), QStringList());
    QStringList stored;
    for (const QString& key : Keys)
        stored << ReadValue(key, QString());
    // The program's own folder is stored relative to it.
    const QString relative = QStringLiteral("sysbak") + QDir::separator();
    // The flag is stored as .T. and the numbers as plain text. The folder was entered as a full
    // path but only the part below the program's folder is kept; backupFolder() below has to join
    // the two again.
    QCOMPARE(stored, (QStringList{"精确匹配", "3", "4", "否", ".T.", "12", relative}));
    QVERIFY(app().exactMatch());
    QCOMPARE(app().AmountDec, 3);
    QCOMPARE(app().PriceDec, 4);
    QCOMPARE(app().ShutDownType, QStringLiteral("否"));
    QCOMPARE(app().BackupTimes, 12);
    QCOMPARE(app().BackupDir, relative);
    QCOMPARE(app().backupFolder(), folder);

    // Read back at the next start as they were written.
    app().ScreenSettings();
    app().UserId = 0;
    QCOMPARE(app().AmountDec, 3);
    QVERIFY(app().AutoBackup);

    // Unticked, the value stored is .F.
    w = openSettings();
    QVERIFY(w);
    w->AutoBackup->setChecked(false);
    QTest::mouseClick(w->Over1, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(ReadValue(QStringLiteral("AutoBackup"), QString()), QStringLiteral(".F."));
    QVERIFY(!app().AutoBackup);
}

void tst_setting::cancelLeavesEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("放弃") << "click";
    QTest::newRow("Alt+C") << "alt";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
    QTest::newRow("a write that fails") << "write fails";
}

void tst_setting::cancelLeavesEverything()
{
    QFETCH(QString, how);
    app().ScreenSettings();
    app().UserId = 0;
    // Taken after the state is set up and before the window opens, so the comparison at the end
    // would also notice a change made by merely opening it.
    const QStringList before = everything();
    setting* w = openSettings();
    QVERIFY(w);
    w->Exact->setCurrentIndex(w->Exact->findText(QStringLiteral("精确匹配")));
    w->AmountDec->setValue(4);
    w->PriceDec->setValue(0);
    w->ShutDownType->setCurrentIndex(w->ShutDownType->findText(QStringLiteral("否")));
    w->AutoBackup->setChecked(false);
    w->BackupTimes->setValue(5);
    // This folder does not exist, but with automatic backup unticked that is accepted. In the
    // failing-write row the save therefore passes the folder check and gets as far as the
    // database.
    w->BackupDir->setText(QStringLiteral("/elsewhere/"));
    ScriptedPresenter presenter;
    if (how == u"click")
        QTest::mouseClick(w->Cancel1, Qt::LeftButton);
    else if (how == u"alt")
        QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    else if (how == u"escape")
        QTest::keyClick(w->BackupTimes, Qt::Key_Escape);
    else if (how == u"close")
        w->close();
    else {
        // The last of the seven cannot be written: none of them is.
        QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("refuse"),
                                  QStringLiteral("BEFORE UPDATE ON Setting WHEN OLD.SettingId = 'BackupDir'"),
                                  QStringLiteral("no")));
        QTest::mouseClick(w->Over1, Qt::LeftButton);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.lastText().startsWith(QStringLiteral("读取数据发生错误！")));
        // The window stays open after a failed save, so this row must close it itself before the
        // common wait below.
        QVERIFY(w->isVisible());
        w->close();
    }
    // The lookup by caption returns null once the window is gone; the check is retried because
    // closing may finish only after further events.
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("系统设置")));
    QCOMPARE(everything(), before);
}

void tst_setting::backupFolder_data()
{
    QTest::addColumn<bool>("autoBackup");
    QTest::addColumn<QString>("folder"); // "sysbak" the program's own, existing; anything else is missing
    QTest::addColumn<bool>("saved");

    // The folder matters only while automatic backup is on. Unticked, even a missing or empty path
    // is saved as entered.
    QTest::newRow("on, existing folder") << true << "sysbak" << true;
    QTest::newRow("on, missing folder") << true << "missing" << false;
    QTest::newRow("on, empty folder") << true << "" << false;
    QTest::newRow("off, missing folder") << false << "missing" << true;
    QTest::newRow("off, empty folder") << false << "" << true;
}

void tst_setting::backupFolder()
{
    SQLITE_ONLY("the desk's backup controls are offered only for a Data.sdb");
    QFETCH(bool, autoBackup);
    QFETCH(QString, folder);
    QFETCH(bool, saved);
    const QString path =
        folder.isEmpty() ? QString() : QDir(app().folder).filePath(folder) + QLatin1Char('/');
    const QString before = ReadValue(QStringLiteral("BackupDir"), QString());
    const int decimalsBefore = app().AmountDec;
    setting* w = openSettings();
    QVERIFY(w);
    w->AutoBackup->setChecked(autoBackup);
    w->BackupDir->setText(path);
    // A second, valid change acts as witness: after a refusal AmountDec must still have its old
    // value, showing that the whole save was stopped and not just the folder.
    w->AmountDec->setValue(3);
    ScriptedPresenter presenter;
    QTest::mouseClick(w->Over1, Qt::LeftButton);
    QCOMPARE(presenter.texts(), saved ? QStringList() : QStringList{QStringLiteral("备份路径不存在！")});
    if (!saved) {
        QCOMPARE(presenter.shown.last().icon, Msg::Icon::Error);
        QCOMPARE(presenter.shown.last().title, QStringLiteral("错误"));
    }
    // A saved window may take a moment to close, so the comparison is retried; a refused one must
    // still be visible.
    QTRY_COMPARE(w->isVisible(), !saved);
    const QString relative = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    QCOMPARE(ReadValue(QStringLiteral("BackupDir"), QString()), saved ? relative : before);
    QCOMPARE(app().AmountDec, saved ? 3 : decimalsBefore);
}

void tst_setting::folderDialog()
{
    SQLITE_ONLY("the desk's backup controls are offered only for a Data.sdb");
    setting* w = openSettings();
    QVERIFY(w);
    const QString start = w->BackupDir->text();
    ScriptedPresenter presenter;
    // Cancelled: nothing changes.
    QTest::mouseClick(w->Selectdir, Qt::LeftButton);
    QCOMPARE(presenter.fileRequests.size(), 1);
    // The reference points into the presenter's list, so it is used only before the next click,
    // which adds another request and may move the elements.
    const Msg::FileRequest& request = presenter.fileRequests.first();
    QCOMPARE(request.kind, Msg::FileRequest::Kind::Folder);
    QCOMPARE(request.title, QStringLiteral("选择备份位置"));
    QCOMPARE(request.prompt, QStringLiteral("选择"));
    QCOMPARE(request.proposedPath, start);
    QCOMPARE(w->BackupDir->text(), start);

    // Chosen: the folder with its closing separator.
    const QString chosen = QDir::toNativeSeparators(app().path(QStringLiteral("sysbak")));
    // The answer has to be in place before the click, since the dialog is asked for during it.
    presenter.answerFile(chosen);
    QTest::mouseClick(w->Selectdir, Qt::LeftButton);
    QCOMPARE(w->BackupDir->text(), chosen + QDir::separator());
    // A path that already ends in a separator must not get a second one.
    presenter.answerFile(chosen + QDir::separator());
    QTest::mouseClick(w->Selectdir, Qt::LeftButton);
    QCOMPARE(w->BackupDir->text(), chosen + QDir::separator());
}

void tst_setting::decimalsReachWhatOpensAfterwards()
{
    app().AmountDec = 0;
    app().PriceDec = 2;
    QVERIFY(ScreenTable::open(QStringLiteral("goods")));
    auto* before = qobject_cast<goods*>(xpform::openWindow(QStringLiteral("货品资料")));
    QVERIFY(before);
    QCOMPARE(listDecimals(before), std::make_pair(0, 2));

    setting* w = openSettings();
    QVERIFY(w);
    w->AmountDec->setValue(3);
    w->PriceDec->setValue(1);
    QTest::mouseClick(w->Over1, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());

    // The window already open keeps its formats; one opened afterwards takes the new ones.
    QCOMPARE(listDecimals(before), std::make_pair(0, 2));
    // The old list has to be gone before the next open, or the lookup by caption could return it
    // with its former decimals.
    before->close();
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("货品资料")));
    QVERIFY(ScreenTable::open(QStringLiteral("goods")));
    auto* after = qobject_cast<goods*>(xpform::openWindow(QStringLiteral("货品资料")));
    QVERIFY(after);
    QCOMPARE(listDecimals(after), std::make_pair(3, 1));
    const int row = 0;
    // section() from field 1 gives what follows the decimal point: a text such as 16.000 yields
    // 000, hence size 3. It shows that the mask also reaches the displayed cell.
    QCOMPARE(after->Xpgrid1->cellText(row, 2).section(u'.', 1).size(), 3);

    // Built directly and never shown: constructing the editor is enough for its boxes to take the
    // decimals from the state.
    goodsedit editor;
    QCOMPARE(editor.GoodsStorage->mask().decimals(), 3);
    QCOMPARE(editor.GoodsInPrice->mask().decimals(), 1);
}

// On a shared server no desk's backup folder is shown or offered, and saving keeps the shared values as they
// were: the server is backed up on the server.
void tst_setting::serverOffersNoDeskBackup()
{
    if (!TestServer::active())
        QSKIP("a server connection only");
    const QString stored = ReadValue(QStringLiteral("BackupDir"), QString());
    setting* w = openSettings();
    QVERIFY(w);
    // The explicit element type lets controls of different classes share one list, and the object
    // name in the message tells which of them was visible.
    for (QWidget* desk : std::initializer_list<QWidget*>{w->AutoBackup, w->BackupTimes, w->BackupDir, w->Selectdir})
        QVERIFY2(!desk->isVisible(), qPrintable(desk->objectName()));
    auto* notice = w->findChild<QLabel*>(QStringLiteral("ServerBackup"));
    // The pointer is tested first, so a missing label fails the check instead of being
    // dereferenced.
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("由服务器备份")));
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("setting-server")));
    // One ordinary setting is changed so that the save has something to write while the folder
    // value must come through untouched.
    w->AmountDec->setValue(3);
    ScriptedPresenter presenter;
    QTest::mouseClick(w->Over1, Qt::LeftButton);
    QCOMPARE(presenter.texts(), QStringList());
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(app().AmountDec, 3);
    QCOMPARE(ReadValue(QStringLiteral("BackupDir"), QString()), stored);
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in this source and not in a header.
QTEST_MAIN(tst_setting)
#include "tst_setting.moc"
