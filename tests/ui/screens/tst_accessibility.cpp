#include "DocumentFixture.h"

#include "support/AccessibilityWalk.h"

#include "ui/classlib/HelpWindow.h"
#include "ui/classlib/ProgramHelp.h"
#include "ui/classlib/WaitWindow.h"
#include "ui/classlib/bugform.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/save.h"
#include "ui/classlib/select_.h"
#include "ui/classlib/titlebutton.h"
#include "ui/screens/ScreenTable.h"
#include "ui/screens/about/about.h"
#include "ui/screens/beginview/beginview.h"
#include "ui/screens/custedit/custedit.h"
#include "ui/screens/desktop/Desktop.h"
#include "ui/screens/goodsedit/goodsedit.h"
#include "ui/screens/login/login.h"
#include "ui/screens/sysuseredit/sysuseredit.h"
#include "ui/screens/importdialog/importdialog.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/ReportLayout.h"
#include "ui/report/ReportPreview.h"
#include "ui/report/print90.h"
#include "ui/screens/shutdown/shutdown.h"
#include "ui/screens/transin/transin.h"

#include <QAccessible>
#include <QMainWindow>
#include <QTimer>

using namespace DocumentFixture;

namespace {

// Walks every window as it is shown. A modal one is closed once walked, as its loop holds whoever opened it.
class WindowWatch : public QObject
{
public:
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    QStringList findings;
    QStringList walked; // the class of each window walked

    void walk(QWidget* w)
    {
        if (m_seen.contains(w))
            return;
        m_seen.insert(w);
        connect(w, &QObject::destroyed, this, [this, w] { m_seen.remove(w); });
        walked << QString::fromLatin1(w->metaObject()->className());
        const QStringList found = AccessibilityWalk::findings(w);
        for (const QString& f : found)
            qWarning("%s", qPrintable(f));
        findings += found;
        if (w->isModal()) {
            QPointer<QWidget> window = w;
            w->close();
            if (window && window->isVisible())
                window->hide();
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && !qobject_cast<QMainWindow*>(w)) {
                QPointer<QWidget> shown = w;
                QTimer::singleShot(0, this, [this, shown] {
                    if (shown && shown->isVisible())
                        walk(shown);
                });
            }
        }
        return false;
    }

private:
    QSet<QWidget*> m_seen;
};

// Lets queued presses and the watch's walks run, then closes the windows they left open.
void settleAndClose(QWidget* main)
{
    QTest::qWait(150);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
            w->close();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool press(QWidget* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QWidget* windowTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

} // namespace

// The program as an assistive tool or an automation drives it: every window has names, roles and states it
// can use, the desktop's labels and pictures can be pressed, text set through the tool counts as typed, the
// help opens in a window of ours, and a stock-in can be entered with the keys alone.
class tst_accessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyWindowIsUsable_data();
    void everyWindowIsUsable();
    void repeatedAccessKeyIsFound();
    void desktopControlsArePressed();
    void textSetByATool_data();
    void textSetByATool();
    void stockInByKeysAlone();

private:
    std::unique_ptr<Office> m_office;
    std::unique_ptr<ScriptedPresenter> m_messages;
};

void tst_accessibility::init()
{
    m_messages = std::make_unique<ScriptedPresenter>();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/help/Help.html"), m_office->folder->file("Help.html"));
}

void tst_accessibility::cleanup()
{
    settleAndClose(&m_office->desktop->main);
    m_office.reset();
    m_messages.reset();
}

