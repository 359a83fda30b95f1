#include "PrintSupport.h"
#include "ReportScreenFixture.h"
#include "support/RefusedWrite.h"

#include "core/data/StockPosting.h"
#include "core/datalib/ResultSet.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/maincmdbutton.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "ui/screens/translistreport/translistreport.h"

#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

using namespace ReportScreenFixture;
using J = MovementJournalQuery;

namespace {

const QString Question = QStringLiteral("删除此单，此单中包含的其他信息也都将被删除。\n\n你确定要删除此数据吗？");

// The document numbers the journal shows, in its order.
QStringList codes(const translistreport* w)
{
    QStringList c;
    const RowView* j = w->TotalGrid1->view();
    for (int row = 0; row < j->count(); ++row)
        c << j->textAt(j->rowIdAt(row), J::TransCode).toString();
    return c;
}

// Makes the first shown line of a document current, with the keyboard.
void goToDocument(translistreport* w, const QString& code)
{
    w->TotalGrid1->setFocus();
    press(w->TotalGrid1, Qt::Key_Home, Qt::ControlModifier);
    const int row = codes(w).indexOf(code);
    QVERIFY(row >= 0);
    for (int i = 0; i < row; ++i)
        press(w->TotalGrid1, Qt::Key_Down);
    QCOMPARE(w->TotalGrid1->view()->current(), row);
}

} // namespace

// The movement journal driven through its controls on the small office: today's lines at opening, the kinds
// and a preset, the category tree, the quick filter over the partners' initials, and the deletion of a
// document with its question, the reversal of its stock, the journal and the desktop following, and its
// refusals and failures leaving everything as it was.
class tst_TransListReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kindsTreeAndQuickFilter();
    void quickFilterOnLongJournal();
    void deletion();
    void deletionRefusedOrFailed();
    void partnerShownAt1280();
    void screenshot();

private:
    translistreport* openMonth();
    std::unique_ptr<Office> m_office;
};

void tst_TransListReport::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    app().AmountDec = 4;
    app().PriceDec = 4;
}

void tst_TransListReport::cleanup()
{
    m_office.reset();
}

translistreport* tst_TransListReport::openMonth()
{
    auto* w = openFromDesktop<translistreport>(QStringLiteral("◎ 库存变动流水帐"), QStringLiteral("库存变动流水帐"));
    if (w)
        choosePeriod(w->Reportdate1, ReportPeriod::ThisMonth);
    return w;
}

void tst_TransListReport::kindsTreeAndQuickFilter()
{
    auto* w = openFromDesktop<translistreport>(QStringLiteral("◎ 库存变动流水帐"), QStringLiteral("库存变动流水帐"));
    QVERIFY(w);
    QCOMPARE(codes(w), QStringList{QStringLiteral("RK20240331001")});
    QCOMPARE(w->TypeList->currentText(), QStringLiteral("全部"));
    const PrintSupport::Printed printed = PrintSupport::printThrough(w->Printer1);
    QCOMPARE(printed.title, QStringLiteral("库存变动流水帐"));
    QVERIFY2(printed.text.contains(QStringLiteral("RK20240331001")), qPrintable(printed.text));

    choosePeriod(w->Reportdate1, ReportPeriod::ThisMonth);
    QCOMPARE(codes(w).size(), 16);
    // 全部: the net change of the month.
    QCOMPARE(totalsRow(w->TotalGrid1), QStringLiteral("合计|||||14.3333||105.9000||||||"));

    // 其它 with the keyboard: initial stock, stock-taking and the change types, with "无" and "admin".
    w->TypeList->setFocus();
    press(w->TypeList, Qt::Key_End);
    QCOMPARE(w->TypeList->currentText(), QStringLiteral("其它"));
    QStringList rows = shownRows(w->TotalGrid1);
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows.contains(QStringLiteral("初始库存|2024-03-14|QC20240314001|复印纸|包|5.0000|19.0000|95.0000|C01|"
                                         "6903|FYZ|无|admin|系统-初始库存")));

    // A category: only its own goods; then the quick filter replaces it. A refresh shows all again.
    w->TypeList->setFocus();
    press(w->TypeList, Qt::Key_Home);
    QCOMPARE(codes(w).size(), 16);
    w->Tree1->refreshtree(QStringLiteral("redraw"));
    w->TreeClick(tree::keyOf(1));
    QCOMPARE(codes(w).size(), 7); // 订书机 only, not the pens of the sub-category
    w->cFilter->setFocus();
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("cgwj")); // 晨光文具's initials, no column of the journal
    QCOMPARE(codes(w), (QStringList{"RK20240301001", "RK20240301001", "RK20240331001"}));
    w->cFilter->clear();
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("gw")); // a part of them in the fuzzy mode
    QCOMPARE(codes(w).size(), 3);
    QCOMPARE(totalsRow(w->TotalGrid1), QStringLiteral("合计|||||9.0000||74.9000||||||"));
    press(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QCOMPARE(codes(w).size(), 16);
}

