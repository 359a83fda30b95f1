/*
 * Each test builds an xpgrid over a MemoryCursor inside a shown window, acts on it and compares
 * what it displays with literal expectations. Qt Test runs init and cleanup around every data row,
 * so each starts with fresh rows, a fresh window, reset display settings and no remembered
 * columns. makeGrid joins the cursor to the grid. The tests then click headers, set the text of a
 * line edit or call the cursor and the view, and read the result back through names and totals.
 * Rows and decimal settings go in before makeGrid, and the window is destroyed before the cursor
 * it reads.
 */
#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/xpgrid.h"
#include "core/datalib/ca.h"
#include "core/data/AppState.h"

#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The data grid through real widgets: totals row, header sort, masks, remembered columns and the quick
// filter, over a small cursor of office supplies.
class tst_xpgrid : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before everything else, and init and cleanup around each test
    // function and each of its data rows. A slot ending in _data supplies the rows for the test of
    // the same name.
    void initTestCase();
    void init();
    void cleanup();
    void totalsCaption_data();
    void totalsCaption();
    void totalsKeepTextWhenASumFails();
    void totalsRowCoversLastBand();
    void sortCycle();
    void sortDiscardsAdapterChanges_data();
    void sortDiscardsAdapterChanges();
    void masksFromSettings();
    void settingsRestored();
    void quickFilter_data();
    void quickFilter();
    void quickFilterReplacesOtherFilter();
    void mouse();

private:
    // Quantity, price, name and amount columns on the window's panel, initialised and shown.
    xpgrid* makeGrid(const QStringList& tags = {}, bool autototal = true);
    static QStringList names(const xpgrid* grid); // the names as the grid shows them
    QStringList totals(xpgrid* grid) const;
    void clickHeader(xpgrid* grid, int col);

    // Lives as long as the test object, so the header bitmaps are copied only once.
    QTemporaryDir m_folder;
    // Owns the panel and, through it, each grid that a test does not delete itself.
    std::unique_ptr<QWidget> m_window;
    QWidget* m_panel = nullptr;
    // Grids and filter lambdas use this cursor through plain pointers, so it has to outlive the
    // window. Members are destroyed in reverse order of declaration, which would take the cursor
    // first; cleanup therefore resets both explicitly.
    std::unique_ptr<MemoryCursor> m_cursor;
};

namespace {

// The order here is the order of the values in goodsRows. Tests also rely on it by position: at(2)
// is the quantity and at(3) the price.
FieldList goodsFields()
{
    return {{"Name", FieldType::Text, 50},
            {"Code", FieldType::Text, 20},
            {"Qty", FieldType::Currency, 0},
            {"Price", FieldType::Currency, 0},
            {"Amount", FieldType::Currency, 0}};
}

// Turns whole units into the ticks a Currency field holds. The scale is 10000, so units(5) is
// 50000 ticks, and 25000 ticks show as 2.50.
qint64 units(qint64 n)
{
    return n * Currency::Scale;
}

// Prices are written directly in ticks because they have fractions: 15000 is 1.50. The sums used
// below are 26 for quantity, 10.50 for price and 2100 for amount. Two rows share the quantity 5 to
// test ties in sorting, and the names mix Chinese, plain Latin, full-width Latin, a percent sign
// and a point for the sort and filter tests.
QVector<MemoryCursor::Values> goodsRows()
{
    return {{QStringLiteral("中文"), QStringLiteral("B2"), units(5), qint64(15000), units(100)},
            {QStringLiteral("办公用品A"), QStringLiteral("a1"), units(10), qint64(25000), units(200)},
            {QStringLiteral("Abc%def"), QStringLiteral("C3"), units(5), qint64(5000), units(300)},
            {QStringLiteral("a.b"), QStringLiteral("D4"), units(1), qint64(10000), units(400)},
            {QStringLiteral("啊"), QStringLiteral("E5"), units(2), qint64(20000), units(500)},
            {QStringLiteral("ａｂｃ"), QStringLiteral("F6"), units(3), qint64(30000), units(600)}};
}

} // namespace

