/*
 * Tests the window base xpform together with SystemHook, titleshape and operationform. Before each
 * test init builds a fresh test folder, resets the theme and registers a main window; cleanup
 * deletes the forms left open and then tears these down. Messages go to a ScriptedPresenter, which
 * records them, and ShowSpy records which forms were shown, so a refusal is checked from both
 * sides. Windows are opened through xpform::open, through exec for the modal path, or by start
 * followed by showCentred. Theme changes are observed through small child widgets that note the
 * call or throw on it.
 */
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/SystemHook.h"
#include "ui/classlib/operationform.h"
#include "ui/classlib/titleshape.h"
#include "ui/classlib/xpform.h"
#include "core/data/AppState.h"
#include "support/ScriptedPresenter.h"
#include "support/TestFolder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The permission check goes by the window title, so the caption given here decides which module's
// permission applies.
class CaptionedForm : public xpform
{
public:
    explicit CaptionedForm(const QString& caption)
    {
        setWindowTitle(caption);
        resize(300, 200);
    }
};

// Records every xpform that is ever shown, so that a refused window can be proven never visible.
class ShowSpy : public QObject
{
public:
    // A filter on the application object sees the events of every widget before the widget does.
    // Qt drops the filter when the spy is destroyed, so the spy's scope limits what it records.
    ShowSpy() { qApp->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* form = dynamic_cast<xpform*>(watched))
                shown << form->windowTitle();
        // False lets the event go on to the window; true would swallow it.
        return false;
    }
};

class Recorder : public QWidget, public ThemeAware
{
public:
    using QWidget::QWidget;
    QList<int> received;
    void ThemeChange(int nType) override { received << nType; }
};

// A child whose theme change fails, to show that its exception does not keep the theme from the
// other children.
class Failing : public QWidget, public ThemeAware
{
public:
    using QWidget::QWidget;
    void ThemeChange(int) override { throw std::runtime_error("theme"); }
};

class PreviewForm : public operationform
{
public:
    QList<int> keys;

protected:
    bool KeyPress(QKeyEvent* event) override
    {
        keys << event->key();
        // True marks the key as handled and keeps it from the focused control. The text test
        // matches the small letter a, so an A typed with Shift goes through.
        return event->key() == Qt::Key_F12 || event->text() == QLatin1String("a");
    }
};

// The next widget that Tab reaches.
QWidget* nextStop(QWidget* w)
{
    // Steps at least once, so w is not its own answer while another stop exists. At least one
    // widget in the chain must accept Tab, or the loop would not end.
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

QPalette paletteOf(const QColor& window, const QColor& highlight)
{
    // Starts from the default palette. The two roles are set for active, inactive and disabled
    // widgets alike.
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Highlight, highlight);
    return p;
}

} // namespace

// The window base: the permission check and a refused window never shown, the modal path, the theme passed
// one level down, the theme watcher, centring, tab order and key preview.
class tst_xpform : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void permission_data();
    void permission();
    void failedPermissionQueryShowsDataError();
    void modalOpensAndRefusesLikeModeless();
    void themechangePassesOneLevel_data();
    void themechangePassesOneLevel();
    void openingAppliesTheCurrentTheme();
    void themeFromPalette_data();
    void themeFromPalette();
    void systemHookFollowsPaletteChanges();
    void opensCentredOverTheMainWindowAndOwnedByIt();
    void tabOrderAndAccessibleNamesFollowTheScreen();
    void operationformPreviewsKeys();

private:
    void addPermit(int permitId, int userId, int modelId);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QMainWindow> m_main;
};

void tst_xpform::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    // -1 stands for no theme, so a theme left by an earlier test cannot reach the windows of this
    // one.
    app().ThemeType = -1;
    m_main = std::make_unique<QMainWindow>();
    m_main->setGeometry(100, 100, 800, 600);
    setMainWindow(m_main.get());
}

void tst_xpform::cleanup()
{
    // topLevelWidgets returns a copy, so widgets may be deleted while it is walked. Forms are
    // deleted by hand because some tests make them without a parent, and before the main window,
    // which owns the ones that open created.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<xpform*>(w))
            delete w;
    m_main.reset();
    m_folder.reset();
}

void tst_xpform::addPermit(int permitId, int userId, int modelId)
{
    ca& permit = *app().Permit;
    // The setters carry no row number and fill the row just appended. The permission check queries
    // the Permit table in the database, so the row has to be written as well.
    permit.append();
    permit.setInteger(QStringLiteral("PermitId"), permitId);
    permit.setInteger(QStringLiteral("UserId"), userId);
    permit.setInteger(QStringLiteral("ModelId"), modelId);
    QVERIFY(permit.write());
}

