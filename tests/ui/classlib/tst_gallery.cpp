/*
 * Puts two windows together from the class library's controls over the demonstration data, works
 * them with simulated mouse and keyboard input, and compares the size of their labels, buttons,
 * combo boxes and date edits with what their text needs. Both tests take their cursors from app(),
 * so initTestCase() has to fix the clock and open the shared folder before either runs. Each test
 * lets its window be exposed first, since sizes and visibility mean little earlier. The size check
 * and the picture saving are helpers used by both.
 */
#include "core/data/AppState.h" // the cursor classes, before the grid

#include "ui/classlib/editform.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/reportdate.h"
#include "ui/classlib/reportform.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/proc/Clock.h"
#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

// The screen framework's windows and controls over the demonstration data, looked at rather than driven:
// every part must show its whole text. With VEMORA_SCREENSHOT_DIR set, the windows and the open lists are
// saved there as pictures.
class tst_Gallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void reportWindow();
    void editWindow();

private:
    static void copyPictures(const QString& programFolder);
    static void verifyNothingCutOff(const QWidget& window);
    static void save(QWidget& widget, const QString& name);

    // One folder serves both tests. The windows are locals of the test functions, so they are gone
    // before cleanupTestCase() releases the data they show.
    std::unique_ptr<TestFolder> m_folder;
};

void tst_Gallery::initTestCase()
{
    // The fixed day decides the dates expected in reportWindow(): from 15 March 2024 last month is
    // February of a leap year, 1 to 29.
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>(TestFolder::Content::Demo);
    copyPictures(m_folder->path());
    QVERIFY(m_folder->open());
}

void tst_Gallery::cleanupTestCase()
{
    // Undone in the reverse of the order in initTestCase(): the folder goes while the clock is
    // still fixed.
    m_folder.reset();
    Clock::setNow({});
}

void tst_Gallery::copyPictures(const QString& programFolder)
{
    // The macro must be a string literal, as it is joined to "/images" at compile time. A source
    // folder that does not exist lists no files, and nothing is copied.
    const QDir source(QStringLiteral(VEMORA_SOURCE_DIR "/images"));
    QDir(programFolder).mkpath(QStringLiteral("images"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), programFolder + QStringLiteral("/images/") + name);
}

// A failed QVERIFY2 returns from this helper only. The test counts as failed, but its caller goes
// on, so the picture of the window is still saved.
void tst_Gallery::verifyNothingCutOff(const QWidget& window)
{
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(w);
        // Passed over are hidden widgets, empty labels, and wrapping labels, whose height depends
        // on the width they get. Widgets of other kinds, such as the grid itself, are not
        // measured.
        if (!w->isVisible() || (label && (label->wordWrap() || label->text().isEmpty())) ||
            !(label || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
              qobject_cast<const QDateEdit*>(w)))
            continue;
        // QSize() is -1×-1 and so adds nothing for the other kinds. For a label the larger of both
        // hints counts in each direction: 40×20 and 60×18 give 60×20.
        const QSize needed = w->minimumSizeHint().expandedTo(label ? w->sizeHint() : QSize());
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
    // Unset and empty are treated alike: no picture is wanted, and the test goes on.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(widget.grab().save(QDir(dir).filePath(name)));
}

