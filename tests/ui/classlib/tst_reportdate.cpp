/*
 * Drives the selector with a fixed clock and compares three things after each action: the result
 * of period(), the two date pickers, and the periodChanged signal caught by a spy. The clock has
 * to be set before a selector is built, because the opening period is taken from it. The helper
 * choose() makes a real keyboard choice, which the table-driven test repeats for the six entries.
 * The last two tests separate edits that stay silent from the explicit datechange() call that
 * announces them.
 */
#include "ui/classlib/reportdate.h"
#include "core/proc/Clock.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The date range selector: its parts at creation, the periods chosen by the user, and the period it
// announces.
class tst_ReportDate : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void partsAtCreation();
    void choosingAPeriod_data();
    void choosingAPeriod();
    void codeAndHandEditsTriggerNothing();
    void datechangeAnnouncesThePickersPeriod();

private:
    static void choose(reportdate& selector, int entry);
};

// Runs after each test function and each data row, so a day fixed for one of them does not become
// today in the next.
void tst_ReportDate::cleanup()
{
    Clock::setNow({});
}

// Picks the entry with the keyboard, as a user would.
void tst_ReportDate::choose(reportdate& selector, int entry)
{
    // Only a key press counts as the user's choice, so the list is first set by code to a
    // neighbour and then moved one step. Entry 2 starts at index 1 and goes Down; entry 0 has no
    // neighbour above, so it starts at 1 and goes Up.
    selector.Combo1->setFocus();
    if (entry > 0) {
        selector.Combo1->setCurrentIndex(entry - 1);
        QTest::keyClick(selector.Combo1, Qt::Key_Down);
    } else {
        selector.Combo1->setCurrentIndex(1);
        QTest::keyClick(selector.Combo1, Qt::Key_Up);
    }
    // A failed comparison leaves only this helper; the calling test is marked as failed but runs
    // on.
    QCOMPARE(selector.Combo1->currentIndex(), entry);
}

void tst_ReportDate::partsAtCreation()
{
    // One minute before midnight on a leap day: both ends must be 29 February, with the time of
    // day playing no part.
    Clock::setNow(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    reportdate selector;
    QCOMPARE(selector.Combo1->currentText(), QStringLiteral("显示当天"));
    QCOMPARE(selector.Combo1->count(), 6);
    QVERIFY(!selector.Combo1->isEditable());
    QCOMPARE(selector.period().first, QDate(2024, 2, 29));
    QCOMPARE(selector.period().last, QDate(2024, 2, 29));
    // The text stays in ISO form although the picker's locale is Chinese.
    for (QDateEdit* picker : {selector.dtp1, selector.dtp2}) {
        QCOMPARE(picker->text(), QStringLiteral("2024-02-29"));
        QVERIFY(picker->calendarPopup());
        QCOMPARE(picker->locale().language(), QLocale::Chinese);
    }

    const QList<QPair<QString, QString>> labels = {
        {"Label1", "日期从"}, {"Label2", "至"}, {"Label4", "日期"}, {"Label5", "过滤"}, {"Label6", "自定义"}};
    for (const auto& [name, text] : labels) {
        // The labels are found by object name, so renaming one in the selector breaks this lookup;
        // the null check comes before the text is read.
        const QLabel* label = selector.findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), text);
    }
    QCOMPARE(selector.findChild<QLabel*>("Label1")->buddy(), selector.dtp1);
    QCOMPARE(selector.findChild<QLabel*>("Label2")->buddy(), selector.dtp2);
    QCOMPARE(selector.Combo1->objectName(), QStringLiteral("Combo1"));
    QCOMPARE(selector.Combo1->accessibleName(), QStringLiteral("日期过滤"));
    QCOMPARE(selector.dtp1->accessibleName(), QStringLiteral("日期从"));
    QCOMPARE(selector.dtp2->accessibleName(), QStringLiteral("至"));
}

