/*
 * Reports success without reading its arguments or storing any data.
 */
#include "class/data/DemoData.h"

namespace DemoData {

bool fill(const QString&, QString*)
{
    return true;
}

} // namespace DemoData
