/*
 * Shows the text from FailureReason in an error box, below a fixed heading line.
 */
#include "core/data/DataErr.h"

#include "core/data/FailureReason.h"
#include "core/proc/MessageLayer.h"

void DataErr()
{
    const QString why = FailureReason();
    Msg::box(QStringLiteral("读取数据发生错误！错误信息为：") + QLatin1Char('\n') + why,
             QStringLiteral("发生错误"), Msg::Icon::Error);
}
