/*
 * Tests the small controls the program's windows are built from. Many tests are table driven: a
 * row carries a Factory that builds the control on a shared parent, m_host, and the test checks
 * its captions, selection or theme support. init() opens a new TestFolder first, because number
 * boxes take their decimals from the application state. Focus tests need m_host shown and active,
 * while the edit menu is tested by triggering its actions without popping it up.
 */
#include "ui/classlib/EditMenu.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/add.h"
#include "ui/classlib/amount.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/excel.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/link_.h"
#include "ui/classlib/new_.h"
#include "ui/classlib/over.h"
#include "ui/classlib/preview.h"
#include "ui/classlib/price.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportgroup.h"
#include "ui/classlib/save.h"
#include "ui/classlib/select_.h"
#include "ui/classlib/type.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpedit.h"
#include "ui/classlib/xpform.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xplist.h"
#include "ui/classlib/xpspinner.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <functional>

namespace {

using Factory = std::function<QWidget*(QWidget*)>;

// The new widget belongs to the parent it is given, so a test does not delete it.
template <class T> Factory make()
{
    return [](QWidget* parent) -> QWidget* { return new T(parent); };
}

// Gives xpform::open a concrete window type whose caption the test chooses.
class Window : public xpform
{
public:
    explicit Window(const QString& caption) { setWindowTitle(caption); }
};

// Records addresses instead of opening them. QDesktopServices calls the slot by name, so it must
// remain a slot taking a QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// "1" for each enabled item of the edit menu, in its order.
QString enabledItems(QWidget* box)
{
    // A new menu is made for each call, so its items reflect the box as it is now.
    std::unique_ptr<QMenu> menu(EditMenu::create(box));
    QString s;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// The text must match in full, with the mnemonic, as in "复制(&C)"; the result is null when no item
// has it.
QAction* item(QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Lets a Factory be stored in a Qt Test data column.
Q_DECLARE_METATYPE(Factory)

// The buttons, the text boxes with their edit menu and select-on-entry, the number boxes' masks, the option
// groups and the link.
class tst_controls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test runs a slot ending in _data before the test of the same name and does not count it
    // as a test.
    void buttons_data();
    void buttons();
    void exitClosesOnlyItsWindow();
    void editMenuItems_data();
    void editMenuItems();
    void editMenuActsOnTheBox();
    void editMenuStatusTextReachesTheMainWindow();
    void selectsAllOnEntry_data();
    void selectsAllOnEntry();
    void numberMasks_data();
    void numberMasks();
    void numberMaskFixedAtCreation();
    void optionGroups();
    void linkOpensItsAddress();
    void themeProtocol_data();
    void themeProtocol();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QWidget> m_host;
};

void tst_controls::initTestCase()
{
    qRegisterMetaType<Factory>();
}

void tst_controls::init()
{
    // Opened before a control is built, since the tests change and read app()'s settings.
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    const QDir images(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    QDir(m_folder->path()).mkdir(QStringLiteral("images"));
    for (const QString& f : images.entryList(QDir::Files))
        QFile::copy(images.filePath(f), m_folder->file(QStringLiteral("images/") + f));
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 300);
    // The clipboard is shared, and text left by an earlier test would enable the paste item.
    QApplication::clipboard()->clear();
}

void tst_controls::cleanup()
{
    // The controls go first, while the application state is still open; destroying the folder
    // closes it.
    m_host.reset();
    m_folder.reset();
}

// Qt Test converts the plain literals from UTF-8 to QString, which matches the text column.
void tst_controls::buttons_data()
{
    QTest::addColumn<Factory>("create");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("picture");

    QTest::newRow("add") << make<add>() << "添加(&A)" << true;
    QTest::newRow("delete") << make<delete_>() << "删除(&D)" << true;
    QTest::newRow("edit") << make<edit>() << "修改(&E)" << true;
    QTest::newRow("cancel") << make<cancel>() << "放弃(&C)" << true;
    QTest::newRow("over") << make<over>() << "完成(&O)" << true;
    QTest::newRow("exit") << make<exit_>() << "退出(&X)" << true;
    QTest::newRow("ref") << make<ref>() << "刷新(&R)" << true;
    QTest::newRow("excel") << make<excel>() << "导出(&E)" << true;
    QTest::newRow("type") << make<type>() << "分类(&T)" << true;
    QTest::newRow("preview") << make<preview>() << "预览(&V)" << true;
    QTest::newRow("printer") << make<printer>() << "打印(&P)" << true;
    QTest::newRow("save") << make<save>() << "保存(&S)" << true;
    // The space at the front is part of the caption and is compared too.
    QTest::newRow("new") << make<new_>() << " 新建(&N)" << true;
    QTest::newRow("select") << make<select_>() << "…" << false;
    QTest::newRow("xpcommand") << make<xpcommand>() << "Command1" << false;
}

void tst_controls::buttons()
{
    QFETCH(Factory, create);
    QFETCH(QString, text);
    QFETCH(bool, picture);

    auto* b = qobject_cast<xpcommand*>(create(m_host.get()));
    QVERIFY(b);
    QCOMPARE(b->text(), text);
    QCOMPARE(!b->icon().isNull(), picture);
    if (picture)
        QVERIFY(!b->icon().pixmap(16, 16).isNull());
    const QIcon before = b->icon();
    // The caption and its access key are given apart and joined as 执行(&O).
    b->setCaption(QStringLiteral("执行"), QLatin1Char('O'));
    QCOMPARE(b->text(), QStringLiteral("执行(&O)"));
    // An equal cache key means that the icon was left alone and not loaded again. For buttons
    // without a picture, both icons are null.
    QCOMPARE(b->icon().cacheKey(), before.cacheKey());
}

// Opens two windows in one main window and presses the exit button of the second; the first and
// the main window must not be affected.
void tst_controls::exitClosesOnlyItsWindow()
{
    QMainWindow main;
    setMainWindow(&main);
    // QPointer turns null when its window is destroyed, which is how the test notices the closing.
    QPointer<Window> first = xpform::open<Window>(QStringLiteral("甲"));
    QPointer<Window> second = xpform::open<Window>(QStringLiteral("乙"));
    QVERIFY(first && second);
    auto* quit = new exit_(second);
    quit->click();
    // Waits with the event loop running, as the window need not be destroyed within the click
    // itself.
    QTRY_VERIFY(!second);
    QVERIFY(first && first->isVisible());
    QVERIFY(main.findChildren<Window*>().contains(first.data()));
    delete first;
}

// In these rows undo, redo and select all stay enabled; the selection, the clipboard and the kind
// of box decide the four items between them.
void tst_controls::editMenuItems_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboard");
    // 撤消 重做 剪切 复制 粘贴 删除 全选
    QTest::addColumn<QString>("enabled");

    QTest::newRow("nothing selected, clipboard empty") << false << false << false << false << ""
                                                       << "1100001";
    QTest::newRow("selection, clipboard text") << false << false << false << true << "笔"
                                               << "1111111";
    QTest::newRow("clipboard text only") << false << false << false << false << "笔"
                                         << "1100101";
    // Cut and copy are off although text is selected, so a password cannot leave the box; paste
    // and delete still work.
    QTest::newRow("password with selection") << false << true << false << true << "笔"
                                             << "1100111";
    QTest::newRow("password, nothing selected") << false << true << false << false << ""
                                                << "1100001";
    QTest::newRow("edit box with selection") << true << false << false << true << ""
                                             << "1111011";
    QTest::newRow("edit box, clipboard text") << true << false << false << false << "笔"
                                              << "1100101";
    // Reads 1101001: of the four items that depend on the box, only copy remains, as the other
    // three would change the text.
    QTest::newRow("read-only box with selection") << false << false << true << true << "笔"
                                                  << "1101001";
}

void tst_controls::editMenuItems()
{
    QFETCH(bool, multiLine);
    QFETCH(bool, password);
    QFETCH(bool, readOnly);
    QFETCH(bool, selection);
    QFETCH(QString, clipboard);
    QFETCH(QString, enabled);

    // An empty text is set as well, so the row and not earlier content decides whether paste is
    // enabled.
    QApplication::clipboard()->setText(clipboard);
    QWidget* box;
    // Password applies to the single-line box alone, and no row asks for it together with
    // multiLine.
    if (multiLine) {
        auto* e = new xpedit(m_host.get());
        e->setPlainText(QStringLiteral("领用人资料"));
        e->setReadOnly(readOnly);
        if (selection)
            e->selectAll();
        box = e;
    } else {
        auto* t = new xptextbox(m_host.get());
        t->setText(QStringLiteral("领用人资料"));
        t->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        t->setReadOnly(readOnly);
        if (selection)
            t->setSelection(1, 2);
        else
            t->deselect();
        box = t;
    }
    QCOMPARE(enabledItems(box), enabled);
}

void tst_controls::editMenuActsOnTheBox()
{
    auto* box = new xptextbox(m_host.get());
    box->setText(QStringLiteral("领用人资料"));
    QApplication::clipboard()->setText(QStringLiteral("剪贴板"));
    // Positions count from 0, so this selects the last two of the five characters and 领用人 remains
    // after the deletion.
    box->setSelection(3, 2);
    {
        std::unique_ptr<QMenu> menu(EditMenu::create(box));
        QAction* remove = item(*menu, QStringLiteral("删除(&D)"));
        QVERIFY(remove);
        QVERIFY(remove->shortcut().isEmpty());
        remove->trigger();
    }
    QCOMPARE(box->text(), QStringLiteral("领用人"));
    // The clipboard keeps its text, which tells deleting from cutting.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("剪贴板"));
    {
        // One menu serves the whole chain. A disabled action ignores trigger(), so redo must be
        // enabled when its turn comes, though there was nothing to redo when the menu was made.
        std::unique_ptr<QMenu> menu(EditMenu::create(box));
        item(*menu, QStringLiteral("粘贴(&P)"))->trigger();
        // The cursor stayed at the end after the deletion, so the pasted text is appended; undo
        // then takes back the paste and not the deletion before it.
        QCOMPARE(box->text(), QStringLiteral("领用人剪贴板"));
        item(*menu, QStringLiteral("撤消编辑操作(&U)"))->trigger();
        QCOMPARE(box->text(), QStringLiteral("领用人"));
        QCOMPARE(item(*menu, QStringLiteral("重做编辑操作(&D)"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_R));
        item(*menu, QStringLiteral("重做编辑操作(&D)"))->trigger();
        QCOMPARE(box->text(), QStringLiteral("领用人剪贴板"));
        item(*menu, QStringLiteral("全选(&A)"))->trigger();
        QCOMPARE(box->selectedText(), box->text());
    }
}

// The box sits in a window that is not a child of the main window, so the text has to travel by
// way of setMainWindow().
void tst_controls::editMenuStatusTextReachesTheMainWindow()
{
    QMainWindow main;
    main.statusBar();
    setMainWindow(&main);
    Window w(QStringLiteral("状态测试"));
    auto* box = new xptextbox(&w);
    std::unique_ptr<QMenu> menu(EditMenu::create(box, box));
    QAction* copy = item(*menu, QStringLiteral("复制(&C)"));
    QVERIFY(copy);
    // The signals are emitted by hand, which shows and clears the text without opening a popup.
    emit menu->hovered(copy);
    QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("将选定内容复制到剪贴板上"));
    emit menu->aboutToHide();
    QCOMPARE(main.statusBar()->currentMessage(), QString());
}

// The factories fill their boxes, because in an empty one the selected text would equal the whole
// text whether or not it was selected.
void tst_controls::selectsAllOnEntry_data()
{
    QTest::addColumn<Factory>("create");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selected");

    const Factory textbox = [](QWidget* p) -> QWidget* {
        auto* t = new xptextbox(p);
        t->setText(QStringLiteral("办公用品"));
        return t;
    };
    const Factory editbox = [](QWidget* p) -> QWidget* {
        auto* e = new xpedit(p);
        // Two lines, so that selecting just the clicked line would not pass.
        e->setPlainText(QStringLiteral("第一行\n第二行"));
        return e;
    };
    const Factory spinner = [](QWidget* p) -> QWidget* {
        auto* s = new xpspinner(p);
        s->setRange(0, 99999);
        s->setValue(1234);
        return s;
    };
    const Factory quantity = [](QWidget* p) -> QWidget* {
        auto* a = new amount(p);
        a->setValue(Currency::fromInt(12));
        return a;
    };
    QTest::newRow("text box, tab") << textbox << int(Qt::TabFocusReason) << true;
    QTest::newRow("text box, click") << textbox << int(Qt::MouseFocusReason) << true;
    // Coming back from a menu or another window is no new entry: selecting everything then would
    // replace the selection the user had made.
    QTest::newRow("text box, back from the menu") << textbox << int(Qt::PopupFocusReason) << false;
    QTest::newRow("text box, window activated") << textbox << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("edit box, click") << editbox << int(Qt::MouseFocusReason) << true;
    QTest::newRow("edit box, back from the menu") << editbox << int(Qt::PopupFocusReason) << false;
    QTest::newRow("spinner, click") << spinner << int(Qt::MouseFocusReason) << true;
    QTest::newRow("amount, click") << quantity << int(Qt::MouseFocusReason) << true;
}

void tst_controls::selectsAllOnEntry()
{
    QFETCH(Factory, create);
    QFETCH(int, reason);
    QFETCH(bool, selected);

    // Takes the focus first, so that the box really gains it. It lies at y 200, below the 60 pixel
    // high box, out of the way of the click.
    auto* other = new QLineEdit(m_host.get());
    other->move(0, 200);
    QWidget* box = create(m_host.get());
    box->resize(150, 60);
    m_host->show();
    // Focus only takes effect in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    other->setFocus();
    if (reason == Qt::MouseFocusReason) {
        QWidget* target = box;
        // A QPlainTextEdit receives mouse events on its viewport, not on the frame widget around
        // it.
        if (auto* e = qobject_cast<QPlainTextEdit*>(box))
            target = e->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 8));
    } else {
        box->setFocus(Qt::FocusReason(reason));
    }
    // A compound control may give the focus to an inner widget, so a child of the box counts as
    // well.
    QCOMPARE(QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget()), true);
    // Lets selection work that was posted to the event loop finish before the result is read.
    QCoreApplication::processEvents();

    QString all, chosen;
    if (auto* t = qobject_cast<QLineEdit*>(box)) {
        all = t->text();
        chosen = t->selectedText();
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(box)) {
        all = e->toPlainText();
        // QTextCursor returns line breaks as U+2029, while toPlainText() uses a newline; without
        // the replacement a two-line selection would never match.
        chosen = e->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(box)) {
        all = s->text();
        // A spin box does not offer its selected text itself, so it is read from the line edit
        // inside.
        chosen = s->findChild<QLineEdit*>()->selectedText();
    }
    QCOMPARE(chosen == all, selected);
}

