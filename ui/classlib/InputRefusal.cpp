#include "ui/classlib/InputRefusal.h"

#include "core/proc/NumberMask.h"

#include <QLineEdit>
#include <QToolTip>

namespace InputRefusal {

void explain(QLineEdit* box, const QString& why)
{
    // No widget is named: Qt would make the tip a child window of the box and delete it with the box.
    QObject::connect(box, &QLineEdit::inputRejected, box,
                     [box, why] { QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why); });
}

QString widthReason(int bytes)
{
    return QStringLiteral("最多可输入%1个字节（一个汉字占两个字节）！").arg(bytes);
}

QString numberReason(const NumberMask& mask)
{
    if (mask.isNull())
        return QStringLiteral("只能输入数字，最多四位小数！");
    if (mask.decimals() == 0)
        return QStringLiteral("只能输入数字，最多%1位整数，不能有小数！").arg(mask.integerPlaces());
    return QStringLiteral("只能输入数字，最多%1位整数、%2位小数！")
        .arg(mask.integerPlaces())
        .arg(mask.decimals());
}

} // namespace InputRefusal