// A journal long enough to be filtered on several threads, with a partner name per document: the
// partners' initials, translated on those threads, find every copy of the partner's lines.
void tst_TransListReport::quickFilterOnLongJournal()
{
    translistreport* w = openMonth();
    QVERIFY(w);
    w->cFilter->setFocus();
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("cgwj"));
    const int partnerLines = codes(w).size();
    QVERIFY(partnerLines > 0);
    w->cFilter->clear();

    // 晨光文具 (partner 3) again and again under names of its own, each with copies of its documents.
    constexpr int Copies = 22000;
    const QString copies = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                               .arg(Copies);
    const QStringList statements{
        QStringLiteral("INSERT INTO Cust (CustId, CustTypeId, CustName, CustAddress, CustBank, CustBankCode, "
                       "CustContName, CustEmail, CustFax, CustMemo, CustMobile, CustPhone, CustPinYin, "
                       "CustPostCode, CustTaxCode, CustWeb) ") +
            copies +
            QStringLiteral("SELECT CustId + i * 100, CustTypeId, CustName || i, CustAddress, CustBank, "
                           "CustBankCode, CustContName, CustEmail, CustFax, CustMemo, CustMobile, CustPhone, "
                           "CustPinYin, CustPostCode, CustTaxCode, CustWeb FROM Cust, n WHERE CustId = 3"),
        QStringLiteral("INSERT INTO List (ListId, TransId, GoodsId, ListCount, ListPrice, ListTotal) ") + copies +
            QStringLiteral("SELECT ListId + i * 10000, TransId + i * 1000, GoodsId, ListCount, ListPrice, "
                           "ListTotal FROM List, n WHERE TransId IN (SELECT TransId FROM Trans WHERE CustId = 3)"),
        QStringLiteral("INSERT INTO Trans (TransId, CustId, TransDate, TransMemo, TransTypeId, TransCode, UserId) ") +
            copies +
            QStringLiteral("SELECT TransId + i * 1000, CustId + i * 100, TransDate, TransMemo, TransTypeId, "
                           "TransCode, UserId FROM Trans, n WHERE CustId = 3"),
    };
    QSqlQuery q(app().ODBCConn->db());
    for (const QString& sql : statements)
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    w->Ref->click();
    QVERIFY(w->TotalGrid1->view()->count() > 65536);
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("cgwj"));
    QCOMPARE(codes(w).size(), partnerLines * (Copies + 1));
}