// A report window as the report screens build it: the period and Ref in the title band, the category tree
// beside a goods grid with its totals row.
void tst_Gallery::reportWindow()
{
    reportform window;
    // Created without a parent; the layout it is added to hands it to the window, which deletes it
    // with its other children.
    auto* selector = new reportdate;
    selector->setObjectName(QStringLiteral("Reportdate1"));
    auto* refresh = new ref;
    refresh->setObjectName(QStringLiteral("Ref"));
    window.toolLayout->addWidget(selector, 1);
    window.toolLayout->addWidget(refresh);

    auto* categories = new tree;
    categories->setObjectName(QStringLiteral("Tree1"));
    categories->setFixedWidth(180);
    auto* grid = new xpgrid;
    grid->setObjectName(QStringLiteral("TotalGrid1"));
    grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 70);
    grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 180);
    grid->addColumn(QStringLiteral("单位"), QStringLiteral("Goods.GoodsUnits"), 50);
    // The index is kept to read this column's total below. It is the one column added with "T".
    const int stockColumn =
        grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 80, "T", "amount");
    grid->addColumn(QStringLiteral("成本价"), QStringLiteral("Goods.GoodsCost"), 80, {}, "price");
    grid->addColumn(QStringLiteral("条码"), QStringLiteral("Goods.GoodsCode"), 110);
    grid->setautototal(true);
    ca& goods = *app().Goods;
    grid->setRecordSource(&goods);
    auto* body = new QHBoxLayout;
    body->addWidget(categories);
    body->addWidget(grid, 1);
    window.bodyLayout->addLayout(body);

    // What the report screens do: the grid shows the clicked category's goods; a new period or Ref runs the
    // query again.
    QObject::connect(categories, &tree::Click, grid, [grid](const QString& key) {
        // The view is fetched at each click and the filter set on it; the test sums the rows of
        // this same view below. With grid as the context object, the connection ends when the grid
        // does.
        tree::filterByCategory(*grid->view(), key);
    });
    QObject::connect(selector, &reportdate::periodChanged, refresh, &QPushButton::click);
    QSignalSpy refreshed(refresh, &QPushButton::clicked);

    grid->Init();
    QVERIFY(window.start());
    window.resize(960, 560);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // An item under a closed parent has no visible rectangle, so the click below would miss it.
    categories->treelist->expandAll();
    QTreeWidgetItem* root = categories->treelist->topLevelItem(0);
    QTreeWidgetItem* pick = root->childCount() ? root->child(0) : root;
    QTest::mouseClick(categories->treelist->viewport(), Qt::LeftButton, {},
                      categories->treelist->visualItemRect(pick).center());
    const int picked = tree::idOf(categories->selectitemkey());
    QCOMPARE(categories->selectitemkey(), pick->data(0, Qt::UserRole).toString());
    Currency stock;
    const RowView& shown = *grid->view();
    for (int row = 0; row < shown.count(); ++row) {
        // With an id of 0 no single category is picked, and every row may be shown.
        QVERIFY(picked == 0 || shown.integer(QStringLiteral("GoodsTypeId"), row) == picked);
        stock = stock + shown.currency(QStringLiteral("GoodsStorage"), row);
    }
    // The total is compared with a sum made row by row over the filtered view, so a total that
    // still counted the hidden goods would fail.
    QCOMPARE(Currency::fromText(grid->totalText(stockColumn)), stock);

    selector->Combo1->setFocus();
    // Each Down moves the closed list by one entry and so changes the period, which clicks Ref:
    // two presses, two refreshes counted below.
    QTest::keyClick(selector->Combo1, Qt::Key_Down);
    QTest::keyClick(selector->Combo1, Qt::Key_Down);
    QCOMPARE(selector->Combo1->currentText(), QStringLiteral("显示上月"));
    QCOMPARE(selector->period().first, QDate(2024, 2, 1));
    QCOMPARE(selector->period().last, QDate(2024, 2, 29));
    QCOMPARE(refreshed.count(), 2);

    verifyNothingCutOff(window);
    save(window, QStringLiteral("gallery-report.png"));

    QTest::keyClick(selector->Combo1, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(selector->Combo1->view()->isVisible());
    // The open list is a window of its own and would not appear in a picture of the report window.
    save(*selector->Combo1->view()->window(), QStringLiteral("gallery-periods.png"));
    selector->Combo1->hidePopup();

    selector->dtp1->setFocus();
    QTest::keyClick(selector->dtp1, Qt::Key_F4);
    // calendarWidget() returns a widget only while the date edit has its calendar popup turned on.
    QTRY_VERIFY(selector->dtp1->calendarWidget()->isVisible());
    save(*selector->dtp1->calendarWidget()->window(), QStringLiteral("gallery-calendar.png"));
    selector->dtp1->calendarWidget()->window()->hide();
}

// A list-editing window over the shared category cursor, as the category screen lays it out.
void tst_Gallery::editWindow()
{
    editform window;
    window.setWindowTitle(QStringLiteral("货品类别"));
    window.Xplabel2->setText(
        QStringLiteral("货品的分类设置。设置参考单位、参考上限、参考下限后，在货品资料中添加货品时，"
                       "能够提高录入速度。"));
    xpgrid* grid = window.Xpgrid1;
    grid->addColumn(QStringLiteral("类别名称"), QStringLiteral("GoodsType.GoodsTypeName"), 120);
    grid->addColumn(QStringLiteral("参考单位"), QStringLiteral("GoodsType.GoodsTypeUnits"), 80);
    grid->addColumn(QStringLiteral("参考上限"), QStringLiteral("GoodsType.GoodsTypeUpStorage"), 80, {},
                    "amount");
    grid->addColumn(QStringLiteral("参考下限"), QStringLiteral("GoodsType.GoodsTypeDownStorage"), 80, {},
                    "amount");
    grid->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsType.GoodsTypeMemo"), 200);
    // The cursor stays owned by app(); the grid gets a plain pointer.
    grid->setRecordSource(app().GoodsType.get());
    QVERIFY(window.start());
    window.resize(760, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The test set only the window's title, so the form itself must have carried it over to this
    // label.
    QCOMPARE(window.Xplabel1->text(), QStringLiteral("货品类别"));
    QVERIFY(!window.isEditing());

    verifyNothingCutOff(window);
    save(window, QStringLiteral("gallery-edit.png"));
}

QTEST_MAIN(tst_Gallery)
#include "tst_gallery.moc"
