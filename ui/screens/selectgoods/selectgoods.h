#pragma once

#include "ui/screens/pickbase/pickbase.h"

class tree;

// The goods pick dialog: every goods, with the category tree beside the list. Works on the shared cursors as
// they are loaded.
class selectgoods : public pickbase
{
    Q_OBJECT
public:
    explicit selectgoods(QWidget* parent = nullptr);

    tree* const Tree1;

    // A tree node: the goods of that very category (not of its sub-categories); the root shows every goods.
    void TreeClick(const QString& key);
};
