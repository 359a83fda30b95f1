// The other program instance of the multi-process tests and benchmarks, on the program folder given:
//   postingchild post <folder> <documents, 0: until killed> <start value>
//       posts stock-in and stock-out documents of random lines as the entry screens do, printing
//       "saved <number>" after each commit and "failed <message>" for a posting that failed, with the message
//       the entry screen would show (on one line);
//   postingchild hold <folder> <milliseconds>
//       takes the write lock, prints "holding", keeps it for the time given and commits;
//   postingchild backup|restore|clear <folder> [<archive>]
//       opens the folder's data, prints "ready", then backs up into the archive, restores it, or clears the
//       documents (backing up into sysbak first), and prints "done" (a restore ends the process instead).
#include "core/data/AppState.h"
#include "core/data/BackupEngine.h"
#include "core/data/DataClearing.h"
#include "core/data/FailureReason.h"
#include "core/data/SettingsStore.h"
#include "core/data/SilentPresenter.h"
#include "core/data/StockPosting.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QList<int> ids(const QString& sql)
{
    QList<int> found;
    QSqlQuery q(app().ODBCConn->db());
    if (q.exec(sql))
        while (q.next())
            found << q.value(0).toInt();
    return found;
}

int post(const QString& folder, int documents, quint32 startValue)
{
    if (!app().OpenData(folder)) {
        say(QStringLiteral("failed ") + (app().ODBCConn ? app().ODBCConn->lastError() : QString()));
        return 2;
    }
    app().ScreenSettings();
    app().UserId = 0;
    const QList<int> goods = ids(QStringLiteral("SELECT GoodsId FROM Goods"));
    const QList<int> suppliers =
        ids(QStringLiteral("SELECT CustId FROM Cust JOIN CustType USING (CustTypeId) WHERE CustType = %1")
                .arg(AppState::_CustIn));
    const QList<int> recipients =
        ids(QStringLiteral("SELECT CustId FROM Cust JOIN CustType USING (CustTypeId) WHERE CustType = %1")
                .arg(AppState::_CustOut));
    if (goods.isEmpty() || suppliers.isEmpty() || recipients.isEmpty()) {
        say(QStringLiteral("failed no goods or partners"));
        return 2;
    }
    QRandomGenerator random(startValue);
    auto any = [&](const QList<int>& of) { return of.at(int(random.bounded(quint32(of.size())))); };
    say(QStringLiteral("ready"));
    int failures = 0;
    for (int n = 0; documents == 0 || n < documents; ++n) {
        StockPosting::Document d;
        const bool in = random.bounded(2) == 0;
        d.kind = in ? AppState::_TransIn : AppState::_TransOut;
        // As the entry screen does: the number is drawn when the document begins.
        d.number = DocumentNumber(QLatin1String(in ? "RK" : "CK"));
        d.partnerId = any(in ? suppliers : recipients);
        d.date = QDate::currentDate();
        QSet<int> used;
        const int lines = 1 + int(random.bounded(10));
        while (d.lines.size() < lines) {
            const int id = any(goods);
            if (used.contains(id))
                continue;
            used.insert(id);
            const Currency quantity = Currency::fromInt(1 + int(random.bounded(5)));
            const Currency price = Currency::fromTicks(qint64(random.bounded(1, 200000)));
            d.lines.append({id, quantity, price, quantity * price});
        }
        StockPosting posting(app());
        if (d.number.isEmpty() || posting.post(d) != StockPosting::Outcome::Saved) {
            // As the entry screen says it: a number not drawn with its reason, a posting with its refusal.
            const QString why = d.number.isEmpty() ? QStringLiteral("未能取得单号！\n") + FailureReason(app().ODBCConn.get())
                                                   : posting.refusal();
            say(QStringLiteral("failed ") + QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            ++failures;
            continue;
        }
        say(QStringLiteral("saved ") + d.number);
    }
    return failures == 0 ? 0 : 1;
}

int hold(const QString& folder, int milliseconds)
{
    ODBCConn conn(ODBCConn::connectionStringFor(folder));
    if (!conn.begintrans()) {
        say(QStringLiteral("failed ") + conn.lastError());
        return 2;
    }
    say(QStringLiteral("holding"));
    QThread::msleep(ulong(milliseconds));
    if (!conn.committrans())
        return 2;
    say(QStringLiteral("released"));
    return 0;
}

int work(const QString& what, const QString& folder, const QString& archive)
{
    if (!app().OpenData(folder)) {
        say(QStringLiteral("failed ") + (app().ODBCConn ? app().ODBCConn->lastError() : QString()));
        return 2;
    }
    app().ScreenSettings();
    say(QStringLiteral("ready"));
    ODBCConn& conn = *app().ODBCConn;
    QString why;
    bool ok = false;
    if (what == QLatin1String("backup"))
        ok = BackupEngine::backupdata(conn, archive, &why);
    else if (what == QLatin1String("restore"))
        ok = BackupEngine::restoredata(conn, archive);
    else if (what == QLatin1String("clear")) {
        const DataClearing::Outcome outcome =
            DataClearing::clearGroups(app(), app().path(QStringLiteral("sysbak")), DataClearing::Documents);
        ok = outcome.kind == DataClearing::Outcome::Cleared;
        why = outcome.reason;
    }
    say(ok ? QStringLiteral("done") : QStringLiteral("failed ") + why);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    SilentPresenter silent;
    Msg::setPresenter(&silent);
    const QStringList args = application.arguments();
    int result = 2;
    if (args.size() == 5 && args.at(1) == QLatin1String("post"))
        result = post(args.at(2), args.at(3).toInt(), args.at(4).toUInt());
    else if (args.size() == 4 && args.at(1) == QLatin1String("hold"))
        result = hold(args.at(2), args.at(3).toInt());
    else if (args.size() >= 3 && QStringList{"backup", "restore", "clear"}.contains(args.at(1)))
        result = work(args.at(1), args.at(2), args.value(3));
    else
        std::fputs("postingchild post <folder> <documents> <start value> | hold <folder> <milliseconds> | "
                   "backup|restore|clear <folder> [<archive>]\n",
                   stderr);
    app().close();
    Msg::setPresenter(nullptr);
    return result;
}
