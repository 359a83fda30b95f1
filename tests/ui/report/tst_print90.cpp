/*
 * Drives the print dialog and its preview window from outside and checks what they show, print and
 * define. QtTest runs initTestCase first; it points the global app().folder at a temporary
 * directory that the PDF is also written to. The dialog test works through real windows and mouse
 * clicks, then reads the printed text back from the PDF. The definition test calls a static
 * function on a column list and opens no window.
 */
#include "core/data/AppState.h"
#include "support/PdfReader.h"
#include "ui/classlib/xpcommand.h"
#include "ui/classlib/xpgrid.h"
#include "ui/report/GridInfo.h"
#include "ui/report/PrinterSettings.h"
#include "ui/report/listener.h"
#include "ui/report/previewform.h"
#include "ui/report/print90.h"

#include <QComboBox>
#include <QFrame>
#include <QPageSize>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

// The library pieces of the second print dialog: the preview window's page box, the listener drawing into
// it, and the dialog's printer, paper and live first page.
class tst_print90 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageBoxFollowsThePaper();
    void dialogDrawsItsFirstPage();
    void previewDefinition();

private:
    QTemporaryDir m_dir;
};

void tst_print90::initTestCase()
{
    QVERIFY(m_dir.isValid());
    app().folder = m_dir.path();
}

void tst_print90::pageBoxFollowsThePaper()
{
    previewform form;
    form.resize(700, 900);
    form.show();
    form.setpaperwidth(2100);
    form.setpaperheight(2900);
    // The box is the paper at 0.3 pixels a unit, so 2100 x 2900 becomes 630 x 870. It is centred
    // in the 700 x 900 form: (700 - 630) / 2 = 35 and (900 - 870) / 2 = 15.
    QCOMPARE(form.Shape->geometry(), QRect(35, 15, 630, 870));
    QCOMPARE(form.cmd->pos(), QPoint(630 + 70, 870 + 45));
    form.resize(300, 300); // smaller than the box: 10 pixels from the edges
    QCOMPARE(form.Shape->geometry().topLeft(), QPoint(10, 10));

    auto* report = new listener(&form);
    QSignalSpy closed(report, &listener::closed);
    form.setreport(report);
    form.close();
    // Closing the form must signal the listener exactly once and leave the form without a report.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form.report());
}

void tst_print90::dialogDrawsItsFirstPage()
{
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    // This setting is static and outlives the dialog, so it is set before the dialog exists and
    // cleared at the end of the test.
    PrinterSettings::setOutputFile(pdf);
    print90 dialog;
    QVERIFY(dialog.start());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.Paper->count() > 0);
    QCOMPARE(dialog.Paper->currentText(), QPageSize(QPageSize::A4).name());
    QCOMPARE(dialog.PageOrientation->currentText(), QStringLiteral("纵向"));

    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    previewform* preview = dialog.ReportForm();
    QVERIFY(preview && preview->isVisible());
    QVERIFY(dialog.ShapeBack->geometry().contains(preview->geometry()));
    const QImage page = preview->grab().toImage();
    // Clipped to the grabbed image and shrunk by 2 pixels a side, so that the outline of the box
    // does not count as ink.
    const QRect box = (preview->Shape->geometry() & page.rect()).adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = box.top(); y < box.bottom(); y += 2)
        for (int x = box.left(); x < box.right(); x += 2)
            ink += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(ink > 20, "the first page is drawn into the page box");

    QTest::mouseClick(dialog.Command7, Qt::LeftButton);
    const QString text = PdfReader::text(pdf);
    QVERIFY2(text.contains(QStringLiteral("汇总报表")) && text.contains(QStringLiteral("数据列")) &&
                 text.contains(QStringLiteral("数据")),
             qPrintable(text));
    PrinterSettings::setOutputFile({});
}

void tst_print90::previewDefinition()
{
    GridInfo columns;
    columns.additem(QStringLiteral("a"), QStringLiteral("甲"), 200, {}, true);
    columns.additem(QStringLiteral("b"), QStringLiteral("乙"), 50, {}, false);
    const ReportDefinition d = print90::definition(columns);
    QCOMPARE(d.title, QStringLiteral("汇总报表"));
    QVERIFY(!d.band(BandKind::Summary));
    const ReportBand* detail = d.band(BandKind::Detail);
    QCOMPARE(int(detail->objects.size()), 2);
    QCOMPARE(detail->objects[0].left, 10000);
    QCOMPARE(detail->objects[0].width, 20000);
    // Column widths are scaled by 100 (200 gives 20000) with a gap of 300 between columns, so the
    // second one starts at 30300.
    QCOMPARE(detail->objects[1].left, 10000 + 20000 + 300);
    QCOMPARE(detail->objects[1].height, 1500);
    QCOMPARE(d.band(BandKind::PageFooter)->height, 7000);
}

QTEST_MAIN(tst_print90)
#include "tst_print90.moc"