// The mask's length follows the width: 10 characters at 70 px and 14 at 100 px, point included.
// More decimals therefore leave fewer integer places, 7 with two decimals and 6 with three.
void tst_controls::numberMasks_data()
{
    QTest::addColumn<bool>("isPrice");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("leaving"); // the text after the box is left

    // The seven integer places take 1234567, the 8 and 9 are refused, the point moves on to the
    // decimals and the last 3 no longer fits.
    QTest::newRow("amount 70 px, 2 decimals") << false << 70 << 2 << "9999999.99"
                                              << "0.00"
                                              << "123456789.123"
                                              << "1234567.12"
                                              << "1234567.12";
    QTest::newRow("amount 70 px, no decimals") << false << 70 << 0 << "999999999."
                                               << "0"
                                               << "12345678901"
                                               << "123456789"
                                               << "123456789";
    // The mask ends in its point, so a point can be typed but no digit after it, and leaving the
    // box removes the point.
    QTest::newRow("amount, point typed without decimals") << false << 70 << 0 << "999999999."
                                                          << "0"
                                                          << "12.5"
                                                          << "12."
                                                          << "12";
    // Seven integer places hold the sign and six digits, so 7 and 8 are refused; leaving adds the
    // missing decimals.
    QTest::newRow("amount, sign takes an integer place") << false << 70 << 2 << "9999999.99"
                                                         << "0.00"
                                                         << "-12345678"
                                                         << "-123456"
                                                         << "-123456.00";
    // Extra decimals are refused as they are typed and not rounded: rounding 5.123456 would give
    // 5.1235.
    QTest::newRow("price 100 px, 4 decimals") << true << 100 << 4 << "999999999.9999"
                                              << "0.0000"
                                              << "5.123456"
                                              << "5.1234"
                                              << "5.1234";
    // A short entry stays as typed while the box has the focus and is filled up to three decimals
    // on leaving.
    QTest::newRow("price 70 px, 3 decimals") << true << 70 << 3 << "999999.999"
                                             << "0.000"
                                             << "7.5"
                                             << "7.5"
                                             << "7.500";
    QTest::newRow("letters refused") << true << 70 << 2 << "9999999.99"
                                     << "0.00"
                                     << "1a2b"
                                     << "12"
                                     << "12.00";
}