void tst_xpgrid::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("images")));
    // VEMORA_SOURCE_DIR has to be a string literal, since it is joined to the next literal at
    // compile time.
    const QString source = QStringLiteral(VEMORA_SOURCE_DIR "/images/");
    // QFile::copy refuses to overwrite and returns false on failure, so a missing bitmap stops the
    // run here rather than as an empty icon in sortCycle.
    for (const char* name : {"HeaderUp.BMP", "HeaderDown.BMP"})
        QVERIFY(QFile::copy(source + QLatin1String(name),
                            m_folder.filePath(QStringLiteral("images/") + QLatin1String(name))));
    app().folder = m_folder.path();
}

void tst_xpgrid::init()
{
    // A grid writes its column widths when it is destroyed, so without this the widths of one test
    // would be restored in the next.
    QFile::remove(xpgrid::settingsFile());
    // Quantities get no decimals and prices two. masksFromSettings changes PriceDec and
    // quickFilter changes Exact, so both have to be set again for every row.
    app().AmountDec = 0;
    app().PriceDec = 2;
    app().Exact = QStringLiteral("模糊匹配");
    m_cursor = std::make_unique<MemoryCursor>(goodsFields());
    m_cursor->load(goodsRows());
    m_window = std::make_unique<QWidget>();
    // This name, the screenFile property and the panel's name all go into the grid's identity.
    // Changing any of them changes the section number expected in settingsRestored.
    m_window->setObjectName(QStringLiteral("goodsform"));
    m_window->setProperty("screenFile", QStringLiteral("goods"));
    // A grid without a caption of its own is expected to report this title, see masksFromSettings.
    m_window->setWindowTitle(QStringLiteral("货品资料"));
    m_window->resize(500, 300);
    m_panel = new QWidget(m_window.get());
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setGeometry(0, 0, 500, 300);
}

// The grids go with the window while their record source still exists; the cursor follows.
void tst_xpgrid::cleanup()
{
    m_window.reset();
    m_cursor.reset();
}

// The grid belongs to the panel, so callers may delete it early or leave it to cleanup. Every call
// uses the same object name and therefore the same stored settings, which is how settingsRestored
// gets a second grid to pick up the widths of the first.
xpgrid* tst_xpgrid::makeGrid(const QStringList& tags, bool autototal)
{
    auto* grid = new xpgrid(m_panel);
    grid->setObjectName(QStringLiteral("Xpgrid1"));
    grid->setGeometry(10, 10, 480, 250);
    // QStringList::value gives an empty string past the end, so the default empty list leaves all
    // four columns untagged. The last argument is a mask or the name of a setting, and the mixed
    // case of "amount", "PRICE" and "price" checks that case is ignored.
    grid->addColumn(QStringLiteral("数量"), QStringLiteral("goods.Qty"), 80, tags.value(0),
                    QStringLiteral("amount"));
    grid->addColumn(QStringLiteral("单价"), QStringLiteral("goods.Price"), 80, tags.value(1),
                    QStringLiteral("PRICE"));
    grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("goods.Name"), 120, tags.value(2));
    grid->addColumn(QStringLiteral("金额"), QStringLiteral("goods.Amount"), 80, tags.value(3),
                    QStringLiteral("price"));
    grid->setautototal(autototal);
    grid->setRecordSource(m_cursor.get());
    grid->Init();
    m_window->show();
    // QVERIFY cannot be used here because it returns without a value, so an unexposed window only
    // leaves a warning beside whatever check fails later.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("window not exposed");
    return grid;
}

// Reads the grid's view and not the cursor, so the list reflects both sorting and filtering.
QStringList tst_xpgrid::names(const xpgrid* grid)
{
    QStringList list;
    const RowView& rows = *grid->view();
    for (int row = 0; row < rows.count(); ++row)
        list.append(rows.text(QStringLiteral("Name"), row));
    return list;
}

QStringList tst_xpgrid::totals(xpgrid* grid) const
{
    QStringList list;
    for (int c = 0; c < grid->columnCount(); ++c)
        list.append(grid->totalText(c));
    return list;
}

// Clicks the middle of the section, away from the edges where a press would start resizing a
// column. The position is relative to the header's viewport and takes horizontal scrolling into
// account, but the section itself must be in sight.
void tst_xpgrid::clickHeader(xpgrid* grid, int col)
{
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2));
}

