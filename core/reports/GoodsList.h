#pragma once

#include "core/datalib/ResultSet.h"

#include <QStringList>

class ODBCConn;
class ca;
struct DataChange;

// The rows of the goods list (货品资料): every stored goods, read once when the window opens or is refreshed,
// then kept in step with committed changes of the goods from the shared Goods cursor, row by row.
namespace GoodsList {

const QStringList& fieldNames(); // in the list's field order
FieldList fields();

// Every stored goods in id order; false, with the rows as they were, when the read failed.
bool fill(ResultSet& list, ODBCConn& conn);

// The goods of a committed change of the Goods table as the shared cursor holds them now: changed rows
// updated, added rows appended, removed rows taken out. Filter, order and current row stay.
void follow(ResultSet& list, ca& goods, const DataChange& change);

} // namespace GoodsList
