#include "core/data/AppState.h"
#include "support/TestFolder.h"
#include "ui/classlib/HelpWindow.h"
#include "ui/classlib/MainWindow.h"
#include "ui/classlib/ProgramHelp.h"
#include "ui/classlib/xpcommand.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

// The help in the program's own window: F1 anywhere opens it (over a modal window too, as that window's
// own), its links are followed with the keyboard, and without a help file nothing opens.
class tst_helpwindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void f1OpensTheHelpAndTabFollowsALink();
    void overAModalWindow();
    void f1OpensTheSectionOfTheWindow();
    void everyModuleHasASection();
    void noHelpFile();

private:
    HelpWindow* shownHelp() const;

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<QMainWindow> m_main;
};

void tst_helpwindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    for (const char* file : {"Help.html", "Help.css"})
        QVERIFY(QFile::copy(QStringLiteral(VEMORA_SOURCE_DIR "/help/") + QLatin1String(file),
                            m_folder->file(QLatin1String(file))));
    m_main = std::make_unique<QMainWindow>();
    setMainWindow(m_main.get());
    ProgramHelp::install(m_main.get());
    m_main->resize(900, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void tst_helpwindow::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<xpform*>(w))
            delete w;
    setMainWindow(nullptr);
    m_main.reset();
    m_folder.reset();
}

HelpWindow* tst_helpwindow::shownHelp() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
            return help;
    return nullptr;
}

void tst_helpwindow::f1OpensTheHelpAndTabFollowsALink()
{
    QTest::keyClick(m_main.get(), Qt::Key_F1);
    QTRY_VERIFY(shownHelp());
    HelpWindow* help = shownHelp();
    QCOMPARE(help->windowTitle(), QStringLiteral("使用帮助"));
    QCOMPARE(help->Browser->source().fileName(), QStringLiteral("Help.html"));
    // Pressed on the main window: the desktop's section.
    QCOMPARE(help->Browser->source().fragment(), QStringLiteral("桌面"));
    QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("入库登记")));
    QVERIFY(!help->Back->isEnabled());

    // A second F1 brings the same window forward.
    QTest::keyClick(m_main.get(), Qt::Key_F1);
    QCOMPARE(shownHelp(), help);

    // Tab moves to the first link of the contents, Enter follows it, Alt+B goes back. (The offscreen
    // platform gives the activation back to the main window that took the key.)
    help->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), help, 15000);
    help->Browser->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(help->Browser, Qt::Key_Tab);
    QTest::keyClick(help->Browser, Qt::Key_Return);
    QTRY_COMPARE(help->Browser->source().fragment(), QStringLiteral("desktop"));
    QVERIFY(help->Back->isEnabled());
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QApplication::processEvents();
        QVERIFY(help->grab().save(QDir(dir).filePath(QStringLiteral("help.png"))));
    }
    QTest::keyClick(help->Browser, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(help->Browser->source().fragment(), QStringLiteral("桌面"));

    QTest::keyClick(help->Browser, Qt::Key_Escape);
    QTRY_VERIFY(!shownHelp());
}

void tst_helpwindow::overAModalWindow()
{
    // The program-wide key does not reach a modal window's controls; the window itself opens the help,
    // as its own so that it is not blocked.
    xpform modal;
    modal.setWindowTitle(QStringLiteral("密码修改"));
    QPointer<QWidget> helpShown;
    QTimer::singleShot(0, &modal, [&] {
        QTest::keyClick(&modal, Qt::Key_F1);
        helpShown = shownHelp();
        modal.close();
    });
    QVERIFY(modal.exec());
    QVERIFY(helpShown);
    QCOMPARE(helpShown->parentWidget(), &modal);
}

void tst_helpwindow::f1OpensTheSectionOfTheWindow()
{
    xpform goods;
    goods.setWindowTitle(QStringLiteral("货品资料"));
    goods.show();
    QApplication::setActiveWindow(&goods);
    QVERIFY(QTest::qWaitForWindowActive(&goods));
    QTest::keyClick(&goods, Qt::Key_F1);
    QTRY_VERIFY(shownHelp());
    HelpWindow* help = shownHelp();
    QCOMPARE(help->Browser->source().fragment(), QStringLiteral("货品资料"));
    // Scrolled there: the section's heading is at the top of the view.
    const int top = help->Browser->cursorForPosition(QPoint(10, 10)).block().text().indexOf(QStringLiteral("货品资料"));
    QVERIFY2(top >= 0, qPrintable(help->Browser->cursorForPosition(QPoint(10, 10)).block().text()));
}

// Every module of the desktop, by the caption of the window it opens, has its section in the help.
void tst_helpwindow::everyModuleHasASection()
{
    QFile help(QStringLiteral(VEMORA_SOURCE_DIR "/help/Help.html"));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    const MemoryCursor& model = app().Model;
    QVERIFY(model.count() > 20);
    QStringList missing;
    for (int row = 0; row < model.count(); ++row) {
        const QString caption = model.text(QStringLiteral("ModelName"), row).trimmed();
        if (!text.contains(QStringLiteral("<a name=\"%1\">").arg(caption)))
            missing << caption;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void tst_helpwindow::noHelpFile()
{
    QFile::remove(m_folder->file(QStringLiteral("Help.html")));
    QVERIFY(!ProgramHelp::available());
    QVERIFY(!ProgramHelp::open());
    QTest::keyClick(m_main.get(), Qt::Key_F1);
    QApplication::processEvents();
    QVERIFY(!shownHelp());
}

QTEST_MAIN(tst_helpwindow)
#include "tst_helpwindow.moc"