// The caption goes into the first visible column at least 3 pixels wide, provided that column is
// not itself totalled. A column is totalled when its tag contains a T in either case, so "t" and
// "xT" count and "S" does not. In the third row column 0 is 2 pixels wide, so the caption moves on
// to column 1.
void tst_xpgrid::totalsCaption_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("second column totalled") << QStringList{"", "T", "", ""} << QList<int>{80, 80, 120, 80}
                                            << -1 << QStringList{"合计", "10.50", "", ""};
    QTest::newRow("first column totalled: no caption")
        << QStringList{"T", "", "", ""} << QList<int>{80, 80, 120, 80} << -1 << QStringList{"26", "", "", ""};
    QTest::newRow("narrower than 3 px: next column")
        << QStringList{"", "", "S", "t"} << QList<int>{2, 80, 120, 80} << -1
        << QStringList{"", "合计", "", "2100.00"};
    QTest::newRow("3 px is wide enough") << QStringList{"", "", "", "xT"} << QList<int>{3, 80, 120, 80} << -1
                                         << QStringList{"合计", "", "", "2100.00"};
    // A hidden column is still summed: its text is 26 although nobody sees it, and the caption
    // starts at the next column.
    QTest::newRow("hidden totalled column") << QStringList{"T", "", "", "T"} << QList<int>{80, 80, 120, 80}
                                            << 0 << QStringList{"26", "合计", "", "2100.00"};
}

void tst_xpgrid::totalsCaption()
{
    QFETCH(QStringList, tags);
    QFETCH(QList<int>, widths);
    QFETCH(int, hidden);
    QFETCH(QStringList, expected);
    xpgrid* grid = makeGrid(tags);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    // A value of -1 names no column, so nothing is hidden in those rows and the comparison with c
    // below never matches.
    grid->setColumnHidden(hidden, true);
    grid->redrawtotalgrid();
    // Comes after widths and hiding are set, because the place of the caption depends on both.
    grid->recount();
    QCOMPARE(totals(grid), expected);
    auto* inner = grid->TotalGrid()->findChild<QTableView*>(QStringLiteral("Grid"));
    QVERIFY(inner);
    for (int c = 0; c < widths.size(); ++c) {
        QCOMPARE(inner->isColumnHidden(c), c == hidden);
        // Qt reports a width of 0 for a hidden column, so only the visible ones can be compared.
        if (c != hidden)
            QCOMPARE(inner->columnWidth(c), widths[c]);
    }
}

// Follows the totals through a filter, a removed row and two sums that cannot be made. After a
// failure the row must keep its last good text rather than show a partial result.
void tst_xpgrid::totalsKeepTextWhenASumFails()
{
    xpgrid* grid = makeGrid({"", "T", "", ""});
    grid->recount();
    QCOMPARE(totals(grid), (QStringList{"合计", "10.50", "", ""}));
    // Totals follow the rows shown, by themselves.
    grid->view()->setFilter([this](int id) { return m_cursor->rowValues(id).at(3).toLongLong() > 15000; });
    // Prices above 1.50 are 2.50, 2.00 and 3.00, which makes 7.50. Removing the first shown row
    // takes away 2.50 and leaves 5.00, with no call to recount in either case.
    QCOMPARE(totals(grid), (QStringList{"合计", "7.50", "", ""}));
    m_cursor->remove(m_cursor->rowOf(grid->view()->rowIdAt(0)));
    QCOMPARE(totals(grid), (QStringList{"合计", "5.00", "", ""}));
    // A text column cannot be summed: the row keeps what it showed.
    grid->setColumnTag(2, QStringLiteral("T"));
    grid->recount();
    QCOMPARE(totals(grid), (QStringList{"合计", "5.00", "", ""}));
    // Neither can a sum past the range of amounts.
    grid->setColumnTag(2, QString());
    // Each value is 9e18 ticks, just inside the signed 64-bit limit of about 9.22e18, so it can be
    // stored. Two of them make 1.8e19, which cannot.
    for (int row : {0, 1})
        m_cursor->setValueAt(grid->view()->rowIdAt(row), m_cursor->fieldIndex(u"Qty"), units(900000000000000));
    grid->setColumnTag(0, QStringLiteral("T"));
    grid->recount();
    // Column 0 is now tagged, yet it still shows the caption, since the failed sum replaced
    // nothing.
    QCOMPARE(totals(grid), (QStringList{"合计", "5.00", "", ""}));
    // No totalled column: nothing changes.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnTag(c, QString());
    grid->recount();
    QCOMPARE(totals(grid), (QStringList{"合计", "5.00", "", ""}));

    // Without autototal there is no totals widget, recount has to cope with that, and the model
    // has exactly one row per record.
    xpgrid* plain = makeGrid({"T", "T", "", ""}, false);
    plain->recount();
    QVERIFY(!plain->TotalGrid());
    QCOMPARE(plain->model()->rowCount(), m_cursor->count());
}

