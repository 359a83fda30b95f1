// The waits of the stock-in screen on a large office's database (100,000 goods in the shared cursor): Enter
// in the item number or bar code box until the goods is shown (the first one after opening apart, which also
// has the goods indexed for their refresh), the "+" key adding a line, and 保存 on a document of 50 lines
// until "保存成功！".
//
//   bench_entry [folder]     the folder holds the synthetic Data.sdb (built on the first run)
#include "BenchProgram.h"

#include "ui/classlib/amount.h"
#include "ui/classlib/save.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"
#include "ui/screens/transin/transin.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <random>
#include <time.h>

using namespace BenchTiming;

namespace {

constexpr int Rounds = 30;
constexpr int LinesPerDocument = 50;

// Counts the documents saved.
class QuietPresenter : public BenchPresenter
{
public:
    int saved = 0;
    int message(const QString& text, const QString& title, Msg::Icon icon, int buttons,
                int defaultButton) override
    {
        if (text == QStringLiteral("保存成功！"))
            ++saved;
        return BenchPresenter::message(text, title, icon, buttons, defaultButton);
    }
};

// A key as the operator presses it, to the box that has the focus.
void press(QWidget* box, int key, const QString& text = {})
{
    box->setFocus();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &up);
}

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString itemNumber(int goodsId)
{
    return QStringLiteral("A%1").arg(goodsId, 6, 10, QLatin1Char('0'));
}

QString barCode(int goodsId)
{
    return QStringLiteral("69%1").arg(goodsId, 11, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const BenchDatabase::Size size;
    QuietPresenter presenter;
    if (!program.open(presenter, size))
        return 1;
    transin* w = nullptr;
    // Opening reads the item numbers and bar codes for the look-ups.
    const double opening = timed([&] { w = xpform::open<transin>(); });
    if (!w) {
        std::fprintf(stderr, "the stock-in screen did not open\n");
        return 1;
    }
    w->activateWindow();
    QApplication::processEvents();
    std::printf("%d goods in the shared cursor, %d suppliers offered\n", app().Goods->count(),
                w->Choice->count());
    std::printf("%-52s %8.2f ms\n", "opening the screen", opening);

    std::mt19937 random(20240314);
    auto anyGoods = [&] { return std::uniform_int_distribution<int>(1, size.goods)(random); };
    auto lookUp = [&](xptextbox* box, const QString& text, int expected) {
        box->setText(text);
        const double ms = timed([&] { press(box, Qt::Key_Return); });
        if (w->currentGoods() != expected) {
            std::fprintf(stderr, "Enter on %s showed goods %d, not %d\n", qPrintable(text), w->currentGoods(),
                         expected);
            std::exit(1);
        }
        return ms;
    };

    // The first look-up also has the posting module index the goods for its refresh.
    const int first = size.goods;
    std::printf("%-52s %8.2f ms\n", "first look-up after opening (item number)",
                lookUp(w->GoodsKey, itemNumber(first), first));

    Figures byKey, byCode, lastKey, byPrefix;
    for (int i = 0; i < Rounds; ++i) {
        const int id = anyGoods();
        byKey.ms << lookUp(w->GoodsKey, itemNumber(id), id);
        byCode.ms << lookUp(w->GoodsCode, barCode(id), id);
        // The whole cursor scanned: the last goods, and a prefix no item number equals.
        lastKey.ms << lookUp(w->GoodsKey, itemNumber(size.goods), size.goods);
        byPrefix.ms << lookUp(w->GoodsKey, itemNumber(id).left(6), (id / 10) * 10 == 0 ? 1 : (id / 10) * 10);
    }
    report("look-up by item number (Enter)", byKey, 5);
    report("look-up by bar code (Enter)", byCode, 5);
    report("look-up of the last goods (whole cursor)", lastKey, 5);
    report("look-up by a prefix (whole cursor, then first match)", byPrefix, 5);

    Figures adding, saving, savingWork;
    for (int round = 0; round < Rounds; ++round) {
        w->NewClick();
        w->setChoiceValue(w->Choice->itemData(round % w->Choice->count()).toInt());
        QList<int> ids;
        while (ids.size() < LinesPerDocument) {
            const int id = anyGoods();
            if (!ids.contains(id))
                ids << id;
        }
        for (int id : ids) {
            w->showGoods(id);
            w->GoodsCount->setFocus();
            adding.ms << timed([&] { press(w->GoodsCount, Qt::Key_Plus, QStringLiteral("+")); });
        }
        if (w->lines()->count() != LinesPerDocument) {
            std::fprintf(stderr, "%d lines instead of %d\n", w->lines()->count(), LinesPerDocument);
            return 1;
        }
        const int before = presenter.saved;
        const double work = processorMs();
        saving.ms << timed([&] { w->Save1->click(); });
        savingWork.ms << processorMs() - work;
        if (presenter.saved != before + 1 || !w->isLocked()) {
            std::fprintf(stderr, "the document was not saved: %s\n", qPrintable(app().ODBCConn->lastError()));
            return 1;
        }
    }
    report("\"+\": one line added", adding, 5);
    report("保存: a stock-in of 50 lines", saving, 50);
    report("保存: the same, processor time", savingWork, 50);
    return 0;
}
