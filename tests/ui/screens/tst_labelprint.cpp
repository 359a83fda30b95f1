#include "GoodsFixture.h"

#include "support/PreviewPdf.h"
#include "support/SymbolReader.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/classlib/xpoptiongroup.h"
#include "ui/classlib/xpspinner.h"
#include "ui/report/LabelPrintDialog.h"
#include "ui/screens/goods/goods.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>

using namespace GoodsFixture;

// 打印标签 of the goods list: the label dialog over the goods as the list shows them or the selected ones,
// printed through the preview into a PDF file; the sheets are read back as text and by a bar code reader.
class tst_labelprint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheets_data();
    void sheets();
    void missingTemplate();

private:
    struct Printed
    {
        bool opened = false;
        QString sheet; // the dialog's words on the sheet
        QString pdf;
    };
    Printed print(int range, int copies, int firstPlace);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ShownDesktop> m_desktop;
    QTemporaryDir m_dir;
    goods* m_list = nullptr;
};

void tst_labelprint::init()
{
    Clock::setNow(QDateTime(QDate(2024, 3, 14), QTime(9, 30)));
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->open());
    const int stationery = addCategory("文具", "个", 100, 10);
    const int paper = addCategory("纸张", "包", 50, 5);
    QVERIFY(addGoods("订书机", stationery, "A10", "6901234500011") > 0);
    QVERIFY(addGoods("A4复印纸", paper, "C01", "6921734900012") > 0);
    QVERIFY(addGoods("回形针", stationery, "A11", "6901234500028") > 0);
    QVERIFY(addGoods("自制文件盒", stationery, "A12", "WJH-01") > 0); // not an EAN-13: printed as text
    m_desktop = std::make_unique<ShownDesktop>();
    m_list = xpform::open<goods>();
    QVERIFY(m_list && QTest::qWaitForWindowActive(m_list));
}

void tst_labelprint::cleanup()
{
    delete m_list;
    m_desktop.reset();
    m_folder.reset();
    Clock::setNow({});
}

tst_labelprint::Printed tst_labelprint::print(int range, int copies, int firstPlace)
{
    Printed printed;
    printed.pdf = m_dir.filePath(QStringLiteral("labels%1%2%3.pdf").arg(range).arg(copies).arg(firstPlace));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LabelPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        printed.opened = true;
        printed.sheet = dialog->Sheet->text();
        ListScreenSupport::screenshot(*dialog, QStringLiteral("labelprint"));
        dialog->Range->setValue(range);
        dialog->Copies->setValue(copies);
        dialog->FirstPlace->setValue(firstPlace);
        PreviewPdf::printThrough(dialog->Preview, printed.pdf);
        dialog->close();
    });
    QTest::keyClick(m_list, Qt::Key_L, Qt::AltModifier);
    return printed;
}

void tst_labelprint::sheets_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("firstPlace");
    QTest::addColumn<QStringList>("names"); // the labels in order across, then down
    QTest::newRow("every goods in the list's filter and order")
        << 1 << 1 << 1 << QStringList{"自制文件盒", "回形针", "订书机"};
    QTest::newRow("two of each, on a used sheet from its 5th place")
        << 1 << 2 << 5 << QStringList{"自制文件盒", "自制文件盒", "回形针", "回形针", "订书机", "订书机"};
    QTest::newRow("the selected goods") << 2 << 3 << 1 << QStringList{"回形针", "回形针", "回形针"};
}

void tst_labelprint::sheets()
{
    QFETCH(int, range);
    QFETCH(int, copies);
    QFETCH(int, firstPlace);
    QFETCH(QStringList, names);
    // The list filtered by the quick filter to the A1x goods and ordered by code descending; 回形针 selected.
    m_list->cFilter->setFocus();
    keyIn(m_list->cFilter, QStringLiteral("A1"));
    QTRY_COMPARE(m_list->Xpgrid1->view()->count(), 3);
    const int codeColumn = 4;
    m_list->Xpgrid1->headerclick(codeColumn);
    m_list->Xpgrid1->headerclick(codeColumn);
    m_list->Xpgrid1->setCurrentIndex(m_list->Xpgrid1->model()->index(1, 0));

    const Printed printed = print(range, copies, firstPlace);
    QVERIFY2(printed.opened, "no label dialog was opened");
    QCOMPARE(printed.sheet, QStringLiteral("每页 3 × 8 张，每张 70 × 37 毫米"));
    QCOMPARE(PdfReader::pages(printed.pdf), 1);
    if (copies == 2)
        QVERIFY(PreviewPdf::galleryPicture(printed.pdf, QStringLiteral("print-labels")));

    // Each name on its place: across, then down, from the first place asked for.
    const QList<PdfReader::Word> words = PdfReader::words(printed.pdf, 1);
    const double pointsPerMm = 72 / 25.4;
    QStringList placed(24);
    for (const PdfReader::Word& w : words)
        if (names.contains(w.text)) {
            const int column = int(w.box.left() / (70 * pointsPerMm));
            const int line = int(w.box.top() / (37 * pointsPerMm));
            QVERIFY(placed[line * 3 + column].isEmpty());
            placed[line * 3 + column] = w.text;
        }
    QCOMPARE(placed.mid(firstPlace - 1, names.size()), names);
    QCOMPARE(placed.join(QString()), names.join(QString()));

    // The symbols as a reader finds them (each distinct symbol once a page), equal to the stored codes; a code
    // no EAN-13 holds is printed as text.
    QStringList expected;
    for (const QString& name : names) {
        const int row = app().Goods->find(QStringLiteral("GoodsName"), name);
        const QString code = app().Goods->text(QStringLiteral("GoodsCode"), row);
        if (name != QStringLiteral("自制文件盒") && !expected.contains(QStringLiteral("EAN-13:") + code))
            expected << QStringLiteral("EAN-13:") + code;
    }
    QStringList found = SymbolReader::decode(printed.pdf, 1);
    found.removeDuplicates();
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(PdfReader::text(printed.pdf, 1).contains(QStringLiteral("WJH-01")), names.contains(QStringLiteral("自制文件盒")));
}

void tst_labelprint::missingTemplate()
{
    ScriptedPresenter messages;
    QVERIFY(QFile::remove(m_folder->file(QStringLiteral("report/Label.txt"))));
    QVERIFY(!print(1, 1, 1).opened);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.lastText().contains(QStringLiteral("Label.txt”不存在")), qPrintable(messages.lastText()));
}

QTEST_MAIN(tst_labelprint)
#include "tst_labelprint.moc"