// Checks where the totals row sits when both scroll bars show, and that it keeps up with column
// widths, scrolling and resizing. The quantities 0 to 39 add up to 780.
void tst_xpgrid::totalsRowCoversLastBand()
{
    QVector<MemoryCursor::Values> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({QStringLiteral("货品%1").arg(i), QString(), units(i), qint64(0), qint64(0)});
    m_cursor->load(rows);
    xpgrid* grid = makeGrid({"T", "", "", ""});
    grid->setColumnWidth(2, 400); // wider than the grid: a horizontal scroll bar too
    grid->recount();
    QCOMPARE(grid->totalText(0), QStringLiteral("780"));
    // Scroll bars may appear only after a pending layout, so these two checks wait. The geometry
    // read below depends on both being there.
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());

    QWidget* total = grid->TotalGrid();
    const QRect vp = grid->viewport()->geometry();
    // Below the rows, not over the last of them: no row shows, wholly or in part, beneath it; the scroll bar
    // comes under it.
    const QRect vbar(grid->verticalScrollBar()->mapTo(grid, QPoint()), grid->verticalScrollBar()->size());
    // Qt places the scroll bars inside container widgets, so their own geometry is not in grid
    // coordinates and has to be mapped.
    const QRect hbar(grid->horizontalScrollBar()->mapTo(grid, QPoint()), grid->horizontalScrollBar()->size());
    // QRect::bottom is the last pixel inside the rectangle, hence the + 1 for the first one below
    // the viewport. The row is 20 pixels high.
    QCOMPARE(total->geometry(), QRect(vp.left(), vp.bottom() + 1, vp.width(), 20));
    QCOMPARE(hbar.top(), total->geometry().bottom() + 1);
    QCOMPARE(grid->model()->rowCount(), 40);
    QCOMPARE(total->parentWidget(), grid);
    QVERIFY(!total->geometry().intersects(vbar));
    QVERIFY(!total->geometry().intersects(hbar));
    QCOMPARE(total->focusPolicy(), Qt::NoFocus);

    // Columns follow widths and horizontal scrolling.
    auto* inner = total->findChild<QTableView*>(QStringLiteral("Grid"));
    grid->setColumnWidth(1, 130);
    QCOMPARE(inner->columnWidth(1), 130);
    grid->horizontalScrollBar()->setValue(70);
    QCOMPARE(inner->horizontalScrollBar()->value(), 70);
    // Equal scroll values would not be enough if the two tables scrolled in different steps; equal
    // positions show that the columns really line up.
    QCOMPARE(inner->columnViewportPosition(2), grid->columnViewportPosition(2));

    // Scrolled to the end, the last record sits above the totals row.
    grid->scrollToBottom();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    const QRect last = grid->visualRect(grid->model()->index(39, 0));
    QVERIFY(last.isValid());
    // visualRect counts from the viewport's top and the totals row's geometry from the grid's top,
    // so vp.top() is subtracted to compare them.
    QVERIFY2(last.bottom() < total->geometry().top() - vp.top(), qPrintable(QString::number(last.bottom())));

    // A resized grid moves the row with its bottom edge.
    grid->resize(300, 180);
    QApplication::processEvents();
    const QRect vp2 = grid->viewport()->geometry();
    QCOMPARE(total->geometry(), QRect(vp2.left(), vp2.bottom() + 1, vp2.width(), 20));
}