void tst_ReportDate::choosingAPeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    const QDate leapMarch(2024, 3, 15);
    QTest::newRow("显示当天") << leapMarch << 0 << leapMarch << leapMarch;
    // The current month ends today, not at its last day: on 15 March the range is 1 to 15 March.
    // The current year below does run to 31 December, past today.
    QTest::newRow("显示当月") << leapMarch << 1 << QDate(2024, 3, 1) << leapMarch;
    QTest::newRow("显示上月 in a leap March") << leapMarch << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    // The previous month of January lies in the year before, and starting from the 31st must not
    // spill into another month.
    QTest::newRow("显示上月 in January")
        << QDate(2025, 1, 31) << 2 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    QTest::newRow("显示当年") << leapMarch << 3 << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("显示上年") << leapMarch << 4 << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    // Fixed bounds that do not depend on today.
    QTest::newRow("显示所有") << leapMarch << 5 << QDate(1900, 1, 1) << QDate(2054, 12, 31);
}

void tst_ReportDate::choosingAPeriod()
{
    QFETCH(QDate, today);
    QFETCH(int, entry);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    Clock::setNow(QDateTime(today, QTime(8, 30)));
    QWidget window;
    auto* selector = new reportdate(&window);
    QSignalSpy pressed(selector, &reportdate::periodChanged);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // choose() also sets the index by code, so the single signal counted below shows that only the
    // key press announced a period.
    choose(*selector, entry);
    QCOMPARE(selector->period().first, first);
    QCOMPARE(selector->period().last, last);
    QCOMPARE(selector->dtp1->text(), first.toString(Qt::ISODate));
    QCOMPARE(pressed.count(), 1);
    const auto announced = pressed.at(0).at(0).value<ReportPeriod::Range>();
    QCOMPARE(announced.first, first);
    QCOMPARE(announced.last, last);

    // Choosing the same period again from the open list, after a hand edit, restores it and refreshes again.
    selector->dtp1->setDate(QDate(2000, 5, 5));
    // The index does not change here, so a selector listening only for index changes would miss
    // the choice. The popup opens with Alt+Down and takes Return on its current row.
    QTest::keyClick(selector->Combo1, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(selector->Combo1->view()->isVisible());
    QTest::keyClick(selector->Combo1->view(), Qt::Key_Return);
    QCOMPARE(selector->Combo1->currentIndex(), entry);
    QCOMPARE(selector->period().first, first);
    QCOMPARE(pressed.count(), 2);
}

void tst_ReportDate::codeAndHandEditsTriggerNothing()
{
    Clock::setNow(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
    QWidget window;
    auto* selector = new reportdate(&window);
    QSignalSpy pressed(selector, &reportdate::periodChanged);

    // Setting the index by code leaves the pickers at today, 10 June 2024, although the list now
    // shows the entry for all dates.
    selector->Combo1->setCurrentIndex(ReportPeriod::All);
    QCOMPARE(selector->period().first, QDate(2024, 6, 10));

    selector->dtp1->setFocus();
    // With the year section current, Down takes one year off: 2024-06-10 becomes 2023-06-10. The
    // list keeps its entry and no signal is sent.
    selector->dtp1->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(selector->dtp1, Qt::Key_Down);
    QCOMPARE(selector->period().first, QDate(2023, 6, 10));
    QCOMPARE(selector->Combo1->currentIndex(), int(ReportPeriod::All));
    QCOMPARE(pressed.count(), 0);
}

void tst_ReportDate::datechangeAnnouncesThePickersPeriod()
{
    // A hand-edited range is announced as it stands, whatever the list shows.
    reportdate selector;
    // No fixed clock is needed, as both pickers are overwritten. The spy is attached after these
    // edits, so its one signal can come only from datechange().
    selector.dtp1->setDate(QDate(2024, 1, 5));
    selector.dtp2->setDate(QDate(2024, 3, 1));
    QSignalSpy announced(&selector, &reportdate::periodChanged);
    selector.datechange();
    QCOMPARE(announced.count(), 1);
    const auto range = announced.at(0).at(0).value<ReportPeriod::Range>();
    QCOMPARE(range.first, QDate(2024, 1, 5));
    QCOMPARE(range.last, QDate(2024, 3, 1));
}

QTEST_MAIN(tst_ReportDate)
#include "tst_reportdate.moc"