void tst_controls::numberMasks()
{
    QFETCH(bool, isPrice);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, mask);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, accepted);
    QFETCH(QString, leaving);

    (isPrice ? app().PriceDec : app().AmountDec) = decimals;
    // The decimals are set just above, before the box exists, because its mask is settled when it
    // is built. The casts give both branches the common type the conditional needs.
    NumberBox* box = isPrice ? static_cast<NumberBox*>(new price(m_host.get(), width))
                             : static_cast<NumberBox*>(new amount(m_host.get(), width));
    auto* next = new QLineEdit(m_host.get());
    next->move(0, 100);
    QCOMPARE(box->InputMask(), mask);
    QCOMPARE(box->text(), initial);
    QVERIFY(box->value().isZero());
    QCOMPARE(box->sizeHint().width(), width);

    m_host->show();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    next->setFocus();
    // Entering by Tab is meant to select the initial 0.00, so the typed keys replace it and are
    // not inserted into it.
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClicks(box, typed);
    // Checked twice, since the text may still be incomplete during typing and takes its final form
    // when the focus leaves.
    QCOMPARE(box->text(), accepted);
    next->setFocus(Qt::TabFocusReason);
    QCOMPARE(box->text(), leaving);
    // The value must agree with the displayed text, not with what was typed: 12.5 without decimals
    // gives 12.
    QCOMPARE(box->value(), *Currency::parse(leaving));
}

