/*
 * Maps a command line such as a menu entry's to the function that opens a screen. open and has
 * both go through lookup, which splits the command into a name and arguments and searches the
 * fixed table, so they agree on what counts as known. The five in/out reports share one screen
 * class and are told apart by the name handed to it. Openers written as lambdas drop the
 * arguments.
 */
#include "ui/screens/ScreenTable.h"

#include "ui/screens/backup/backup.h"
#include "ui/screens/chartreport/chartreport.h"
#include "ui/screens/cleardata/cleardata.h"
#include "ui/screens/cust/cust.h"
#include "ui/screens/goods/goods.h"
#include "ui/screens/goodstype/goodstype.h"
#include "ui/screens/inoutreport/inoutreport.h"
#include "ui/screens/purchasesuggestion/purchasesuggestion.h"
#include "ui/screens/reportedit/reportedit.h"
#include "ui/screens/setting/setting.h"
#include "ui/screens/storagecount/storagecount.h"
#include "ui/screens/storagecountdynamic/storagecountdynamic.h"
#include "ui/screens/storagerecount/storagerecount.h"
#include "ui/screens/storagewarning/storagewarning.h"
#include "ui/screens/sysuser/sysuser.h"
#include "ui/screens/sysuserchangepwd/sysuserchangepwd.h"
#include "ui/screens/transin/transin.h"
#include "ui/screens/translistreport/translistreport.h"
#include "ui/screens/transother/transother.h"
#include "ui/screens/transout/transout.h"
#include "ui/screens/transtype/transtype.h"

namespace ScreenTable {

namespace {

// One line per screen, by the name its module's command uses.
const Entry entries[] = {
    {"cust", &cust::openScreen},
    {"goods", &goods::openScreen},
    {"sysuserchangepwd", [](const QStringList&) { sysuserchangepwd().exec(); }},
    {"sysuser", [](const QStringList&) { xpform::open<sysuser>(); }},
    {"setting", [](const QStringList&) { xpform::open<setting>(); }},
    {"goodstype", [](const QStringList&) { xpform::open<goodstype>(); }},
    {"transtype", [](const QStringList&) { xpform::open<transtype>(); }},
    {"storagerecount", &storagerecount::openScreen},
    {"transin", &transin::openScreen},
    {"transout", &transout::openScreen},
    {"transother", &transother::openScreen},
    {"storagecount", &storagecount::openScreen},
    {"storagecountdynamic", &storagecountdynamic::openScreen},
    {"storagewarning", &storagewarning::openScreen},
    {"goodsinreport", [](const QStringList&) { inoutreport::openScreen("goodsinreport"); }},
    {"goodsoutreport", [](const QStringList&) { inoutreport::openScreen("goodsoutreport"); }},
    {"custinreport", [](const QStringList&) { inoutreport::openScreen("custinreport"); }},
    {"custoutreport", [](const QStringList&) { inoutreport::openScreen("custoutreport"); }},
    {"custtypeoutreport", [](const QStringList&) { inoutreport::openScreen("custtypeoutreport"); }},
    {"translistreport", &translistreport::openScreen},
    {"chartreport", &chartreport::openScreen},
    {"purchasesuggestion", &purchasesuggestion::openScreen},
    {"backup", &backup::openScreen},
    {"cleardata", &cleardata::openScreen},
    {"reportedit", &reportedit::openScreen},
};

// Finds the entry for a command, or null for a blank command or an unknown name. For "  Cust   -1
// " simplified gives "Cust -1", the name "Cust" matches "cust" regardless of case, and the
// arguments become the list "-1". The pointer stays valid because the table is static.
const Entry* lookup(const QString& command, QStringList* arguments)
{
    QStringList parts = command.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    const QString name = parts.takeFirst();
    for (const Entry& e : entries)
        if (e.name && name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            // The arguments are written just on a match, so a failed lookup leaves the caller's
            // list as it was. has passes null because it needs no arguments.
            if (arguments)
                *arguments = parts;
            return &e;
        }
    return nullptr;
}

} // namespace

// True means the entry was found and its opener called; an opener returns nothing, so a screen
// that declined to open can't be told from here.
bool open(const QString& command)
{
    QStringList arguments;
    const Entry* e = lookup(command, &arguments);
    if (!e)
        return false;
    e->open(arguments);
    return true;
}

bool has(const QString& command)
{
    return lookup(command, nullptr) != nullptr;
}

// Entries without a name are skipped, as in lookup, so a listed name can be passed back to open.
QStringList names()
{
    QStringList all;
    for (const Entry& e : entries)
        if (e.name)
            all << QLatin1String(e.name);
    return all;
}

} // namespace ScreenTable