namespace {

// The windows that other windows or the start and end of the program open, by a name for the row.
const QList<std::pair<const char*, std::function<void()>>>& otherWindows()
{
    static const QList<std::pair<const char*, std::function<void()>>> windows = {
        {"login", [] { login().exec(); }},
        {"shutdown", [] { shutdown().exec(); }},
        {"about", [] { about().exec(); }},
        {"goodsedit", [] { goodsedit(goodsedit::AddMode).exec(); }},
        {"custedit of recipients", [] { custedit(-1).exec(); }},
        {"custedit of suppliers", [] { custedit(-2).exec(); }},
        {"sysuseredit", [] { sysuseredit().exec(); }},
        {"importdialog",
         [] { importdialog(SheetImport::Target::Goods, SheetTable{}, QStringLiteral("货品.csv")).exec(); }},
        {"print80",
         [] {
             // The grid print dialog as a report window's 打印 opens it.
             QVERIFY(ScreenTable::open(QStringLiteral("storagecount")));
             QTest::qWait(50);
             if (auto* print =
                     QApplication::activeWindow()->findChild<QAbstractButton*>(QStringLiteral("Printer1")))
                 print->click();
         }},
        {"ReportPreview",
         [] {
             struct NoRows : report::ReportData
             {
                 int rowCount() const override { return 0; }
                 QVariant field(int, const QString&) const override { return {}; }
                 QStringList fieldNames() const override { return {}; }
             } rows;
             report::ReportDefinition definition;
             definition.addBand(report::BandKind::Detail, 2500);
             const report::ReportLayout layout(definition, rows);
             ReportPreview(layout).exec();
         }},
        {"report::ReportDesigner",
         [] {
             // The template designer as 修改 of 打印单据修改 opens it.
             QVERIFY(ScreenTable::open(QStringLiteral("reportedit")));
             QTest::qWait(50);
             if (auto* edit = QApplication::activeWindow()->findChild<QAbstractButton*>(QStringLiteral("Edit1")))
                 edit->click();
         }},
        {"LabelPrintDialog",
         [] {
             // The label dialog as 打印标签 of 货品资料 opens it.
             QVERIFY(ScreenTable::open(QStringLiteral("goods")));
             QTest::qWait(50);
             if (auto* labels = QApplication::activeWindow()->findChild<QAbstractButton*>(QStringLiteral("Labels")))
                 labels->click();
         }},
        {"print90",
         [] {
             print90 dialog;
             if (dialog.start())
                 dialog.exec();
         }},
        {"bugform", [] { bugform(ErrorReport{}).exec(); }},
        {"HelpWindow", [] { ProgramHelp::open(); }},
        {"beginview", [] { (new beginview)->show(); }},
        {"WaitWindow",
         [] {
             auto* wait = new WaitWindow;
             wait->setAttribute(Qt::WA_DeleteOnClose);
             wait->showText(QStringLiteral("正在备份数据，请稍候..."));
         }},
    };
    return windows;
}

} // namespace

void tst_accessibility::everyWindowIsUsable_data()
{
    QTest::addColumn<QString>("kind"); // desktop, screen (of the table of screens) or other
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("walks"); // classes of windows that must have been walked
    QTest::newRow("desktop") << "desktop" << QString() << QStringList{"about", "HelpWindow"};
    // Every screen of the table, whether or not the desktop has an entry for it yet.
    for (const QString& name : ScreenTable::names()) {
        QStringList walks;
        if (name == u"transin")
            walks = {"transin", "selectgoods", "selectcust"};
        else if (name == u"goods")
            walks = {"goods"};
        QTest::newRow(qPrintable(QStringLiteral("screen ") + name)) << "screen" << name << walks;
    }
    for (const auto& [name, open] : otherWindows()) {
        const QString window = QString::fromLatin1(name);
        QTest::newRow(name) << "other" << window
                            << (window.contains(u' ') || window == u"WaitWindow" ? QStringList()
                                                                                  : QStringList{window});
    }
}

