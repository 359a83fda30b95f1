/*
 * Opens the three document screens and the stock-taking sheet on a fresh office, presses their
 * print buttons and checks the text read back from the printed PDF. Before each row init starts
 * the office and then installs a scripted presenter, which gives prepared answers and records
 * messages; cleanup drops them in reverse. The data tables carry the screen as an int, openScreen
 * turns it into a window, and PreviewPdf::printThrough reports whether a preview opened and what
 * it held. Several tests expect no preview, and there the recorded messages are part of the
 * result.
 */
#include "DocumentFixture.h"

#include "core/proc/numtomoney.h"
#include "support/PreviewPdf.h"
#include "support/SymbolReader.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/tree.h"
#include "ui/screens/storagerecount/storagerecount.h"
#include "ui/screens/transin/transin.h"
#include "ui/screens/transother/transother.h"
#include "ui/screens/transout/transout.h"

#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace DocumentFixture;

namespace {

// Kept as int in the data tables and cast back with Screen(screen) in the tests.
enum Screen { In, Out, Other };

// Hands back the common base class, so that one test body serves the three screens.
transbase* openScreen(Screen screen)
{
    switch (screen) {
    case In:
        return open<transin>();
    case Out:
        return open<transout>();
    case Other:
        return open<transother>();
    }
    // Reached only for a value outside the enum. The callers check the pointer with QVERIFY before
    // using it.
    return nullptr;
}

// The printed file, kept for the gallery when VEMORA_SCREENSHOT_DIR is set.
QString printedFile(const QTemporaryDir& dir)
{
    // An unset variable and an empty one both give the empty path. Otherwise the file lies inside
    // dir and vanishes with it, so dir must outlive each use of the path.
    return qEnvironmentVariableIsEmpty("VEMORA_SCREENSHOT_DIR") ? QString()
                                                                : dir.filePath(QStringLiteral("printed.pdf"));
}

// A printed line holds these texts in this order, with blanks between them.
bool printedInOrder(const QString& text, const QStringList& cells)
{
    // Escaping matters for prices: the dot of "3.50" would otherwise match any character. {"A10",
    // "2"} becomes (^|\s)A10\s+2(\s|$).
    QStringList escaped;
    for (const QString& c : cells)
        escaped << QRegularExpression::escape(c);
    // The outer groups demand whole texts, so "2" is not found inside "12". MultilineOption lets ^
    // and $ match at each line break, and \s+ accepts a line break between two cells too.
    return QRegularExpression(QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) +
                                  QStringLiteral("(\\s|$)"),
                              QRegularExpression::MultilineOption)
        .match(text)
        .hasMatch();
}

} // namespace

class tst_documentprint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void documents_data();
    void documents();
    void namedValuesWithoutChoice_data();
    void namedValuesWithoutChoice();
    void emptyListPrintsNothing();
    void unreadableTemplate_data();
    void unreadableTemplate();
    void stockTakingSheetAsTheGridShowsIt();

private:
    // Gives the tests the folder with the report templates and the key of the stationery category.
    std::unique_ptr<Office> m_office;
    // Created once the office has started, so shown holds only messages that came after that.
    std::unique_ptr<ScriptedPresenter> m_presenter;
};

void tst_documentprint::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    // The "other change" row of documents picks 报损 in the choice box, so the kind has to exist
    // before the screen opens.
    QVERIFY(addKind("报损", "出库"));
    m_presenter = std::make_unique<ScriptedPresenter>();
}

void tst_documentprint::cleanup()
{
    m_presenter.reset();
    m_office.reset();
}

