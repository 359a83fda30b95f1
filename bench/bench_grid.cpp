// The waits of a list screen over 100,000 goods held in memory: a header sort, a recount of two totalled
// columns, and one quick-filter keystroke over five text fields with the grid redrawn.
#include "BenchTiming.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/xpgrid.h"
#include "core/data/AppState.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchTiming;

namespace {

// The header sorts and the recount are repeated Runs times each; the typing loops further down use
// three runs of their own.
constexpr int Rows = 100000;
constexpr int Runs = 7;

// Joins count words drawn at random, with repeats possible, so one name may hold the same word
// twice. Each draw advances the caller's generator, so an added or moved call changes the rows
// that come after it.
QString pick(QRandomGenerator& random, const QStringList& words, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += words.at(random.bounded(int(words.size())));
    return s;
}

// Builds the list in memory, without a database. The values of each row are given by position and
// must stay in the order of the field list. The caller owns the cursor.
std::unique_ptr<MemoryCursor> goods()
{
    const QStringList words = {"办公", "用品", "打印", "复印", "纸张", "文件", "夹子",
                               "签字", "笔芯", "墨盒", "硒鼓", "订书", "机器", "胶水",
                               "信封", "档案", "盒子", "白板", "铅笔", "剪刀"};
    // Two of the ten entries are empty, so about a fifth of the goods carry no memo.
    const QStringList memos = {"", "", "常用", "进口", "国产", "大号", "小号", "A4", "B5", "加厚"};
    auto cursor = std::make_unique<MemoryCursor>(FieldList{{"GoodsName", FieldType::Text, 50},
                                                           {"GoodsPinYin", FieldType::Text, 50},
                                                           {"GoodsKey", FieldType::Text, 20},
                                                           {"GoodsMemo", FieldType::Text, 250},
                                                           {"GoodsCode", FieldType::Text, 20},
                                                           {"GoodsStorage", FieldType::Currency, 0},
                                                           {"GoodsPrice", FieldType::Currency, 0}});
    // The fixed seed gives the same rows on each run of the program, which keeps the figures of
    // two runs comparable.
    QRandomGenerator random(20240501);
    QVector<MemoryCursor::Values> rows;
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        // Two or three words followed by a number from 0 to 999; names are not unique, so the text
        // sort also meets equal keys.
        const QString name =
            pick(random, words, 2 + random.bounded(2)) + QString::number(random.bounded(1000));
        QString pinyin;
        for (int k = 0; k < 6; ++k)
            pinyin += QChar(u'A' + random.bounded(26));
        // The key is the row number padded to six digits, so row 42 has "000042" and text order
        // equals row order. The codes run from 6900000000000 to 6900000099999, all of 13 digits.
        rows.append({name, pinyin, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                     memos.at(random.bounded(int(memos.size()))), QString::number(6900000000000LL + i),
                     qint64(random.bounded(100000)) * 100, qint64(random.bounded(1000000))});
    }
    cursor->load(std::move(rows));
    return cursor;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the QApplication is constructed, so the variable has to be set
    // before that. A value from the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    app().folder = folder.path();
    app().AmountDec = 0;
    app().PriceDec = 2;

    // Declared before the window so that it is destroyed after it: the grid, a child of the
    // window, reads this cursor until it goes.
    std::unique_ptr<MemoryCursor> cursor = goods();
    QWidget window;
    window.setObjectName(QStringLiteral("goods"));
    window.resize(1000, 600);
    auto* grid = new xpgrid(&window);
    grid->setObjectName(QStringLiteral("Xpgrid1"));
    grid->setGeometry(0, 30, 1000, 570);
    // The order of the columns matters to the sorts below, which address them by index: 0 is the
    // name and 1 the stock.
    grid->addColumn(QStringLiteral("品名规格"), QStringLiteral("Goods.GoodsName"), 200);
    grid->addColumn(QStringLiteral("库存量"), QStringLiteral("Goods.GoodsStorage"), 90, QStringLiteral("T"),
                    QStringLiteral("amount"));
    grid->addColumn(QStringLiteral("编号"), QStringLiteral("Goods.GoodsKey"), 90);
    grid->addColumn(QStringLiteral("条码"), QStringLiteral("Goods.GoodsCode"), 120);
    grid->addColumn(QStringLiteral("拼音首字"), QStringLiteral("Goods.GoodsPinYin"), 90);
    grid->addColumn(QStringLiteral("参考入库价"), QStringLiteral("Goods.GoodsPrice"), 90, QStringLiteral("T"),
                    QStringLiteral("price"));
    grid->addColumn(QStringLiteral("备注"), QStringLiteral("Goods.GoodsMemo"), 200);
    grid->setautototal(true);
    grid->setRecordSource(cursor.get());
    grid->Init();
    auto* box = new QLineEdit(&window);
    box->setGeometry(0, 0, 200, 24);
    new QuickFilterBox(box, grid, {"GoodsName", "GoodsPinYin", "GoodsKey", "GoodsMemo", "GoodsCode"});
    window.show();
    // Lets the first showing of the window happen here, so that its cost does not fall into the
    // first timed sort.
    QApplication::processEvents();
    std::printf("%d rows, grid %dx%d\n", cursor->count(), grid->width(), grid->height());