// Clicks on one header go from ascending to descending to natural order. Only the view is
// rearranged; the cursor keeps its own row order throughout.
void tst_xpgrid::sortCycle()
{
    xpgrid* grid = makeGrid();
    const QStringList natural = names(grid);
    const QString up = QStringLiteral("images/HeaderUp.BMP");
    const QString down = QStringLiteral("images/HeaderDown.BMP");
    auto icon = [grid](int col) {
        return grid->model()->headerData(col, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    };

    // Text by its GBK bytes (啊 B0A1 before 办 B0EC before 中 D6D0; full-width letters A3xx before them).
    m_cursor->setCurrent(3);
    clickHeader(grid, 2);
    QCOMPARE(names(grid), (QStringList{"Abc%def", "a.b", "ａｂｃ", "啊", "办公用品A", "中文"}));
    QCOMPARE(grid->headerPicture(2), up);
    QVERIFY(!icon(2).pixmap(16, 16).isNull());
    // The cursor stood on row 3 before the click, so 0 shows that sorting moves to the first row
    // displayed.
    QCOMPARE(grid->view()->current(), 0);
    QCOMPARE(m_cursor->currentRowId(), grid->view()->currentRowId()); // the cursor's current row follows
    QCOMPARE(m_cursor->text(QStringLiteral("Name"), 0), natural.at(0));  // and its order stays
    QCOMPARE(grid->sortColumn(), 2);
    QCOMPARE(grid->sortOrder(), Qt::AscendingOrder);
    clickHeader(grid, 2);
    QCOMPARE(names(grid), (QStringList{"中文", "办公用品A", "啊", "ａｂｃ", "a.b", "Abc%def"}));
    QCOMPARE(grid->headerPicture(2), down);
    QCOMPARE(grid->sortOrder(), Qt::DescendingOrder);
    clickHeader(grid, 2);
    QCOMPARE(names(grid), natural);
    QCOMPARE(grid->headerPicture(2), QString());
    QVERIFY(icon(2).isNull());
    QCOMPARE(grid->sortColumn(), -1);

    // Numbers by value; equal keys keep their natural order, descending is its exact reverse.
    clickHeader(grid, 2);
    // Sorting by another column starts again at ascending and takes the mark off the previous one.
    clickHeader(grid, 0);
    QCOMPARE(grid->headerPicture(2), QString());
    QCOMPARE(grid->headerPicture(0), up);
    // Compared as text, the quantity 10 would come right after 1; by value it is last. The two
    // rows with 5 stay in cursor order, 中文 before Abc%def.
    QCOMPARE(names(grid), (QStringList{"a.b", "啊", "ａｂｃ", "中文", "Abc%def", "办公用品A"}));
    clickHeader(grid, 0);
    QCOMPARE(names(grid), (QStringList{"办公用品A", "Abc%def", "中文", "ａｂｃ", "啊", "a.b"}));
    // The third click brings back natural order, so the next click on column 2 starts a new cycle.
    clickHeader(grid, 0);

    // Emptying the record source drops the marks; a grid without autosort ignores header clicks.
    clickHeader(grid, 2);
    grid->setRecordSource(nullptr);
    QCOMPARE(grid->headerPicture(2), QString());
    QVERIFY(icon(2).isNull());
    auto* still = new xpgrid(m_panel);
    still->addColumn(QStringLiteral("品名规格"), QStringLiteral("goods.Name"));
    still->setautosort(false);
    still->setRecordSource(m_cursor.get());
    still->Init();
    still->show();
    clickHeader(still, 0);
    QCOMPARE(names(still), natural);
    QCOMPARE(still->headerPicture(0), QString());
}

void tst_xpgrid::sortDiscardsAdapterChanges_data()
{
    QTest::addColumn<bool>("adapter");
    QTest::newRow("table adapter in its edit state") << true;
    QTest::newRow("working list") << false;
}

// Sorting drops unsaved edits when the source is a ca with a table, and keeps them when it is a
// plain MemoryCursor. Both sources get the same renamed first row and the same appended row.
void tst_xpgrid::sortDiscardsAdapterChanges()
{
    QFETCH(bool, adapter);
    std::unique_ptr<MemoryCursor> source;
    if (adapter) {
        auto a = std::make_unique<ca>();
        a->table = QStringLiteral("Goods");
        source = std::move(a);
    } else {
        source = std::make_unique<MemoryCursor>();
    }
    source->setFields(goodsFields());
    source->load(goodsRows());
    source->setText(QStringLiteral("Name"), QStringLiteral("改过"), 0);
    source->append();
    source->setText(QStringLiteral("Name"), QStringLiteral("新增"));
    // Destroys the cursor made by init, which is possible only because no grid has been built on
    // it yet.
    m_cursor = std::move(source);
    xpgrid* grid = makeGrid();
    clickHeader(grid, 2);
    QCOMPARE(m_cursor->hasChanges(), !adapter);
    // The adapter is back to its six loaded rows, with 中文 under its old name; the working list
    // keeps the rename and the seventh row.
    QCOMPARE(m_cursor->count(), adapter ? 6 : 7);
    QCOMPARE(names(grid).contains(QStringLiteral("中文")), adapter);
    QCOMPARE(names(grid).contains(QStringLiteral("新增")), !adapter);
    QCOMPARE(grid->headerPicture(2), QStringLiteral("images/HeaderUp.BMP"));
}

void tst_xpgrid::masksFromSettings()
{
    // Goes in before the grid is built. The quantity fills all fifteen places of its mask, and the
    // price all twelve integer places of its own.
    m_cursor->setValue(QStringLiteral("Qty"), units(123456789012345), 0);
    m_cursor->setValue(QStringLiteral("Price"), units(999999999999), 0);
    xpgrid* grid = makeGrid({"T", "T", "", ""});
    grid->recount();
    QCOMPARE(grid->columnInputMask(0), QString(15, u'9'));
    QCOMPARE(grid->columnInputMask(1), QStringLiteral("999999999999.99"));
    QCOMPARE(grid->cellText(0, 0), QStringLiteral("123456789012345"));
    QCOMPARE(grid->cellText(0, 1), QStringLiteral("999999999999.00"));
    QCOMPARE(grid->cellText(1, 1), QStringLiteral("2.50"));
    QCOMPARE(grid->cellText(0, 3), QStringLiteral("100.00"));
    // The mask shapes only the text; the value behind 2.50 is still the full 25000 ticks.
    QCOMPARE(grid->cellValue(1, 1).value<Currency>(), Currency::fromTicks(25000));
    QCOMPARE(grid->model()->data(grid->model()->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    // The other quantities add 21 to 123456789012345.
    QCOMPARE(grid->totalText(0), QStringLiteral("123456789012366"));
    // 999999999999 plus the remaining 9.00 is 1000000000008, thirteen integer places. Instead of a
    // cut number the row shows one star for each of the mask's fifteen characters.
    QCOMPARE(grid->totalText(1), QString(15, u'*')); // the sum outgrows twelve integer places

    // A later change of the settings reaches only grids created afterwards; other masks stay as given.
    app().PriceDec = 4;
    QCOMPARE(grid->cellText(1, 1), QStringLiteral("2.50"));
    auto* later = new xpgrid(m_panel);
    later->addColumn(QStringLiteral("单价"), QStringLiteral("goods.Price"), 80, QString(),
                     QStringLiteral("Price"));
    later->addColumn(QStringLiteral("金额"), QStringLiteral("goods.Amount"), 80, QString(),
                     QStringLiteral("9999.9"));
    later->setRecordSource(m_cursor.get());
    later->Init();
    QCOMPARE(later->cellText(1, 0), QStringLiteral("2.5000"));
    // A literal mask sets its own decimals: one place after the point gives 100.0, whatever
    // PriceDec says.
    QCOMPARE(later->cellText(0, 1), QStringLiteral("100.0"));
    QCOMPARE(later->caption(), QStringLiteral("货品资料"));
}

// Three grids with the same identity follow one another. Each stores its columns when deleted, and
// the next restores them in makeGrid.
void tst_xpgrid::settingsRestored()
{
    // The checksum is written in decimal. GOODS is the screenFile property in upper case; the rest
    // are the object names of window, panel and grid.
    const QString section = QStringLiteral("3914671806"); // CRC-32 of "GOODSgoodsformpanelXpgrid1"
    xpgrid* grid = makeGrid({"", "", "s", ""});
    QCOMPARE(grid->getid(), section);
    grid->setColumnWidth(0, 120);
    grid->setColumnHidden(1, true);
    grid->setColumnWidth(2, 33);
    // The deletion is what writes the file, so it has to come before the file is read.
    delete grid;
    {
        QSettings stored(xpgrid::settingsFile(), QSettings::IniFormat);
        stored.beginGroup(section);
        QCOMPARE(stored.childKeys().size(), 4);
        // Keys count from 1, so key 1 is column 0. A hidden column stores the word HIDE in place
        // of its width.
        QCOMPARE(stored.value("1").toString(), QStringLiteral("120"));
        QCOMPARE(stored.value("2").toString(), QStringLiteral("HIDE"));
        QCOMPARE(stored.value("3").toString(), QStringLiteral("33")); // stored though never restored
        QCOMPARE(stored.value("4").toString(), QStringLiteral("80"));
    }

    grid = makeGrid({"", "", "S", ""});
    QCOMPARE(grid->columnWidth(0), 120);
    QVERIFY(grid->isColumnHidden(1));
    // An S in the tag, in either case, keeps the width given to addColumn: 120 and not the stored
    // 33.
    QCOMPARE(grid->columnWidth(2), 120);
    QCOMPARE(grid->columnWidth(3), 80);
    QCOMPARE(grid->visibleColumns(), (QList<int>{0, 2, 3}));
    delete grid;

    {
        QSettings stored(xpgrid::settingsFile(), QSettings::IniFormat);
        stored.beginGroup(section);
        // Hand-edited values: the word is accepted in any case, blanks around a number are
        // ignored, and text that is no number gives width 0. The block closes the QSettings
        // object, which writes the changes out before the next grid reads them.
        stored.setValue("1", QStringLiteral("hide"));
        stored.setValue("2", QStringLiteral(" 90 "));
        stored.setValue("4", QStringLiteral("abc"));
    }
    grid = makeGrid();
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->columnWidth(1), 90);
    QCOMPARE(grid->columnWidth(2), 120); // the S column's width as the last grid stored it
    QCOMPARE(grid->columnWidth(3), 0);
    // Column 0 is hidden and column 3 has width 0, and neither counts as visible.
    QCOMPARE(grid->visibleColumns(), (QList<int>{1, 2}));
    delete grid;

    // A grid without a name has no identity and remembers nothing.
    QFile::remove(xpgrid::settingsFile());
    auto* anonymous = new xpgrid(m_panel);
    anonymous->addColumn(QStringLiteral("品名规格"), QStringLiteral("goods.Name"));
    anonymous->Init();
    QCOMPARE(anonymous->getid(), QString());
    // Deleting a named grid would create the file here; this one must leave none.
    delete anonymous;
    QVERIFY(!QFile::exists(xpgrid::settingsFile()));
}

// Every case runs in both modes. Exact mode means that a field has to begin with the text, not
// equal it: 办公 still finds 办公用品A, while 用品 finds it only in fuzzy mode.
void tst_xpgrid::quickFilter_data()
{
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList all = {"中文", "办公用品A", "Abc%def", "a.b", "啊", "ａｂｃ"};
    for (bool exact : {false, true}) {
        const char* mode = exact ? "exact: " : "fuzzy: ";
        auto row = [mode](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QLatin1String(mode) + QLatin1String(name)));
        };
        row("prefix of a name") << exact << "办公" << QStringList{"办公用品A"};
        row("middle of a name") << exact << "用品" << (exact ? QStringList{} : QStringList{"办公用品A"});
        row("latin letters, any case; not full-width") << exact << "abC" << QStringList{"Abc%def"};
        row("blanks around the text") << exact << "  abc " << QStringList{"Abc%def"};
        // As a wildcard the percent sign would match every name. Taken literally it is found only
        // inside Abc%def, and never at the start of a name.
        row("percent sign is literal") << exact << "%" << (exact ? QStringList{} : QStringList{"Abc%def"});
        row("point is literal") << exact << "a.B" << QStringList{"a.b"};
        // No name contains c3; the match comes from the code C3 of the row named Abc%def.
        row("second field") << exact << "c3" << QStringList{"Abc%def"};
        row("no match across a character boundary") << exact << "形" << QStringList{};
        row("blank text shows all") << exact << "   " << all;
    }
}

