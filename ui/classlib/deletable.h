#pragma once

#include "core/data/GuardedDeletion.h"

#include <QString>

// True for Done; otherwise the operator is told why the row stays: the screen's refusal while another row
// names it, the data error when the check failed, and the screen's failure text when the deletion failed
// (nothing when that text is empty: the screen tells it in its own time).
bool deletable(GuardedDeletion::Outcome outcome, const QString& refusal, const QString& failure);
