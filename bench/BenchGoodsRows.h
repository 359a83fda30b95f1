#pragma once

#include "core/datalib/MemoryCursor.h"

#include <memory>

// A goods list of the given length held in a cursor, as a list or report grid shows it: item numbers, Chinese
// names of many lengths, units, stock, cost, prices, an amount, dates over two years, ids and memos, every
// third one empty.
std::unique_ptr<MemoryCursor> benchGoodsRows(int count);
