/*
 * Checks how ReportPeriod turns a kind of period and a given day into the first and last day of a
 * report, both included. The day is passed in and not read from the clock, so the results do not
 * depend on when the test runs. bounds_data lists the days where calendar arithmetic tends to
 * slip, such as month ends, leap years and the turn of the year, and bounds runs once for each.
 */
#include "core/proc/ReportPeriod.h"

#include <QTest>

class tst_ReportPeriod : public QObject
{
    Q_OBJECT
private slots:
    void entries();
    void bounds_data();
    void bounds();
};

void tst_ReportPeriod::entries()
{
    // The lists are compared item by item, so the order of the entries is fixed as well as their
    // wording.
    QCOMPARE(ReportPeriod::names(),
             QStringList({"显示当天", "显示当月", "显示上月", "显示当年", "显示上年", "显示所有"}));
}

void tst_ReportPeriod::bounds_data()
{
    QTest::addColumn<QDate>("today");
    // The kind travels as an int and bounds() casts it back, so the enum need not be known to the
    // meta-type system.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    const QDate midYear(2023, 6, 15);
    QTest::newRow("today") << midYear << int(ReportPeriod::Today) << midYear << midYear;
    QTest::newRow("this month ends today, not at month end")
        << midYear << int(ReportPeriod::ThisMonth) << QDate(2023, 6, 1) << midYear;
    QTest::newRow("this month on its first day is one day")
        << QDate(2023, 6, 1) << int(ReportPeriod::ThisMonth) << QDate(2023, 6, 1) << QDate(2023, 6, 1);
    QTest::newRow("last month of a 31-day month")
        << QDate(2023, 6, 30) << int(ReportPeriod::LastMonth) << QDate(2023, 5, 1) << QDate(2023, 5, 31);
    // 31 May less one month has no matching day in April, so the last day must come from the
    // length of April itself.
    QTest::newRow("last month of a 30-day month, today on the 31st")
        << QDate(2023, 5, 31) << int(ReportPeriod::LastMonth) << QDate(2023, 4, 1) << QDate(2023, 4, 30);
    QTest::newRow("last month in January is December of the previous year")
        << QDate(2024, 1, 1) << int(ReportPeriod::LastMonth) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    QTest::newRow("last month in March of a leap year ends on 29 February")
        << QDate(2024, 3, 31) << int(ReportPeriod::LastMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("last month in March of a common year ends on 28 February")
        << QDate(2023, 3, 1) << int(ReportPeriod::LastMonth) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    // 2100 is divisible by 100 but not by 400, so its February has 28 days.
    QTest::newRow("last month in March of a century year that is not a leap year")
        << QDate(2100, 3, 10) << int(ReportPeriod::LastMonth) << QDate(2100, 2, 1) << QDate(2100, 2, 28);
    QTest::newRow("this month on 29 February")
        << QDate(2024, 2, 29) << int(ReportPeriod::ThisMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this year on its last day")
        << QDate(2023, 12, 31) << int(ReportPeriod::ThisYear) << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    // Unlike this month, which stops today, this year reaches 31 December. On 1 January the two
    // rules lie furthest apart.
    QTest::newRow("this year runs past today")
        << QDate(2024, 1, 1) << int(ReportPeriod::ThisYear) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("last year from its first day")
        << QDate(2024, 1, 1) << int(ReportPeriod::LastYear) << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    // The end is the last day of the year 30 years on: 2023 + 30 = 2053, so 31 December 2053 and
    // not 15 June.
    QTest::newRow("all runs to 30 years ahead")
        << midYear << int(ReportPeriod::All) << QDate(1900, 1, 1) << QDate(2053, 12, 31);
    // Already being on 31 December must not push the end into 2054.
    QTest::newRow("all on the last day of a year")
        << QDate(2023, 12, 31) << int(ReportPeriod::All) << QDate(1900, 1, 1) << QDate(2053, 12, 31);
}

void tst_ReportPeriod::bounds()
{
    QFETCH(QDate, today);
    QFETCH(int, kind);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const ReportPeriod::Range range = ReportPeriod::bounds(ReportPeriod::Kind(kind), today);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
}

QTEST_APPLESS_MAIN(tst_ReportPeriod)
#include "tst_reportperiod.moc"
