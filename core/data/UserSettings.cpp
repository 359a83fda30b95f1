/*
 * Writes the settings as key and text pairs inside one UnitOfWork and copies them into the
 * application state once the commit has succeeded.
 */
#include "core/data/UserSettings.h"

#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"

bool UserSettings::save(AppState& state) const
{
    UnitOfWork unit(state.ODBCConn.get(), state.Events);
    if (!unit.isOpen())
        return false;
    ODBCConn* conn = unit.connection();
    const std::pair<const char16_t*, QString> values[] = {
        {u"Exact", Exact},
        {u"AmountDec", QString::number(AmountDec)},
        {u"PriceDec", QString::number(PriceDec)},
        {u"ShutDownType", ShutDownType},
        {u"AutoBackup", AutoBackup ? QStringLiteral(".T.") : QStringLiteral(".F.")},
        {u"BackupTimes", QString::number(BackupTimes)},
        {u"BackupDir", BackupDir},
    };
    // Returning here leaves the unit uncommitted, so its destructor rolls back the values already
    // written.
    for (const auto& [key, value] : values)
        if (!WriteValue(QString::fromUtf16(key), value, conn))
            return false;
    if (!unit.commit())
        return false;
    // Assigned after the commit, so that a failed save leaves the state matching what the database
    // still holds.
    state.Exact = Exact;
    state.AmountDec = AmountDec;
    state.PriceDec = PriceDec;
    state.ShutDownType = ShutDownType;
    state.AutoBackup = AutoBackup;
    state.BackupTimes = BackupTimes;
    state.BackupDir = BackupDir;
    return true;
}
