#pragma once

#include "core/proc/Currency.h"

#include <QDate>
#include <optional>

class ODBCConn;

// The desktop's daily stock figures: the stock on hand, today's quantities out and in (lines classed by their
// sign), and how many goods lie below or above their limits.
struct DailyFigures
{
    Currency stockOnHand, todayOut, todayIn;
    int belowLimit = 0, aboveLimit = 0;

    // One query on the connection (nullptr: the shared one); nothing when it fails.
    static std::optional<DailyFigures> read(const QDate& today, ODBCConn* conn = nullptr);
};