void tst_xpform::permission_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("permitUser"); // 0: no Permit row
    QTest::addColumn<int>("permitModel");
    QTest::addColumn<bool>("opens");

    // 货品类别 is module 5 in the shipped Model table.
    QTest::newRow("administrator without rows") << 0 << "货品类别" << 0 << 0 << true;
    // User 5 is an ordinary operator, who needs a row with the right UserId and the right ModelId.
    // A row with just one of the two right, as in the 5/6 and 6/5 cases below, does not open the
    // window.
    QTest::newRow("operator without row") << 5 << "货品类别" << 0 << 0 << false;
    QTest::newRow("operator permitted") << 5 << "货品类别" << 5 << 5 << true;
    QTest::newRow("row for another module") << 5 << "货品类别" << 5 << 6 << false;
    QTest::newRow("row of another operator") << 5 << "货品类别" << 6 << 5 << false;
    QTest::newRow("nobody logged in") << -1 << "货品类别" << 0 << 0 << false;
    // A caption that names no module needs no permission. The next two rows rest on this: a
    // trailing blank or another letter case makes the caption match nothing, so the window opens.
    QTest::newRow("caption without module") << 5 << "没有这个模块" << 0 << 0 << true;
    QTest::newRow("trailing blank is another caption") << 5 << "货品类别 " << 0 << 0 << true;
    QTest::newRow("letter case differs") << 5 << "abc测试" << 0 << 0 << true;
    QTest::newRow("letter case equal") << 5 << "ABC测试" << 0 << 0 << false;
    // The test stores this name with blanks on both sides and the caption still finds it. The
    // stored name is therefore trimmed, while the caption, as the trailing blank row shows, is
    // not.
    QTest::newRow("stored name with blanks") << 5 << "盘点测试" << 0 << 0 << false;
}

void tst_xpform::permission()
{
    QFETCH(int, user);
    QFETCH(QString, caption);
    QFETCH(int, permitUser);
    QFETCH(int, permitModel);
    QFETCH(bool, opens);

    MemoryCursor& model = app().Model;
    // Modules 98 and 99 are added for the last three rows. No permit is given for them, so a
    // caption that matches one is refused.
    for (auto [id, name] :
         {std::pair{98, QStringLiteral("ABC测试")}, std::pair{99, QStringLiteral("  盘点测试  ")}}) {
        model.append();
        model.setInteger(QStringLiteral("ModelId"), id);
        model.setText(QStringLiteral("ModelName"), name);
    }
    if (permitUser)
        addPermit(1, permitUser, permitModel);
    app().UserId = user;

    ScriptedPresenter messages;
    ShowSpy spy;
    // A refused window comes back as a null pointer. QPointer also turns null if the window is
    // deleted later.
    QPointer<CaptionedForm> w = xpform::open<CaptionedForm>(caption);
    QCOMPARE(bool(w), opens);
    // Compares the whole list, so a second showing of a permitted window fails just like a brief
    // flash of a refused one.
    QCOMPARE(spy.shown, opens ? QStringList{caption} : QStringList());
    if (opens) {
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(w->isVisible());
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, QStringLiteral("对不起，你没有此权限！"));
        QCOMPARE(messages.shown[0].title, QStringLiteral("错误"));
        QCOMPARE(messages.shown[0].icon, Msg::Icon::Error);
    }
}

void tst_xpform::failedPermissionQueryShowsDataError()
{
    // Without the table the query itself fails. The window must stay closed, and the user must see
    // the data error in place of the refusal text.
    QVERIFY(app().ODBCConn->execute(QStringLiteral("DROP TABLE Permit")) > 0);
    app().UserId = 5;
    ScriptedPresenter messages;
    ShowSpy spy;
    QVERIFY(!xpform::open<CaptionedForm>(QStringLiteral("货品类别")));
    QVERIFY(spy.shown.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, QStringLiteral("发生错误"));
    QCOMPARE(messages.shown[0].icon, Msg::Icon::Error);
    QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("读取数据发生错误！错误信息为：\n")));
    QVERIFY(messages.shown[0].text.contains(QLatin1String("Permit"), Qt::CaseInsensitive)); // a server folds names
}

