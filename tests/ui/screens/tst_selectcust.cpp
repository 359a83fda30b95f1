/*
 * Drives the partner pick dialog with simulated mouse and key events and compares what it lists
 * and returns with expected values. Qt Test runs init() before each test function and each data
 * row, so every case starts from a fresh Office plus one supplier in a category of its own, and
 * cleanup() drops them. A case opens the dialog through open(), acts on its widgets, then reads
 * the lists back with names() and categories(). The outcome of a pick is result(): the partner's
 * id, or 0 when nothing was picked.
 */
#include "DocumentFixture.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xplist.h"
#include "ui/screens/selectcust/selectcust.h"

using namespace DocumentFixture;

namespace {

// Partner names in display order, taken from the grid's view rather than from app().Cust, so
// category and filter are already applied.
QStringList names(const selectcust& d)
{
    QStringList all;
    const RowView& shown = *d.Xpgrid1->view();
    for (int row = 0; row < shown.count(); ++row)
        all << shown.text(QStringLiteral("CustName"), row);
    return all;
}

QStringList categories(const selectcust& d)
{
    QStringList all;
    for (int i = 0; i < d.Xplist1->count(); ++i)
        all << d.Xplist1->item(i)->text();
    return all;
}

} // namespace

// The partner pick dialog: one direction only, its categories beside the list, the quick filter over the
// seven values of a partner, and what it hands back.
class tst_selectcust : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneDirection_data();
    void oneDirection();
    void categoryList();
    void quickFilter_data();
    void quickFilter();
    void picks();
    void screenshot();

private:
    // The caller owns the dialog. Null means that it did not start or its window never became
    // active, so check the pointer before use.
    std::unique_ptr<selectcust> open(int custType);

    std::unique_ptr<Office> m_office;
    // Ids given out by init(), new for each case. m_shops is the added supplier category, m_card
    // the partner filed under it.
    int m_shops = 0, m_card = 0;
};

void tst_selectcust::init()
{
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->start());
    m_shops = CustFixture::addCategory(QStringLiteral("耗材商"), AppState::_CustIn);
    // A supplier with every value the filter searches.
    ca& partners = *app().Cust;
    // The setters below fill the row appended here, and write() comes last so that it stores the
    // complete partner.
    partners.append();
    m_card = GetNextId(QStringLiteral("Cust"));
    partners.setInteger(QStringLiteral("CustId"), m_card);
    partners.setInteger(QStringLiteral("CustTypeId"), m_shops);
    partners.setText(QStringLiteral("CustName"), QStringLiteral("华信耗材"));
    partners.setText(QStringLiteral("CustPinYin"), QStringLiteral("HXHC"));
    partners.setText(QStringLiteral("CustPhone"), QStringLiteral("010-64567890"));
    partners.setText(QStringLiteral("CustMobile"), QStringLiteral("13912345678"));
    partners.setText(QStringLiteral("CustAddress"), QStringLiteral("建国路88号"));
    partners.setText(QStringLiteral("CustContName"), QStringLiteral("吴师傅"));
    // Stored so that the filter row for the remark has something to miss.
    partners.setText(QStringLiteral("CustMemo"), QStringLiteral("月结"));
    QVERIFY(partners.write());
}

void tst_selectcust::cleanup()
{
    m_office.reset();
}

std::unique_ptr<selectcust> tst_selectcust::open(int custType)
{
    // 0 stands for the constructor without an argument, which lets one data column cover both ways
    // of creating the dialog.
    auto d = custType ? std::make_unique<selectcust>(custType) : std::make_unique<selectcust>();
    if (!d->start())
        return nullptr;
    d->show();
    if (!QTest::qWaitForWindowActive(d.get()))
        return nullptr;
    return d;
}

void tst_selectcust::oneDirection_data()
{
    QTest::addColumn<int>("custType"); // 0: no argument
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("partners");
    // Order counts, as the lists are compared whole. 华信耗材 comes last because init() appends it
    // after the partners of the Office. The 办公室 here is a supplier with the same name as a
    // recipient.
    const QStringList suppliers{QStringLiteral("得力文具店"), QStringLiteral("晨光批发部"),
                                QStringLiteral("办公室"), QStringLiteral("华信耗材")};
    QTest::newRow("without an argument: suppliers")
        << 0 << QStringList{QStringLiteral("供应商"), QStringLiteral("耗材商")} << suppliers;
    QTest::newRow("suppliers") << int(AppState::_CustIn)
                               << QStringList{QStringLiteral("供应商"), QStringLiteral("耗材商")}
                               << suppliers;
    // 耗材商 must be missing here, since init() added it for the supplier direction.
    QTest::newRow("recipients") << int(AppState::_CustOut) << QStringList{QStringLiteral("部门")}
                                << QStringList{QStringLiteral("办公室")};
}