void tst_xpgrid::quickFilter()
{
    QFETCH(bool, exact);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The GBK bytes of 中文 (D6 D0 CE C4) hold those of 形 (D0 CE): a byte search would find it.
    app().Exact = exact ? QStringLiteral("精确匹配") : QStringLiteral("模糊匹配");
    xpgrid* grid = makeGrid({"T", "", "", ""});
    auto* box = new QLineEdit(m_panel);
    // The field names are matched without regard to case: "code" refers to the field Code.
    new QuickFilterBox(box, grid, {"Name", "code"});
    // Moves off the first row so that the check of the current row below shows a real move.
    m_cursor->setCurrent(2);
    box->setText(text);
    QCOMPARE(names(grid), expected);
    // Filtering goes to the first row left, and to -1 when none is.
    QCOMPARE(grid->view()->current(), expected.isEmpty() ? -1 : 0);
    // The sum is worked out again from the rows shown, and the total must agree without a call to
    // recount. With no rows left it is the text for zero.
    qint64 sum = 0;
    for (int row = 0; row < grid->view()->count(); ++row)
        sum += grid->view()->currency(QStringLiteral("Qty"), row).ticks();
    QCOMPARE(grid->totalText(0), Currency::fromTicks(sum).toString(0));
}

// The view holds one filter at a time, so text in the box replaces a filter set by other code
// instead of narrowing it.
void tst_xpgrid::quickFilterReplacesOtherFilter()
{
    xpgrid* grid = makeGrid();
    auto* box = new QLineEdit(m_panel);
    new QuickFilterBox(box, grid, {"Name"});
    // A category filter that hides the one row with a quantity of 10.
    grid->view()->setFilter([this](int id) { return m_cursor->rowValues(id).at(2).toLongLong() < units(10); });
    QCOMPARE(grid->view()->count(), 5);
    grid->setColumnWidth(2, 150);
    grid->setColumnHidden(3, true);
    box->setText(QStringLiteral("办"));
    // This row has the quantity 10 that the category filter kept out, so finding it proves that
    // filter is gone. Clearing the box then shows all six rows, not the five from before.
    QCOMPARE(names(grid), QStringList{"办公用品A"});
    box->clear();
    QCOMPARE(grid->view()->count(), 6);
    // Refiltering keeps the columns as they were.
    QCOMPARE(grid->columnWidth(2), 150);
    QVERIFY(grid->isColumnHidden(3));
    QCOMPARE(grid->columnCaption(2), QStringLiteral("品名规格"));
}