void tst_accessibility::everyWindowIsUsable()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, walks);
    QMainWindow* main = &m_office->desktop->main;
    Desktop* desktop = m_office->desktop->desktop;
    WindowWatch watch;
    main->setWindowTitle(app().caption()); // as the start-up names it

    if (kind == u"desktop") {
        // What the desktop opens, pressed as an assistive tool presses it.
        QList<QWidget*> pressables;
        for (maincmdbutton* e : desktop->entries())
            pressables << e;
        for (titlebutton* b : desktop->titleButtons())
            pressables << b;
        // The help entry shows only where there is help, which this folder got after the desktop was made.
        auto* help = desktop->findChild<maincmdbutton*>("Help");
        help->show();
        pressables << desktop->StorageTips() << desktop->Warning() << help;
        watch.findings += AccessibilityWalk::findings(main);
        for (QWidget* p : pressables) {
            QVERIFY2(press(p), qPrintable(p->objectName()));
            settleAndClose(main);
        }
    } else if (kind == u"screen") {
        // The screen and the pick dialogs its function keys open.
        QVERIFY(ScreenTable::open(name));
        QTest::qWait(50);
        if (QWidget* w = QApplication::activeWindow(); w && w != main)
            for (int key : {Qt::Key_F11, Qt::Key_F12}) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key(key));
                QTest::qWait(50);
            }
        settleAndClose(main);
        QVERIFY2(!watch.walked.isEmpty(), "the screen showed no window");
    } else {
        const auto other = std::find_if(otherWindows().cbegin(), otherWindows().cend(),
                                        [&](const auto& w) { return name == QLatin1String(w.first); });
        QVERIFY(other != otherWindows().cend());
        PrinterSettings::setOutputFile(QDir::temp().filePath(QStringLiteral("tst_accessibility.pdf")));
        other->second();
        QTest::qWait(50);
        settleAndClose(main);
        PrinterSettings::setOutputFile({});
        QVERIFY2(!watch.walked.isEmpty(), "nothing showed a window");
    }
    QVERIFY2(watch.findings.isEmpty(), qPrintable(watch.findings.join(QLatin1Char('\n'))));
    for (const QString& window : walks)
        QVERIFY2(watch.walked.contains(window), qPrintable(window));
}

// Alt and a letter that two controls share only moves the focus between them: the walk says so.
void tst_accessibility::repeatedAccessKeyIsFound()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("货品类别"));
    auto* layout = new QHBoxLayout(&window);
    for (const char* caption : {"修改(&E)", "导出(&E)", "添加(&A)"})
        layout->addWidget(new QPushButton(QString::fromUtf8(caption), &window));
    window.show();
    QCOMPARE(AccessibilityWalk::findings(&window),
             QStringList{QStringLiteral("货品类别: the access key Alt+E on 修改(E), 导出(E)")});
}

void tst_accessibility::desktopControlsArePressed()
{
    Desktop* desktop = m_office->desktop->desktop;
    maincmdbutton* entry = nullptr;
    for (maincmdbutton* e : desktop->entries())
        if (e->text() == QStringLiteral("· 入库登记"))
            entry = e;
    QVERIFY(entry);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(entry);
    QCOMPARE(iface->role(), QAccessible::PushButton);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("· 入库登记"));
    QVERIFY(press(entry));
    QTRY_VERIFY(windowTitled(QStringLiteral("入库登记")));
    auto* stockIn = qobject_cast<transin*>(windowTitled(QStringLiteral("入库登记")));
    QVERIFY(stockIn);
    QCOMPARE(QAccessible::queryAccessibleInterface(stockIn)->role(), QAccessible::Window);
    // Found by what their captions and purposes say.
    QCOMPARE(QAccessible::queryAccessibleInterface(stockIn->Xpgrid1)->text(QAccessible::Name),
             QStringLiteral("等待入库的货品列表"));
    QCOMPARE(QAccessible::queryAccessibleInterface(stockIn->SelectGoods)->text(QAccessible::Name),
             QStringLiteral("选择货品 (F12)"));
    QCOMPARE(QAccessible::queryAccessibleInterface(stockIn->SelectCust)->text(QAccessible::Name),
             QStringLiteral("选择供货单位 (F11)"));
    settleAndClose(&m_office->desktop->main);

    // The daily figures open their report; the title button its entry screen.
    QVERIFY(press(desktop->Warning()));
    QTRY_VERIFY(windowTitled(QStringLiteral("超限预警库存报表")));
    settleAndClose(&m_office->desktop->main);
    QVERIFY(press(desktop->titleButtons().at(1)));
    QTRY_VERIFY(windowTitled(QStringLiteral("出库登记")));

    // Disabled, nothing to press.
    entry->setEnabled(false);
    QVERIFY(!press(entry));
}

void tst_accessibility::textSetByATool_data()
{
    QTest::addColumn<bool>("byTool");
    QTest::newRow("set by an assistive tool") << true;
    QTest::newRow("set by the program") << false;
}