void tst_documentprint::documents_data()
{
    // Each row names the screen, the title on paper, the entry to pick in the choice box and
    // further header texts. The other change has no department, so its list is shorter.
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("printedHeader"); // the texts of the header beside number, date and remark
    QTest::newRow("stock-in") << int(In) << "入  库  单"
                              << "得力文具店"
                              << QStringList{"供货单位：", "得力文具店", "部门：", "供应商", "供货人："};
    QTest::newRow("stock-out") << int(Out) << "出  库  单"
                               << "办公室" << QStringList{"领用人：", "办公室", "部门：", "部门", "领用人："};
    QTest::newRow("other change") << int(Other) << "库 存 变 动 单"
                                  << "报损" << QStringList{"变动类型：", "报损", "仓库负责人："};
}

void tst_documentprint::documents()
{
    QFETCH(int, screen);
    QFETCH(QString, title);
    QFETCH(QString, choice);
    QFETCH(QStringList, printedHeader);
    transbase* w = openScreen(Screen(screen));
    QVERIFY(w);
    QVERIFY(choose(w->Choice, choice));
    type(w->TransMemo, QStringLiteral("三月办公用品"));
    // The amounts follow from these lines: 2 × 3.5 = 7.00, 10 × 22.5 = 225.00 and 3 × 1.2 = 3.60,
    // together 15 pieces and 235.60. The entry order 文具, 纸张, 笔类 differs from the sorted one, which
    // the order check further down depends on.
    addLine(w, QStringLiteral("A10"), QStringLiteral("2"), QStringLiteral("3.5"));
    addLine(w, QStringLiteral("C01"), QStringLiteral("10"), QStringLiteral("22.5"));
    addLine(w, QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("1.2"));
    QCOMPARE(w->lines()->count(), 3);
    // Read before printing, because both the bar code and the printed number are compared with it.
    const QString number = w->TransCode->text().trimmed();
    QVERIFY(!number.isEmpty());
    // Sorted on the screen by category (笔类 first), printed in the order of entry all the same.
    QHeaderView* header = w->Xpgrid1->horizontalHeader();
    // Clicks the middle of the first header section. The position is relative to the viewport, so
    // the event must go there and not to the header itself.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    // Without a sort in force the check of the printed order would prove nothing.
    QCOMPARE(w->Xpgrid1->sortColumn(), 0);

    // Must stay in scope until the symbol has been decoded, since the directory deletes its files
    // when destroyed.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    const PreviewPdf::Printed printed = PreviewPdf::printThrough(w->Printer, pdf);
    QVERIFY2(printed.opened, "no preview window was opened");
    QVERIFY(PreviewPdf::galleryPicture(pdf, QStringLiteral("print-") + w->objectName()));
    // The document's number as a symbol a reader finds.
    QCOMPARE(SymbolReader::decode(pdf, 1), QStringList{QStringLiteral("CODE-128:") + number});
    const QString& text = printed.text;
    // A successful print shows no message.
    QVERIFY(m_presenter->shown.isEmpty());
    // The title is spaced out on paper, so blanks are dropped on both sides: "入  库  单" is compared
    // as 入库单.
    QVERIFY2(
        QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).contains(QString(title).remove(u' ')),
        qPrintable(text));
    QVERIFY(printedInOrder(text, {QStringLiteral("单号："), number}));
    QVERIFY(printedInOrder(text, {QStringLiteral("日期："), QStringLiteral("2024-03-14")}));
    QVERIFY(printedInOrder(text, {QStringLiteral("备注："), QStringLiteral("三月办公用品")}));
    // Looked up one by one, so their order on the page is not checked here.
    for (const QString& p : printedHeader)
        QVERIFY2(text.contains(p), qPrintable(p));
    // Every line in the order of entry, with every field a clerk needs.
    QVERIFY2(printedInOrder(text, {"文具", "订书机", "个", "2", "3.50", "7.00", "A10", "6901001"}),
             qPrintable(text));
    QVERIFY(printedInOrder(text, {"纸张", "复印纸", "个", "10", "22.50", "225.00", "C01", "6903"}));
    QVERIFY(printedInOrder(text, {"笔类", "中性笔", "个", "3", "1.20", "3.60", "B01", "6902"}));
    // indexOf gives -1 for a text that is missing, which would pass as "earlier". The three line
    // checks above have already ruled that out.
    QVERIFY(text.indexOf(QStringLiteral("订书机")) < text.indexOf(QStringLiteral("复印纸")));
    QVERIFY(text.indexOf(QStringLiteral("复印纸")) < text.indexOf(QStringLiteral("中性笔")));
    // This article exists in the office but was not entered, so it must not reach the paper.
    QVERIFY(!text.contains(QStringLiteral("回形针")));
    // The totals, and the amount in capital numerals exactly as numtomoney writes it.
    QVERIFY(printedInOrder(text, {"合", "计", "15", "235.60"}));
    // Ties the literal to the conversion function first, so a failure in the next check points to
    // the printout and not to numtomoney.
    QCOMPARE(numtomoney(235.6), QStringLiteral("贰佰叁拾伍元陆角"));
    QVERIFY(printedInOrder(text, {"合计金额（大写）：", "贰佰叁拾伍元陆角"}));
    QVERIFY(text.contains(QStringLiteral("经办人：")) && text.contains(QStringLiteral("审核人：")));
    QVERIFY(text.contains(QStringLiteral("第 1 页，共 1 页")));
}

