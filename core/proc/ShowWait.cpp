/*
 * Passes both calls to the presenter, with a default text for an empty message.
 */
#include "core/proc/ShowWait.h"

#include "core/proc/MessageLayer.h"

void ShowWait(const QString& cmessage)
{
    Msg::presenter().showWait(cmessage.isEmpty() ? QStringLiteral("系统正在汇总数据，请稍候...") : cmessage);
}

void ClearWait()
{
    Msg::presenter().clearWait();
}
