/*
 * Puts the category tree and the period selector into one window, drives them with mouse and
 * keyboard, and checks the resulting text and the size of each visible control. The clock and the
 * data folder are set up once for the whole run, and the expected dates depend on that clock. The
 * size check comes before the popups are opened for their pictures.
 */
#include "class/classlib/reportdate.h"
#include "class/classlib/tree.h"
#include "core/proc/AppState.h"
#include "core/proc/Clock.h"
#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

// The screen framework's controls in one window over the demonstration data, looked at rather than driven:
// every part must show its whole text. With VEMORA_SCREENSHOT_DIR set, the window and the open lists are
// saved there as pictures.
class tst_Gallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void treeAndDateSelector();

private:
    static void copyPictures(const QString& programFolder);
    static void verifyNothingCutOff(const QWidget& window);
    static void save(QWidget& widget, const QString& name);

    std::unique_ptr<TestFolder> m_folder;
};

void tst_Gallery::initTestCase()
{
    // The fixed day decides the expected period: the month before 15 March 2024 is February of a
    // leap year, hence the 29 days checked below.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    copyPictures(m_folder->path());
    QVERIFY(m_folder->open());
}

void tst_Gallery::cleanupTestCase()
{
    m_folder.reset();
    Clock::setNow({});
}

void tst_Gallery::copyPictures(const QString& programFolder)
{
    // Read from the environment when the test runs, so the variable must be set then for the
    // pictures to be found.
    const QDir source(qEnvironmentVariable("VEMORA_SOURCE_DIR") + QStringLiteral("/images"));
    QDir(programFolder).mkpath(QStringLiteral("images"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), programFolder + QStringLiteral("/images/") + name);
}

void tst_Gallery::verifyNothingCutOff(const QWidget& window)
{
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        // Only visible labels, buttons, combo boxes and date fields are measured; containers and
        // hidden parts are passed over.
        if (!w->isVisible() || !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                                 qobject_cast<const QComboBox*>(w) || qobject_cast<const QDateEdit*>(w)))
            continue;
        // A label must have its full sizeHint, the other kinds only their minimum. QSize() is -1
        // by -1, so expanding by it changes nothing: 60×20 stays 60×20.
        const QSize needed =
            w->minimumSizeHint().expandedTo(qobject_cast<const QLabel*>(w) ? w->sizeHint() : QSize());
        // The object name in the message tells which control is too small, so the controls under
        // test are given names.
        QVERIFY2(w->width() >= needed.width() && w->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 is %2×%3, needs %4×%5")
                                .arg(w->objectName())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
}

void tst_Gallery::save(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("VEMORA_SCREENSHOT_DIR");
    // Without the variable no picture is written, and the checks run just the same.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(widget.grab().save(QDir(dir).filePath(name)));
}

void tst_Gallery::treeAndDateSelector()
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    auto* selector = new reportdate(&window);
    selector->setObjectName(QStringLiteral("Reportdate1"));
    auto* ref = new QPushButton(QStringLiteral("刷新(&R)"), &window);
    ref->setObjectName(QStringLiteral("Ref"));
    auto* categories = new tree(&window);
    categories->setObjectName(QStringLiteral("Tree1"));
    auto* chosen = new QLabel(&window);
    chosen->setObjectName(QStringLiteral("chosen"));
    chosen->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // What the screens do with the two controls: narrow by the clicked category, query the chosen period.
    auto show = [=] {
        // The text needs a current item in the tree, so the test clicks a category before it
        // changes the period.
        const ReportPeriod::Range period = selector->period();
        chosen->setText(QStringLiteral("%1\n%2 至 %3")
                            .arg(categories->treelist->currentItem()->text(0),
                                 period.first.toString(Qt::ISODate), period.last.toString(Qt::ISODate)));
    };
    QObject::connect(categories, &tree::Click, chosen, show);
    QObject::connect(ref, &QPushButton::clicked, chosen, show);

    auto* top = new QHBoxLayout;
    top->addWidget(selector, 1);
    top->addWidget(ref);
    auto* body = new QHBoxLayout;
    categories->setFixedWidth(200);
    body->addWidget(categories);
    body->addWidget(chosen, 1);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    window.resize(900, 480);
    window.show();
    // Mouse positions and sizes mean something only once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // An item under a collapsed parent has no rectangle to click, so everything is expanded first.
    categories->treelist->expandAll();
    QTreeWidgetItem* root = categories->treelist->topLevelItem(0);
    // Takes the last child of the first top-level item, or that item itself when it has no
    // children.
    QTreeWidgetItem* pick = root->childCount() ? root->child(root->childCount() - 1) : root;
    QTest::mouseClick(categories->treelist->viewport(), Qt::LeftButton, {},
                      categories->treelist->visualItemRect(pick).center());
    QCOMPARE(categories->selectitemkey(), pick->data(0, Qt::UserRole).toString());

    selector->Combo1->setFocus();
    // Two steps down lead to last month. The test does not click Ref, yet the text must follow, so
    // the selector has to set off the query itself.
    QTest::keyClick(selector->Combo1, Qt::Key_Down);
    QTest::keyClick(selector->Combo1, Qt::Key_Down);
    QCOMPARE(selector->Combo1->currentText(), QStringLiteral("显示上月"));
    // Section 1 onwards drops the first line, the category name, and leaves the period alone.
    QCOMPARE(chosen->text().section(QLatin1Char('\n'), 1), QStringLiteral("2024-02-01 至 2024-02-29"));

    verifyNothingCutOff(window);
    save(window, QStringLiteral("gallery-tree-reportdate.png"));

    // Alt+Down opens the list without changing the choice. The list is a window of its own, so
    // that window is saved.
    QTest::keyClick(selector->Combo1, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(selector->Combo1->view()->isVisible());
    save(*selector->Combo1->view()->window(), QStringLiteral("gallery-periods.png"));
    selector->Combo1->hidePopup();

    selector->dtp1->setFocus();
    // F4 opens the calendar of a date field, which is again a separate window.
    QTest::keyClick(selector->dtp1, Qt::Key_F4);
    QTRY_VERIFY(selector->dtp1->calendarWidget()->isVisible());
    save(*selector->dtp1->calendarWidget()->window(), QStringLiteral("gallery-calendar.png"));
}

QTEST_MAIN(tst_Gallery)
#include "tst_gallery.moc"