void tst_documentprint::namedValuesWithoutChoice_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("stock-in") << int(In) << QStringList{"单号", "日期", "供货单位", "供货单位部门", "备注"};
    QTest::newRow("stock-out") << int(Out) << QStringList{"单号", "日期", "领用人", "领用人部门", "备注"};
    QTest::newRow("other change") << int(Other) << QStringList{"单号", "日期", "变动类型", "备注"};
}

void tst_documentprint::namedValuesWithoutChoice()
{
    QFETCH(int, screen);
    QFETCH(QStringList, names);
    transbase* w = openScreen(Screen(screen));
    QVERIFY(w);
    // 0 stands for no choice made.
    w->setChoiceValue(0);
    // The blanks around both texts show that namedValues trims them.
    type(w->TransCode, QStringLiteral(" RK7 "));
    type(w->TransMemo, QStringLiteral("  急用  "));
    const auto values = w->namedValues();
    QStringList shown;
    for (const auto& [name, value] : values)
        shown << name;
    // Comes before the access by position: a wrong number of values ends the test here. Number and
    // date are first and the remark last; what lies between belongs to the choice, two values for
    // stock-in and stock-out, one for the other change.
    QCOMPARE(shown, names);
    QCOMPARE(values[0].second.toString(), QStringLiteral("RK7"));
    QCOMPARE(values[1].second.toDate(), Today);
    // No partner or kind chosen: empty texts, department included.
    for (qsizetype i = 2; i + 1 < values.size(); ++i)
        QCOMPARE(values[i].second, QVariant(QString()));
    QCOMPARE(values.last().second.toString(), QStringLiteral("急用"));
}

void tst_documentprint::emptyListPrintsNothing()
{
    transbase* w = openScreen(In);
    QVERIFY(w);
    // The button can be pressed, so a preview that stays away is due to the empty list.
    QVERIFY(w->Printer->isVisible() && w->Printer->isEnabled());
    QVERIFY(!PreviewPdf::printThrough(w->Printer).opened);
    // A line added and removed again leaves the list empty too.
    addLine(w, QStringLiteral("A10"), QStringLiteral("1"));
    // The answer must be ready before DeleteClick, which asks for confirmation.
    m_presenter->answer(Msg::Yes);
    w->DeleteClick();
    QCOMPARE(w->lines()->count(), 0);
    QVERIFY(!PreviewPdf::printThrough(w->Printer).opened);
    // The deletion question is the only message, so neither attempt to print said anything.
    QCOMPARE(m_presenter->texts(), QStringList{QStringLiteral("确定要删除此行吗？")});
}

