#pragma once

#include <QString>

class NumberMask;
class QLineEdit;

// A box that refuses what is typed or pasted into it says why, next to the box, so that no refusal passes
// without a word.
namespace InputRefusal {

void explain(QLineEdit* box, const QString& why);
// The reason of a box held to a field of the given width.
QString widthReason(int bytes);
// The reason of a number box or cell held to its mask.
QString numberReason(const NumberMask& mask);

} // namespace InputRefusal