// A later change of the setting reaches new boxes only. Both masks are 10 characters long: 7
// places, point and 2 decimals before, 5 places, point and 4 decimals after.
void tst_controls::numberMaskFixedAtCreation()
{
    app().AmountDec = 2;
    amount before(m_host.get(), 70);
    app().AmountDec = 4;
    amount after(m_host.get(), 70);
    QCOMPARE(before.InputMask(), QStringLiteral("9999999.99"));
    QCOMPARE(after.InputMask(), QStringLiteral("99999.9999"));
}

void tst_controls::optionGroups()
{
    xpoptiongroup options(m_host.get());
    // Options are numbered from 1, and the first is chosen at the start.
    QCOMPARE(options.value(), 1);
    QCOMPARE(options.option(1)->text(), QStringLiteral("Option1"));
    QCOMPARE(options.option(2)->objectName(), QStringLiteral("Option2"));
    QSignalSpy changed(&options, &xpoptiongroup::valueChanged);
    options.option(2)->click();
    QCOMPARE(options.value(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    // Setting the value in code moves the choice without a signal: the count stays at the one from
    // the click, so a handler is not called for the program's own changes.
    options.setValue(1);
    QCOMPARE(options.value(), 1);
    QCOMPARE(changed.size(), 1);

    reportgroup report(m_host.get());
    QCOMPARE(report.value(), 1);
    QCOMPARE(report.option(1)->text(), QStringLiteral("汇总"));
    QCOMPARE(report.option(2)->text(), QStringLiteral("明细"));
    // The report group shows its options as checkable push buttons, yet choosing one must still
    // release the other.
    QVERIFY(qobject_cast<QPushButton*>(report.option(1)) && report.option(1)->isCheckable());
    report.option(2)->click();
    QCOMPARE(report.value(), 2);
    QVERIFY(!report.option(1)->isChecked());
}

void tst_controls::linkOpensItsAddress()
{
    UrlCatcher catcher;
    // Sends https addresses to the catcher for the length of the test, so no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    auto* l = new link_(m_host.get());
    l->setText(QStringLiteral("访问网站"));
    l->url = QStringLiteral("https://example.com/vemora");
    l->resize(100, 20);
    QCOMPARE(l->cursor().shape(), Qt::PointingHandCursor);

    // The events are sent directly, so the bold text under the mouse is tested without moving a
    // real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(l, &enter);
    QVERIFY(l->font().bold());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(l, &leave);
    QVERIFY(!l->font().bold());

    QTest::mouseClick(l, Qt::LeftButton);
    QTest::keyClick(l, Qt::Key_Return);
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handler registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Two entries are expected, one for the click and one for the Return key.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(l->url), QUrl(l->url)}));
}