// What a tool sets is what the operator types: the amount follows the quantity, the pinyin initials the
// name. What the program sets itself leaves them as they are; a read-only box takes nothing from a tool.
void tst_accessibility::textSetByATool()
{
    QFETCH(bool, byTool);
    const auto set = [byTool](QLineEdit* box, const QString& text) {
        if (!byTool) {
            box->setText(text);
            return;
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->editableTextInterface());
        iface->editableTextInterface()->replaceText(0, iface->textInterface()->characterCount(), text);
    };

    auto* w = open<transin>();
    QVERIFY(w);
    bringUp(w, QStringLiteral("A10"));
    QCOMPARE(w->Count->text(), QStringLiteral("3.00"));
    set(w->GoodsCount, QStringLiteral("4"));
    QCOMPARE(w->Count->text(), byTool ? QStringLiteral("12.00") : QStringLiteral("3.00"));

    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(w->GoodsName);
    QVERIFY(name->state().readOnly && !name->state().editable);
    QVERIFY(!name->editableTextInterface());
    name->setText(QAccessible::Value, QStringLiteral("别的"));
    QCOMPARE(w->GoodsName->text(), QStringLiteral("订书机"));
    w->close();

    goodsedit editor(goodsedit::AddMode, m_office->stationery);
    QVERIFY(editor.start());
    editor.show();
    set(editor.GoodsName, QStringLiteral("订书钉"));
    QCOMPARE(editor.GoodsPinYin->text(), byTool ? QStringLiteral("DSD") : QString());
    // A tool's text is held to the box's field as typing is.
    if (byTool) {
        QAccessible::queryAccessibleInterface(editor.GoodsName)
            ->setText(QAccessible::Value, QString(200, u'长'));
        QVERIFY(editor.GoodsName->text().size() < 200);
    }
}

// Tab reaches the entry, Enter opens it; each line is its item number, Enter, the quantity, Tab, the price
// and "+"; Tab brings the supplier's list, the arrows choose, Alt+S saves.
void tst_accessibility::stockInByKeysAlone()
{
    const int folder = addGoods("档案袋", m_office->paper, "C02", "6904", 0, "0", "0.8", "1");
    QVERIFY(folder);
    QMainWindow* main = &m_office->desktop->main;
    QVERIFY(QTest::qWaitForWindowActive(main));
    const auto key = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* focus =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(focus, Qt::Key(k), m);
        QApplication::processEvents();
    };
    const auto text = [](const QString& s) {
        for (QChar c : s)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    };
    const auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
            key(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };

    maincmdbutton* entry = nullptr;
    for (maincmdbutton* e : m_office->desktop->desktop->entries())
        if (e->text() == QStringLiteral("· 入库登记"))
            entry = e;
    QVERIFY(tabTo(entry));
    key(Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<transin*>(QApplication::activeWindow()));
    auto* w = qobject_cast<transin*>(QApplication::activeWindow());
    QCOMPARE(QApplication::focusWidget(), w->GoodsKey);

    const QList<QStringList> typed = {{"A10", "2", "3"},
                                      {"A1", "10", "1.5"},
                                      {"B01", "5", "1.2"},
                                      {"C01", "1", "22.5"},
                                      {"C02", "20", "0.8"}};
    for (const QStringList& line : typed) {
        text(line.at(0));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->GoodsCount);
        text(line.at(1));
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->GoodsPrice);
        text(line.at(2));
        key(Qt::Key_Plus);
        QCOMPARE(QApplication::focusWidget(), w->GoodsKey);
    }
    QCOMPARE(w->lines()->count(), 5);

    QVERIFY(tabTo(w->Choice));
    for (int i = 0; i < w->Choice->count() && w->Choice->currentText() != QStringLiteral("得力文具店"); ++i)
        key(Qt::Key_Down);
    QCOMPARE(w->choiceValue(), m_office->supplier);
    key(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(w->isLocked());

    const QStringList expected = {QStringLiteral("%1 2.00 3.00 6.00").arg(m_office->a10),
                                  QStringLiteral("%1 10.00 1.50 15.00").arg(m_office->a1),
                                  QStringLiteral("%1 5.00 1.20 6.00").arg(m_office->pen),
                                  QStringLiteral("%1 1.00 22.50 22.50").arg(m_office->ream),
                                  QStringLiteral("%1 20.00 0.80 16.00").arg(folder)};
    QCOMPARE(storedLines(), expected);
    QCOMPARE(storedHeader().at(1), QString::number(m_office->supplier));
    QCOMPARE(storedFigure(QStringLiteral("GoodsStorage"), m_office->a10), money("12"));
}

QTEST_MAIN(tst_accessibility)
#include "tst_accessibility.moc"