void tst_TransListReport::deletion()
{
    translistreport* w = openMonth();
    QVERIFY(w);
    const QString before = shownDesktop()->StorageTips()->text();
    const int stapler = 1, paper = 2;
    const Currency stapler0 = GoodsFixture::storedFigure(QStringLiteral("GoodsStorage"), stapler);
    const Currency paper0 = GoodsFixture::storedFigure(QStringLiteral("GoodsStorage"), paper);
    const Currency cost0 = GoodsFixture::storedFigure(QStringLiteral("GoodsCost"), stapler);

    // The quick filter shows one of the two lines of RK20240301001; the deletion takes the document whole.
    w->cFilter->setFocus();
    GoodsFixture::keyIn(w->cFilter, QStringLiteral("FYZ"));
    goToDocument(w, QStringLiteral("RK20240301001"));
    m_office->presenter->answer(Msg::No);
    press(w->TotalGrid1, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(m_office->presenter->lastText(), Question);
    QCOMPARE(m_office->presenter->shown.last().title, QStringLiteral("提示"));
    QCOMPARE(m_office->presenter->shown.last().icon, Msg::Icon::Question);
    QCOMPARE(GoodsFixture::storedCount(QStringLiteral("Trans")), ReportFixture::documents.size());

    m_office->presenter->answer(Msg::Yes);
    press(w->TotalGrid1, Qt::Key_D, Qt::AltModifier);
    QCOMPARE(GoodsFixture::storedFigure(QStringLiteral("GoodsStorage"), stapler), stapler0 - ReportFixture::money("5"));
    QCOMPARE(GoodsFixture::storedFigure(QStringLiteral("GoodsStorage"), paper), paper0 - ReportFixture::money("3"));
    QCOMPARE(GoodsFixture::storedFigure(QStringLiteral("GoodsCost"), stapler), cost0);
    QVERIFY(GoodsFixture::stockEqualsLines());
    QCOMPARE(GoodsFixture::stored(QStringLiteral("SELECT count(*) FROM List WHERE TransId = 2")).toInt(), 0);
    w->cFilter->clear();
    QCOMPARE(codes(w).size(), 14);
    QVERIFY(!codes(w).contains(QStringLiteral("RK20240301001")));
    QCOMPARE(totalsRow(w->TotalGrid1), QStringLiteral("合计|||||6.3333||33.4000||||||"));
    // The desktop's figures were recomputed: the stock on hand went down by 8.
    QVERIFY(shownDesktop()->StorageTips()->text() != before);

    // A stock-taking: its recorded difference comes off the current stock.
    goToDocument(w, QStringLiteral("PD20240314001"));
    m_office->presenter->answer(Msg::Yes);
    w->Delete1->click();
    QCOMPARE(GoodsFixture::storedFigure(QStringLiteral("GoodsStorage"), stapler),
             stapler0 - ReportFixture::money("6"));
    QVERIFY(GoodsFixture::stockEqualsLines());
}

void tst_TransListReport::deletionRefusedOrFailed()
{
    translistreport* w = openMonth();
    QVERIFY(w);
    auto everything = [] {
        return ListScreenSupport::stored(QStringLiteral(
                   "SELECT GoodsId || '=' || GoodsStorage FROM Goods "
                   "UNION ALL SELECT 't' || TransId FROM Trans UNION ALL SELECT 'l' || ListId FROM List ORDER BY 1"))
            .join(QLatin1Char(';'));
    };
    const QString stored = everything();
    const QStringList shown = shownRows(w->TotalGrid1);

    // The last write fails: rolled back, the data error shown, stock, documents and journal as they were.
    QVERIFY(RefusedWrite::add(app().ODBCConn->db(), QStringLiteral("injected"), QStringLiteral("BEFORE DELETE ON List")));
    goToDocument(w, QStringLiteral("CK20240310001"));
    m_office->presenter->answer(Msg::Yes);
    w->Delete1->click();
    QVERIFY(m_office->presenter->lastText().startsWith(QStringLiteral("读取数据发生错误！错误信息为：")));
    QCOMPARE(everything(), stored);
    QCOMPARE(shownRows(w->TotalGrid1), shown);
    QVERIFY(GoodsFixture::stockEqualsLines());
    QVERIFY(RefusedWrite::remove(app().ODBCConn->db(), QStringLiteral("injected")));

    // Deleted meanwhile by another instance: nothing to reverse, the note, nothing else changes.
    auto other = GoodsFixture::secondInstance();
    QCOMPARE(StockPosting(*other).deleteDocument(6), StockPosting::Outcome::Saved);
    const QString afterOther = everything();
    m_office->presenter->answer(Msg::Yes);
    w->Delete1->click();
    QCOMPARE(m_office->presenter->lastText(), QStringLiteral("数据可能已被删除！"));
    QCOMPARE(m_office->presenter->shown.last().title, QStringLiteral("错误"));
    QCOMPARE(everything(), afterOther);

    // An empty journal: 删除 does nothing.
    w->Reportdate1->dtp1->setDate(QDate(2024, 4, 1));
    w->Ref->click();
    QVERIFY(w->TotalGrid1->view()->isEmpty());
    const int messages = m_office->presenter->shown.size();
    w->Delete1->click();
    QCOMPARE(m_office->presenter->shown.size(), messages);
}

// On a 1280×800 screen the window takes most of it, and the partner, the twelfth column, is in view without
// scrolling.
void tst_TransListReport::partnerShownAt1280()
{
    translistreport* w = openMonth();
    QVERIFY(w);
    w->resize(1280 * 98 / 100, 800 * 90 / 100);
    QApplication::processEvents();
    xpgrid* grid = w->TotalGrid1;
    int partner = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnCaption(c) == QStringLiteral("名称"))
            partner = c;
    QVERIFY(partner >= 0);
    QVERIFY2(grid->columnViewportPosition(partner) + grid->columnWidth(partner) <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 > %3")
                            .arg(grid->columnViewportPosition(partner))
                            .arg(grid->columnWidth(partner))
                            .arg(grid->viewport()->width())));
}

void tst_TransListReport::screenshot()
{
    if (qEnvironmentVariableIsEmpty("VEMORA_SCREENSHOT_DIR"))
        QSKIP("VEMORA_SCREENSHOT_DIR is not set");
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start(TestFolder::Content::Demo));
    translistreport* w = openMonth();
    QVERIFY(w);
    QVERIFY(!w->TotalGrid1->view()->isEmpty());
    QVERIFY(ListScreenSupport::screenshot(*w, QStringLiteral("translistreport")));
}

QTEST_MAIN(tst_TransListReport)
#include "tst_translistreport.moc"
