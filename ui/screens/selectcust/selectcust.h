#pragma once

#include "ui/screens/pickbase/pickbase.h"

#include <QList>
#include <QString>
#include <utility>

class xplist;

// The partner pick dialog: the partners of one direction (recipients or suppliers) with their categories in
// the list beside them. Works on the shared cursors as they are loaded.
class selectcust : public pickbase
{
    Q_OBJECT
public:
    // custType: AppState::_CustOut (recipients) or _CustIn (suppliers).
    explicit selectcust(int custType = -2, QWidget* parent = nullptr);

    xplist* const Xplist1;

    // The partner categories of a direction as the shared cursor holds them: id and name, in its order.
    static QList<std::pair<int, QString>> categories(int custType);
    // A category of the list: only its partners, the first of them current.
    void CategoryClick(int custTypeId);

private:
    // The categories of the direction into the list, and the grid limited to their partners.
    void build(int custType);
};
