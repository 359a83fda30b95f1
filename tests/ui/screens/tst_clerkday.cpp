#include "DocumentFixture.h"
#include "support/PdfReader.h"

#include "core/data/DailyFigures.h"
#include "core/datalib/ResultSet.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportPreview.h"
#include "ui/screens/backup/backup.h"
#include "ui/screens/cust/cust.h"
#include "ui/screens/custedit/custedit.h"
#include "ui/screens/desktop/Desktop.h"
#include "ui/screens/goods/goods.h"
#include "ui/screens/goodsedit/goodsedit.h"
#include "ui/screens/goodstype/goodstype.h"
#include "ui/screens/login/login.h"
#include "ui/screens/storagecount/storagecount.h"
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"
#include "ui/screens/transin/transin.h"
#include "ui/screens/transout/transout.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace DocumentFixture;

// A clerk's day by the keyboard alone at 1280×800, through the real windows: the login, a category, two goods, a
// recipient, a stock-in of five lines (one scanned), a stock-out of three (two scanned), printed, a look at the
// stock and the month's movement, and a backup; then the stored rows and the desktop's figures. The keys are
// counted as the clerk presses them (a character typed, a key, a message box dismissed with Enter).
class tst_clerkday : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theDay();

private:
    // One key to the control that has the focus (or the active window).
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Typed key by key; a scanner types the same, only faster.
    void type(const QString& text);
    // Tab (or Shift+Tab when nearer) until the control has the focus.
    bool tabTo(QWidget* target);
    // The arrow keys over the desktop to the entry, then Enter; the window it opens, and how long it took.
    template <class W> W* openFromDesktop(const QString& caption);
    // A modal window closed: the window under it has the keyboard again, as the window manager gives it.
    static bool backTo(QWidget* window);
    // The stock-in and stock-out lines: item number (or a scanned code), Enter, the quantity, "+".
    void enterLine(transbase* w, const QString& code, const QString& quantity);

    std::unique_ptr<Office> m_office;
    std::unique_ptr<ScriptedPresenter> m_messages;
    int m_keys = 0;
    // What the same day cost more on the screens before: Tab through the desktop instead of the arrows, two
    // Tabs to 条码 before each scan, Shift+Tab back to the category in the goods editor.
    int m_formerly = 0;
    QStringList m_opening; // how long each window took to open
};

void tst_clerkday::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_office->desktop->main.resize(1280, 800);
    m_messages = std::make_unique<ScriptedPresenter>();
    m_keys = 0;
    QApplication::setActiveWindow(&m_office->desktop->main);
    QVERIFY(QTest::qWaitForWindowActive(&m_office->desktop->main));
}

void tst_clerkday::cleanup()
{
    m_messages.reset();
    m_office.reset();
}

void tst_clerkday::press(int key, Qt::KeyboardModifiers modifiers)
{
    ++m_keys;
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    // An access key shows its button pressed for a moment before it acts.
    if (modifiers & Qt::AltModifier)
        QTest::qWait(150);
    QApplication::processEvents();
}

void tst_clerkday::type(const QString& text)
{
    // Each key to the control that has the focus then: the first one typed into a grid opens its cell editor.
    for (QChar c : text) {
        ++m_keys;
        keyClicks(QApplication::focusWidget(), QString(c));
        QApplication::processEvents();
    }
}