// The false rows matter as much as the true ones: they fix which controls the theme passes by,
// among them xpspinner, although the amount box takes part.
void tst_controls::themeProtocol_data()
{
    QTest::addColumn<Factory>("create");
    QTest::addColumn<bool>("has");

    QTest::newRow("xptextbox") << make<xptextbox>() << true;
    QTest::newRow("amount") << make<amount>() << true;
    QTest::newRow("xpcheckbox") << make<xpcheckbox>() << true;
    QTest::newRow("xpcombobox") << make<xpcombobox>() << true;
    QTest::newRow("xplabel") << make<xplabel>() << true;
    QTest::newRow("link") << make<link_>() << true;
    QTest::newRow("xpedit") << make<xpedit>() << false;
    QTest::newRow("xpspinner") << make<xpspinner>() << false;
    QTest::newRow("xplist") << make<xplist>() << false;
    QTest::newRow("xpoptiongroup") << make<xpoptiongroup>() << false;
    QTest::newRow("xpcommand") << make<add>() << false;
}

void tst_controls::themeProtocol()
{
    QFETCH(Factory, create);
    QFETCH(bool, has);
    QWidget* w = create(m_host.get());
    // pass() reports whether the widget takes part in theming, so it can be called on a plain
    // QWidget pointer without knowing its class.
    QCOMPARE(ThemeAware::pass(w, 2), has);
}

QTEST_MAIN(tst_controls)
#include "tst_controls.moc"