void tst_xpform::modalOpensAndRefusesLikeModeless()
{
    app().UserId = 5;
    ScriptedPresenter messages;
    ShowSpy spy;
    {
        CaptionedForm refused(QStringLiteral("货品类别"));
        QVERIFY(!refused.exec());
        QVERIFY(spy.shown.isEmpty());
        QCOMPARE(messages.lastText(), QStringLiteral("对不起，你没有此权限！"));
    }
    CaptionedForm dialog(QStringLiteral("关于测试"));
    bool wasModal = false;
    // Runs inside the event loop of exec. With the dialog as context, the step is dropped if the
    // dialog is gone before it fires.
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = dialog.isVisible() && dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        dialog.close();
    });
    // The result tells whether the window was opened, not how it was left: it is true here
    // although close ended it.
    QVERIFY(dialog.exec());
    QVERIFY(wasModal);
    QVERIFY(!dialog.isVisible());
}

void tst_xpform::themechangePassesOneLevel_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QColor>("band"); // after the window had theme 2

    QTest::newRow("blue") << 0 << "images/blue.jpg" << QColor(225, 235, 255);
    QTest::newRow("gray") << 1 << "images/gray.jpg" << QColor(240, 240, 240);
    QTest::newRow("green") << 2 << "images/green.jpg" << QColor(235, 245, 207);
    // Without a known theme the two parts differ: the picture goes back to blue, while the title
    // band keeps its last colour, the green of theme 2.
    QTest::newRow("none") << -1 << "images/blue.jpg" << QColor(235, 245, 207);
    QTest::newRow("unknown") << 3 << "images/blue.jpg" << QColor(235, 245, 207);
}

void tst_xpform::themechangePassesOneLevel()
{
    QFETCH(int, nType);
    QFETCH(QString, picture);
    QFETCH(QColor, band);

    CaptionedForm w(QStringLiteral("主题测试"));
    QCOMPARE(w.Picture(), QStringLiteral("images/blue.jpg"));
    // Created first, so it sits ahead of the shape and the recorder in the window's list of
    // children, where an exception let through would cut them off.
    auto* failing = new Failing(&w);
    auto* shape = new titleshape(&w);
    auto* direct = new Recorder(&w);
    new QLabel(QStringLiteral("无主题"), &w);
    auto* container = new QWidget(&w);
    // One level too deep: its parent is a plain container that does not hand the theme on, so it
    // must receive nothing.
    auto* nested = new Recorder(container);
    Q_UNUSED(failing);

    // Theme 2 goes first, so that the rows for -1 and 3 can tell a colour that was kept from one
    // that was set anew.
    w.themechange(2);
    w.themechange(nType);
    QCOMPARE(w.Picture(), picture);
    QCOMPARE(shape->FillColor(), band);
    QCOMPARE(direct->received, (QList<int>{2, nType}));
    QVERIFY(nested->received.isEmpty());
}

void tst_xpform::openingAppliesTheCurrentTheme()
{
    // Set before the window exists. The test does not call themechange, so the gray picture shows
    // that opening applies the theme.
    app().ThemeType = 1;
    QPointer<CaptionedForm> w = xpform::open<CaptionedForm>(QStringLiteral("主题测试"));
    QVERIFY(w);
    QCOMPARE(w->Picture(), QStringLiteral("images/gray.jpg"));
}

void tst_xpform::themeFromPalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<int>("theme");

    const QColor light(239, 239, 239);
    QTest::newRow("Qt's default palette") << QPalette() << 0;
    QTest::newRow("blue accent") << paletteOf(light, QColor(48, 140, 198)) << 0;
    // An accent leaning towards violet still counts as blue, whereas red and orange below match no
    // theme and give -1.
    QTest::newRow("violet-blue accent") << paletteOf(light, QColor(90, 80, 220)) << 0;
    QTest::newRow("gray accent") << paletteOf(light, QColor(140, 140, 145)) << 1;
    QTest::newRow("green accent") << paletteOf(light, QColor(60, 160, 70)) << 2;
    QTest::newRow("red accent") << paletteOf(light, QColor(200, 40, 40)) << -1;
    QTest::newRow("orange accent") << paletteOf(light, QColor(230, 120, 20)) << -1;
    // The same accent as in the blue row, so the dark window alone turns the result from 0 to -1.
    QTest::newRow("dark window") << paletteOf(QColor(45, 45, 48), QColor(48, 140, 198)) << -1;
}

void tst_xpform::themeFromPalette()
{
    QFETCH(QPalette, palette);
    QFETCH(int, theme);
    QCOMPARE(SystemHook::GetThemeType(palette), theme);
}