bool tst_clerkday::tabTo(QWidget* target)
{
    // The shorter way round the window's chain.
    int forward = 0, backward = 0;
    for (QWidget* w = QApplication::focusWidget(); w && w != target && forward < 80; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            ++forward;
    for (QWidget* w = QApplication::focusWidget(); w && w != target && backward < 80;
         w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            ++backward;
    const bool back = backward < forward;
    for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget() == target;
}

template <class W> W* tst_clerkday::openFromDesktop(const QString& caption)
{
    Desktop* desktop = m_office->desktop->desktop;
    // A window that closed gives the keyboard back to the main window, as the window manager does; the
    // offscreen platform needs telling.
    if (QApplication::activeWindow() != &m_office->desktop->main) {
        QApplication::setActiveWindow(&m_office->desktop->main);
        if (!QTest::qWaitForWindowActive(&m_office->desktop->main))
            return nullptr;
    }
    const QList<maincmdbutton*> entries = desktop->entries();
    // The groups are the entries' cards, in the desktop's order.
    QList<QWidget*> cards;
    for (maincmdbutton* e : entries)
        if (!cards.contains(e->parentWidget()))
            cards << e->parentWidget();
    auto place = [&](QWidget* w) {
        auto* e = qobject_cast<maincmdbutton*>(w);
        if (!e || !entries.contains(e))
            return std::pair<int, int>(-1, -1);
        QList<maincmdbutton*> group;
        for (maincmdbutton* x : entries)
            if (x->parentWidget() == e->parentWidget())
                group << x;
        return std::pair<int, int>(int(cards.indexOf(e->parentWidget())), int(group.indexOf(e)));
    };
    maincmdbutton* target = nullptr;
    for (maincmdbutton* e : entries)
        if (e->text().endsWith(caption))
            target = e;
    if (!target)
        return nullptr;
    if (place(QApplication::focusWidget()).first < 0)
        tabTo(entries.first());
    int tabs = 0;
    for (QWidget* w = QApplication::focusWidget(); w && w != target && tabs < 200; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible())
            ++tabs;
    const int before = m_keys;
    auto [group, index] = place(QApplication::focusWidget());
    const auto [toGroup, toIndex] = place(target);
    while (group != toGroup) {
        press(toGroup > group ? Qt::Key_Right : Qt::Key_Left);
        std::tie(group, index) = place(QApplication::focusWidget());
    }
    while (index != toIndex) {
        press(toIndex > index ? Qt::Key_Down : Qt::Key_Up);
        std::tie(group, index) = place(QApplication::focusWidget());
    }
    m_formerly += tabs - (m_keys - before);
    QElapsedTimer clock;
    clock.start();
    press(Qt::Key_Return);
    W* w = qobject_cast<W*>(xpform::openWindow(caption));
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    m_opening << QStringLiteral("%1 %2 ms").arg(caption).arg(clock.elapsed());
    return w;
}

bool tst_clerkday::backTo(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        return true;
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

void tst_clerkday::enterLine(transbase* w, const QString& code, const QString& quantity)
{
    QCOMPARE(QApplication::focusWidget(), w->GoodsKey);
    if (code.size() == 13 || code.startsWith(QLatin1String("69")))
        m_formerly += 2;
    type(code);
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->GoodsCount);
    // The proposed 1 is selected: the quantity replaces it.
    type(quantity);
    QCOMPARE(w->GoodsCount->text(), quantity);
    press(Qt::Key_Plus);
}

void tst_clerkday::theDay()
{
    QTemporaryDir out;
    // Logging in: the name, Enter (the administrator of a new installation has no password).
    bool loggedIn = false;
    CustFixture::onModal<login>(
        [&](login* dialog) {
            QVERIFY(backTo(dialog));
            type(QStringLiteral("admin"));
            press(Qt::Key_Return);
        },
        &loggedIn);
    QVERIFY(runLogin());
    QVERIFY(loggedIn);
    QCOMPARE(app().UserName, QStringLiteral("admin(系统管理员)"));
    // A category.
    auto* types = openFromDesktop<goodstype>(QStringLiteral("货品类别"));
    QVERIFY(types);
    press(Qt::Key_M, Qt::AltModifier);
    press(Qt::Key_A, Qt::AltModifier);
    type(QStringLiteral("胶带"));
    press(Qt::Key_Tab);
    type(QStringLiteral("卷"));
    press(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!types->isEditing());
    press(Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("货品类别")));

    // Two goods, in the new category (the last of the list), each from 添加 to its 完成 by Enter.
    auto* list = openFromDesktop<goods>(QStringLiteral("货品资料"));
    QVERIFY(list);
    const QList<QStringList> newGoods = {{"透明胶带", "JD1", "6920000000011"}, {"封箱胶带", "JD2", "6920000000028"}};
    for (const QStringList& g : newGoods) {
        bool done = false;
        CustFixture::onModal<goodsedit>(
            [&](goodsedit* e) {
                QCOMPARE(QApplication::focusWidget(), e->goodsTypeId); // none chosen: the category first
                ++m_formerly;
                press(Qt::Key_End);
                QCOMPARE(e->goodsTypeId->currentText(), QStringLiteral("胶带"));
                press(Qt::Key_Tab);
                type(g.at(0));
                QVERIFY(tabTo(e->GoodsKey));
                type(g.at(1));
                press(Qt::Key_Tab);
                type(g.at(2));
                QVERIFY(tabTo(e->GoodsInPrice));
                type(QStringLiteral("3"));
                press(Qt::Key_Return); // the default button, 完成
            },
            &done);
        press(Qt::Key_A, Qt::AltModifier);
        QVERIFY(done);
        QVERIFY(backTo(list));
    }
    press(Qt::Key_X, Qt::AltModifier);

    // A recipient.
    auto* partners = openFromDesktop<cust>(QStringLiteral("领用人资料"));
    QVERIFY(partners);
    bool added = false;
    CustFixture::onModal<custedit>(
        [&](custedit* e) {
            QVERIFY(tabTo(e->CustName));
            type(QStringLiteral("财务室"));
            QVERIFY(tabTo(e->CustTypeId));
            press(Qt::Key_Home);
            press(Qt::Key_Return);
        },
        &added);
    press(Qt::Key_A, Qt::AltModifier);
    QVERIFY(added);
    QVERIFY(backTo(partners));
    press(Qt::Key_X, Qt::AltModifier);

    // A stock-in of five lines; the last is scanned into 编号.
    auto* in = openFromDesktop<transin>(QStringLiteral("入库登记"));
    QVERIFY(in);
    enterLine(in, QStringLiteral("A10"), QStringLiteral("20"));
    enterLine(in, QStringLiteral("B01"), QStringLiteral("100"));
    enterLine(in, QStringLiteral("C01"), QStringLiteral("10"));
    enterLine(in, QStringLiteral("JD1"), QStringLiteral("50"));
    enterLine(in, QStringLiteral("6920000000028"), QStringLiteral("40"));
    QCOMPARE(in->lines()->count(), 5);
    QVERIFY(tabTo(in->Choice));
    press(Qt::Key_Down);
    QCOMPARE(in->choiceValue(), m_office->supplier);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(in->isLocked());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("入库登记")));

    // A stock-out of three lines, two of them scanned, to the new recipient; printed.
    auto* outgoing = openFromDesktop<transout>(QStringLiteral("出库登记"));
    QVERIFY(outgoing);
    enterLine(outgoing, QStringLiteral("6920000000011"), QStringLiteral("12"));
    enterLine(outgoing, QStringLiteral("6902"), QStringLiteral("30"));
    enterLine(outgoing, QStringLiteral("C01"), QStringLiteral("4"));
    QVERIFY(tabTo(outgoing->Choice));
    for (int i = 0; i <= outgoing->Choice->count() && outgoing->Choice->currentText() != QStringLiteral("财务室"); ++i)
        press(Qt::Key_Down);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(outgoing->isLocked());
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    PrinterSettings::setOutputFile(pdf);
    bool printed = false;
    CustFixture::onModal<ReportPreview>(
        [&](ReportPreview* preview) {
            QVERIFY(backTo(preview));
            preview->setFocus();
            press(Qt::Key_P, Qt::AltModifier);
            press(Qt::Key_Escape);
            QTRY_VERIFY(!preview->isVisible());
        },
        &printed);
    press(Qt::Key_P, Qt::AltModifier);
    PrinterSettings::setOutputFile({});
    QVERIFY(printed);
    QVERIFY(backTo(outgoing));
    QVERIFY2(PdfReader::text(pdf).contains(QStringLiteral("CK20240314001")), qPrintable(PdfReader::text(pdf) + QString::number(QFileInfo(pdf).size())));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!xpform::openWindow(QStringLiteral("出库登记")));

    // The stock as it is now, and the month's movement.
    auto* stock = openFromDesktop<storagecount>(QStringLiteral("当前库存报表"));
    QVERIFY(stock);
    press(Qt::Key_Escape);
    auto* movement = openFromDesktop<storagecountdynamic>(QStringLiteral("万能库存报表"));
    QVERIFY(movement);
    QVERIFY(movement->rows()->count() >= 6);
    press(Qt::Key_Escape);

    // A backup.
    auto* archive = openFromDesktop<backup>(QStringLiteral("数据备份与恢复"));
    QVERIFY(archive);
    auto* file = archive->findChild<xptextbox*>(QStringLiteral("FileName"));
    QVERIFY(tabTo(file));
    const QString zip = out.filePath(QStringLiteral("day.zip"));
    type(zip);
    press(Qt::Key_O, Qt::AltModifier);
    // A server is backed up on the server, which the window says instead.
    if (!app().ODBCConn->isServer()) {
        QTRY_VERIFY(QFileInfo::exists(zip));
        QVERIFY(m_messages->lastText().contains(QDir::toNativeSeparators(zip)));
    }
    press(Qt::Key_Escape);

    // Every message box shown was dismissed with Enter.
    m_keys += int(m_messages->shown.size());
    qInfo().noquote() << "keys:" << m_keys << "| the same day on the former screens:" << m_keys + m_formerly
                      << "| windows opened in:" << m_opening.join(QStringLiteral(", "));
    QCOMPARE(m_messages->texts().mid(0, 5), (QStringList{"添加成功！", "添加成功！", "保存成功！", "保存成功！",
                                                         "保存成功！"}));

    // What was stored.
    QCOMPARE(stored(QStringLiteral("SELECT GoodsTypeName || '|' || GoodsTypeUnits FROM GoodsType WHERE "
                                   "GoodsTypeName = '胶带'"))
                 .toString(),
             QStringLiteral("胶带|卷"));
    for (const auto& [key, row] : {std::pair{"JD1", "透明胶带|6920000000011|卷|380000"},
                                   std::pair{"JD2", "封箱胶带|6920000000028|卷|400000"}})
        QCOMPARE(stored(QStringLiteral("SELECT g.GoodsName || '|' || g.GoodsCode || '|' || g.GoodsUnits || '|' || "
                                       "g.GoodsStorage FROM Goods g JOIN GoodsType t ON t.GoodsTypeId = "
                                       "g.GoodsTypeId WHERE t.GoodsTypeName = '胶带' AND g.GoodsKey = '%1'")
                            .arg(QLatin1String(key)))
                     .toString(),
                 QString::fromUtf8(row));
    QCOMPARE(stored(QStringLiteral("SELECT count(*) FROM Cust WHERE CustName = '财务室'")).toInt(), 1);
    QCOMPARE(storedHeader().at(0), QStringLiteral("-1"));
    QCOMPARE(storedHeader().at(3), QStringLiteral("CK20240314001"));
    QCOMPARE(storedLines().size(), 3);
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->pen), money("70"));
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->ream), money("26"));
    QVERIFY(stockEqualsLines());
    // The desktop's figures are today's.
    const std::optional<DailyFigures> truth = DailyFigures::read(Clock::today());
    QVERIFY(truth);
    QTRY_COMPARE(m_office->desktop->desktop->StorageTips()->text(),
                 QStringLiteral("总库存货品：%1　今日出库货品：%2　今日入库货品：%3")
                     .arg(truth->stockOnHand.toString(app().AmountDec), truth->todayOut.toString(app().AmountDec),
                          truth->todayIn.toString(app().AmountDec)));
    QCOMPARE(truth->todayOut, money("46"));
}

QTEST_MAIN(tst_clerkday)
#include "tst_clerkday.moc"