void tst_documentprint::unreadableTemplate_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file is removed
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << "不存在";
    // Cut off in the middle of a key, so it does not parse as JSON.
    QTest::newRow("damaged") << QByteArray("{\"format\": \"vemora-report-template\", \"ver") << "已损坏";
    // Well-formed JSON, refused for its version alone; the message has to quote the 9.
    QTest::newRow("unknown version") << QByteArray("{\"format\": \"vemora-report-template\", \"version\": 9}")
                                     << "版本（9）";
}

void tst_documentprint::unreadableTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = m_office->folder->file(QStringLiteral("report/Trans1.txt"));
    // Done for each row. For "missing" it is the whole preparation, the others write a new file in
    // its place.
    QFile::remove(path);
    if (!content.isEmpty()) {
        // The block closes the file, and so flushes it, before the screen can read it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    transbase* w = openScreen(Out);
    QVERIFY(w);
    // An empty list opens no preview anyway, so a line is needed to get as far as the template.
    addLine(w, QStringLiteral("A10"), QStringLiteral("1"));
    QVERIFY(!PreviewPdf::printThrough(w->Printer).opened);
    // Checked before shown[0] is read, and proves that the failure is reported once.
    QCOMPARE(m_presenter->shown.size(), 1);
    QCOMPARE(m_presenter->shown[0].icon, Msg::Icon::Error);
    QVERIFY2(m_presenter->lastText().contains(QStringLiteral("报表文件“%1”").arg(path)),
             qPrintable(m_presenter->lastText()));
    QVERIFY2(m_presenter->lastText().contains(reason), qPrintable(m_presenter->lastText()));
    // The failed print leaves the document open.
    QVERIFY(w->isVisible());
}

void tst_documentprint::stockTakingSheetAsTheGridShowsIt()
{
    storagerecount* w = open<storagerecount>();
    QVERIFY(w);
    // 文具 holds 订书机 and 回形针 directly; 中性笔 lies in its sub-category, 复印纸 elsewhere.
    w->TreeClick(tree::keyOf(m_office->stationery));
    // Two goods, with 10 and 4 pieces, make the printed total of 14 further down.
    QCOMPARE(w->TotalGrid1->view()->count(), 2);
    QTemporaryDir dir;
    PreviewPdf::Printed printed = PreviewPdf::printThrough(w->Printer1, printedFile(dir));
    QVERIFY2(printed.opened, "no preview window was opened");
    QVERIFY(PreviewPdf::galleryPicture(printedFile(dir), QStringLiteral("print-storagerecount")));
    QString text = printed.text;
    QVERIFY2(QString(text)
                 .remove(QRegularExpression(QStringLiteral("\\s")))
                 .contains(QStringLiteral("库存盘点单")),
             qPrintable(text));
    QVERIFY2(printedInOrder(text, {"A10", "6901001", "订书机", "个", "10", "12号"}), qPrintable(text));
    QVERIFY(printedInOrder(text, {"A1", "6901", "回形针", "个", "4"}));
    QVERIFY(!text.contains(QStringLiteral("中性笔")) && !text.contains(QStringLiteral("复印纸")));
    QVERIFY(printedInOrder(text, {"合", "计", "14"}));
    QVERIFY(text.contains(QStringLiteral("实盘数量")) && text.contains(QStringLiteral("盘点人：")));

    // The grid's order: by item number from its header (A1 before A10), where the list came A10 first.
    QVERIFY(text.indexOf(QStringLiteral("订书机")) < text.indexOf(QStringLiteral("回形针")));
    QHeaderView* header = w->TotalGrid1->horizontalHeader();
    // Sorts by the first column. The text "A1" comes before "A10", which turns the two rows round.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    QCOMPARE(w->TotalGrid1->sortColumn(), 0);
    // The first text belongs to the earlier printout, so the sheet has to be printed again.
    text = PreviewPdf::printThrough(w->Printer1).text;
    QVERIFY(text.indexOf(QStringLiteral("回形针")) < text.indexOf(QStringLiteral("订书机")));
    QVERIFY(m_presenter->shown.isEmpty());
}

QTEST_MAIN(tst_documentprint)
#include "tst_documentprint.moc"