void tst_selectcust::oneDirection()
{
    QFETCH(int, custType);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, partners);
    auto d = open(custType);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("选择"));
    // The fetched variable hides the helper of the same name, so the call needs the leading
    // colons.
    QCOMPARE(::categories(*d), categories);
    QCOMPARE(names(*d), partners);
    // The 办公室 of the other direction never shows.
    const int office = custType == AppState::_CustOut ? m_office->recipient : m_office->namesake;
    // The name alone cannot tell the two 办公室 apart, so the id is compared. Its position in the
    // expected list serves as the grid row, which holds because the names were just found equal:
    // row 2 for suppliers, row 0 for recipients.
    QCOMPARE(d->Xpgrid1->view()->integer(QStringLiteral("CustId"), partners.indexOf(QStringLiteral("办公室"))),
             office);
    QCOMPARE(d->Xpgrid1->view()->find(QStringLiteral("CustId"),
                                 custType == AppState::_CustOut ? m_office->namesake : m_office->recipient),
             -1);
}

void tst_selectcust::categoryList()
{
    auto d = open(AppState::_CustIn);
    QVERIFY(d);
    // Item 1 is 耗材商, whose only partner is the one from init(). visualItemRect() gives viewport
    // coordinates, so the click goes to the viewport and not to the list itself.
    QTest::mouseClick(d->Xplist1->viewport(), Qt::LeftButton, {},
                      d->Xplist1->visualItemRect(d->Xplist1->item(1)).center());
    QCOMPARE(names(*d), QStringList{QStringLiteral("华信耗材")});
    QCOMPARE(d->Xpgrid1->view()->current(), 0);
    // From the keyboard: moving to another category shows it.
    QTest::keyClick(d->Xplist1, Qt::Key_Up);
    QCOMPARE(names(*d), (QStringList{QStringLiteral("得力文具店"), QStringLiteral("晨光批发部"),
                                     QStringLiteral("办公室")}));
    QCOMPARE(d->Xpgrid1->view()->current(), 0);
    // The quick filter replaces the category; emptied, it shows every partner again.
    keyClicks(d->cFilter, QStringLiteral("华"));
    // Were 供应商 still applied, 华 would find nobody, because 华信耗材 belongs to 耗材商.
    QCOMPARE(names(*d), QStringList{QStringLiteral("华信耗材")});
    QTest::keyClick(d->cFilter, Qt::Key_Backspace);
    // 4 rather than 3: the category 供应商 is not restored when the filter is emptied.
    QCOMPARE(names(*d).size(), 4);
}

void tst_selectcust::quickFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    const QStringList card{QStringLiteral("华信耗材")};
    QTest::newRow("name") << "耗材" << card;
    // Typed in small letters against the stored HXHC, so this row also covers letter case.
    QTest::newRow("pinyin initials") << "hxhc" << card;
    QTest::newRow("phone") << "6456" << card;
    QTest::newRow("mobile") << "1391234" << card;
    QTest::newRow("address") << "建国路" << card;
    QTest::newRow("contact") << "师傅" << card;
    // init() sets no initials for the contact, only the name 吴师傅, so the match has to come from
    // that name.
    QTest::newRow("contact's pinyin initials") << "wsf" << card;
    QTest::newRow("another contact's initials") << "zjl" << QStringList{QStringLiteral("得力文具店")};
    // init() stores 月结 in CustMemo, so an empty list means the field was left out of the search,
    // not that the text is absent.
    QTest::newRow("the remark is not searched") << "月结" << QStringList();
}

void tst_selectcust::quickFilter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    auto d = open(AppState::_CustIn);
    QVERIFY(d);
    keyClicks(d->cFilter, typed);
    QCOMPARE(names(*d), shown);
}

void tst_selectcust::picks()
{
    auto d = open(AppState::_CustIn);
    QVERIFY(d);
    // Nothing matches: 选择 keeps the dialog open.
    keyClicks(d->cFilter, QStringLiteral("nothing"));
    QTest::mouseClick(d->Select, Qt::LeftButton);
    QVERIFY(d->isVisible());
    QCOMPARE(d->result(), 0);
    // The new text has to replace the old one: "nothingwsf" would match nobody and Enter would
    // have no partner to pick.
    type(d->cFilter, QStringLiteral("wsf"));
    QTest::keyClick(d->cFilter, Qt::Key_Return);
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), m_card);

    // The new dialog is opened before the assignment destroys the old one, which is hidden by
    // then.
    d = open(AppState::_CustIn);
    QVERIFY(d);
    // Row 1 of the unfiltered supplier list is 晨光批发部, the partner that otherSupplier identifies
    // below.
    const QRect cell = d->Xpgrid1->visualRect(d->Xpgrid1->model()->index(1, 0));
    QTest::mouseClick(d->Xpgrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(d->Xpgrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), m_office->otherSupplier);

    d = open(AppState::_CustIn);
    QVERIFY(d);
    QTest::keyClick(d->cFilter, Qt::Key_C, Qt::AltModifier);
    // Polled, because a close started by an access key may finish only after further events are
    // handled.
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(d->result(), 0);
}

void tst_selectcust::screenshot()
{
    // Dropped first, since the assignment alone would build the second Office while the first
    // still exists.
    m_office.reset();
    m_office = std::make_unique<Office>();
    QVERIFY(m_office->startDemo());
    auto d = open(AppState::_CustOut);
    QVERIFY(d);
    QTest::mouseClick(d->Xplist1->viewport(), Qt::LeftButton, {},
                      d->Xplist1->visualItemRect(d->Xplist1->item(1)).center());
    QVERIFY(ListScreenSupport::screenshot(*d, QStringLiteral("selectcust")));
}

QTEST_MAIN(tst_selectcust)
#include "tst_selectcust.moc"
