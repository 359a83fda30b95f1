#pragma once

#include <QString>
#include <QVariant>

// An amount of money in Chinese capital numerals (大写金额), rounded half away from zero to fen:
// 1005.5 gives 壹仟零伍元伍角, 0 an empty text. Only plain numbers (the integer types, double, float)
// are amounts; anything else, the Currency type included, gives "不是数值！".
//
// A negative amount is written as 负 followed by the form of its magnitude. The integer part may have up
// to 16 digits (below 10^16, through 万亿); larger amounts, NaN and infinities give "不是数值！".
QString numtomoney(const QVariant& nmoney);