// Checks that the current record stays the same for cursor and grid, whichever side moves it, and
// which input is ignored.
void tst_xpgrid::mouse()
{
    xpgrid* grid = makeGrid({"T", "", "", ""});
    const QPoint row2 = grid->visualRect(grid->model()->index(2, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, row2);
    // A right click leaves the current record alone; only the left click on the same spot selects
    // the row.
    QCOMPARE(m_cursor->current(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row2);
    QCOMPARE(m_cursor->current(), 2);
    QVERIFY(grid->selectionModel()->isRowSelected(2, {}));
    // The last record is the end of the list for the keyboard.
    m_cursor->setCurrent(5);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // Neither key moves past the sixth record or adds a new one.
    QCOMPARE(m_cursor->current(), 5);
    QCOMPARE(grid->currentIndex().row(), 5);
    m_cursor->setCurrent(4);
    // Here the cursor moves first and the grid's current index follows.
    QCOMPARE(grid->currentIndex().row(), 4);
    QVERIFY(!(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable));

    // The totals row takes no click.
    QWidget* total = grid->TotalGrid();
    QTest::mouseClick(total, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(m_cursor->current(), 4);

    grid->setAllowCellSelection(true);
    // Cells are read-only until cell selection is allowed, as the opposite check above shows.
    QVERIFY(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
}

// Supplies main with a QApplication, which widgets need. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_xpgrid)
#include "tst_xpgrid.moc"