void tst_xpform::systemHookFollowsPaletteChanges()
{
    // The palette belongs to the whole application and would reach the tests that follow, so it is
    // put back at the end.
    const QPalette before = QGuiApplication::palette();
    QApplication::setPalette(paletteOf(QColor(239, 239, 239), QColor(48, 140, 198)));
    // As the central widget it shows that the theme reaches the main window's content and not just
    // open forms.
    auto* desktop = new Recorder;
    m_main->setCentralWidget(desktop);
    m_main->show();
    QPointer<CaptionedForm> w = xpform::open<CaptionedForm>(QStringLiteral("主题测试"));
    QVERIFY(w);
    QCOMPARE(w->Picture(), QStringLiteral("images/blue.jpg"));

    SystemHook hook;
    // Init takes the theme from the palette already in force: it goes from -1 to 0 without a
    // palette change.
    hook.Init();
    QCOMPARE(app().ThemeType, 0);
    QCOMPARE(desktop->received, QList<int>{0});

    QApplication::setPalette(paletteOf(QColor(239, 239, 239), QColor(60, 160, 70)));
    // The notice may need a turn of the event loop, so this waits. Once the theme has changed, the
    // windows have to be up to date too, and plain comparisons follow.
    QTRY_COMPARE(app().ThemeType, 2);
    QCOMPARE(w->Picture(), QStringLiteral("images/green.jpg"));
    QCOMPARE(desktop->received, (QList<int>{0, 2}));
    QApplication::setPalette(before);
}

void tst_xpform::opensCentredOverTheMainWindowAndOwnedByIt()
{
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QPointer<CaptionedForm> w = xpform::open<CaptionedForm>(QStringLiteral("居中测试"));
    QVERIFY(w);
    QVERIFY(w->isWindow());
    QCOMPARE(w->parentWidget(), m_main.get());
    // Placed before its first showing, when the window frame is not yet known: off by the frame at most.
    QVERIFY((w->frameGeometry().center() - m_main->frameGeometry().center()).manhattanLength() <= 8);
    // The window deletes itself when closed, so a caller that keeps it needs a QPointer.
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
}

void tst_xpform::tabOrderAndAccessibleNamesFollowTheScreen()
{
    auto* w = new CaptionedForm(QStringLiteral("次序测试"));
    w->resize(400, 300);
    // Created in an order unlike the screen's, a little uneven in height as real rows are.
    const auto place = [w](const char* name, int x, int y, int h = 24) {
        auto* e = new QLineEdit(w);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, 100, h);
        return e;
    };
    // The top edges are 80 and 82 in the lower row, 18 and 20 in the upper one. Sorted by height
    // alone, the right-hand box would come first in both. Left before right is expected, so such
    // small differences must count as one row.
    QLineEdit* rightBottom = place("rightBottom", 200, 80);
    QLineEdit* leftTop = place("leftTop", 20, 20);
    QLineEdit* leftBottom = place("leftBottom", 20, 82);
    QLineEdit* rightTop = place("rightTop", 200, 18, 28);
    auto* label = new QLabel(QStringLiteral("名称(&N)："), w);
    // The accessible name comes from the buddy label without access key and colon: 名称(&N)： becomes
    // 名称. leftBottom already has a name, which its label must not replace.
    label->setBuddy(leftTop);
    leftBottom->setAccessibleName(QStringLiteral("已有名称"));
    auto* other = new QLabel(QStringLiteral("其它："), w);
    other->setBuddy(leftBottom);

    // Tab order and names are set in the course of these two calls, so the controls and their
    // buddies have to exist before them.
    QVERIFY(w->start());
    w->showCentred();
    QCOMPARE(nextStop(leftTop), rightTop);
    QCOMPARE(nextStop(rightTop), leftBottom);
    QCOMPARE(nextStop(leftBottom), rightBottom);
    QCOMPARE(leftTop->accessibleName(), QStringLiteral("名称"));
    QCOMPARE(leftBottom->accessibleName(), QStringLiteral("已有名称"));
}

void tst_xpform::operationformPreviewsKeys()
{
    auto* w = new PreviewForm;
    w->setWindowTitle(QStringLiteral("按键测试"));
    // The box sits in the inner panel, so the keys are aimed at a control below the form, and the
    // form has to see them first.
    auto* box = new QLineEdit(w->Xpshape1);
    w->bodyLayout->addWidget(box);
    QVERIFY(w->start());
    w->showCentred();
    QCOMPARE(w->minimumSize(), QSize(400, 300));
    // The box can take the keyboard focus only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(w));
    box->setFocus();

    QTest::keyClick(box, Qt::Key_A);
    QTest::keyClick(box, Qt::Key_B);
    QTest::keyClick(box, Qt::Key_F12);
    QCOMPARE(w->keys, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F12}));
    // The form saw the three keys but handled a and F12 itself, so just the b arrives in the box.
    QCOMPARE(box->text(), QStringLiteral("b"));
}

QTEST_MAIN(tst_xpform)
#include "tst_xpform.moc"