    Figures sortText, sortNumber, sortBack;
    // Clicks on one header go through ascending, descending and natural order. Each run times the
    // first two clicks on the name, takes the third untimed, then times the first click on the
    // stock and takes the other two untimed. Every sort to ascending thus starts from natural
    // order, and the grid is left in natural order after the loop.
    for (int run = 0; run < Runs; ++run) {
        sortText.ms.append(timed([&] {
            grid->headerclick(0);
            // repaint() draws at once, where update() would only queue the drawing and leave it
            // out of the measured time.
            grid->repaint();
        }));
        sortBack.ms.append(timed([&] {
            grid->headerclick(0);
            grid->repaint();
        }));
        grid->headerclick(0);
        sortNumber.ms.append(timed([&] {
            grid->headerclick(1);
            grid->repaint();
        }));
        grid->headerclick(1);
        grid->headerclick(1);
    }
    report("header sort, text ascending (GBK order), redrawn", sortText, 150);
    report("header sort, text descending, redrawn", sortBack, 150);
    report("header sort, number ascending, redrawn", sortNumber, 150);

    Figures recount;
    for (int run = 0; run < Runs; ++run)
        recount.ms.append(timed([&] { grid->recount(); }));
    report("recount, two totalled columns", recount, 20);

    // The texts aim at different fields: words of the names, letters for the pinyin, "A4" and "常用"
    // from the memos. "69000000" begins the code of every row, so it is the case where the filter
    // meets a match in all of them.
    const QStringList typing = {"办", "办公", "办公用",   "办公用品", "B",
                                "BG", "BGX",  "69000000", "A4",       "常用"};
    const QList<QuickFilter::Source> fields = {"GoodsName", "GoodsPinYin", "GoodsKey", "GoodsMemo",
                                               "GoodsCode"};
    for (bool exact : {false, true}) {
        // Set before any typing, as the box is given no mode of its own here; the plain view below
        // receives the same choice as an argument.
        app().Exact = exact ? QStringLiteral("精确匹配") : QStringLiteral("模糊匹配");
        Figures keystroke, filterOnly;
        for (int run = 0; run < 3; ++run) {
            for (const QString& text : typing)
                keystroke.ms.append(timed([&] {
                    box->setText(text);
                    grid->repaint();
                }));
            // Emptying the box counts as a keystroke too, since the full list has to come back.
            // Ten texts and one clearing over three runs make 33 figures.
            keystroke.ms.append(timed([&] {
                box->clear();
                grid->repaint();
            }));
        }
        // The matching alone, in a view that no grid follows.
        RowView plain;
        plain.setSource(cursor.get());
        // Without the clearing step this gives 30 figures; each text replaces the filter of the
        // one before, and nothing is drawn.
        for (int run = 0; run < 3; ++run)
            for (const QString& text : typing)
                filterOnly.ms.append(
                    timed([&] { plain.setFilter(QuickFilter::build(plain, text, fields, exact)); }));
        report(exact ? "quick-filter keystroke, five fields, exact, redrawn"
                     : "quick-filter keystroke, five fields, fuzzy, redrawn",
               keystroke, 20);
        report("  of which the view's filtering", filterOnly, 20);
    }

    // A keystroke while the list is sorted by name: the view is ordered again after filtering.
    app().Exact = QStringLiteral("模糊匹配");
    // The sort runs left the grid in natural order, so this one click gives names ascending. An
    // odd click left over above would change what is measured here.
    grid->headerclick(0);
    Figures sorted;
    for (int run = 0; run < 3; ++run) {
        for (const QString& text : typing)
            sorted.ms.append(timed([&] {
                box->setText(text);
                grid->repaint();
            }));
        sorted.ms.append(timed([&] {
            box->clear();
            grid->repaint();
        }));
    }
    report("quick-filter keystroke, list sorted by name", sorted, 20);
    return 0;
}
