#pragma once

#include <QString>
#include <QVariant>

// The pinyin initials of a text: every GB2312 first-level character becomes the upper-case letter its
// reading begins with, found by its GBK code in a table of 23 thresholds; every other character passes
// through unchanged. The argument is converted to its text form first.
//
// The work is done on whole characters, so the cut character of a byte string (a lone lead byte above
// 128 at the end) cannot occur: a QString always has a GBK form of whole characters. A character outside
// GBK (four bytes in GB18030) is not a GBK character and passes through whole.
QString TOPY(const QVariant& as_data);
