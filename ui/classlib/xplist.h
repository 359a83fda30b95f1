#pragma once

#include <QListWidget>

// A list box.
class xplist : public QListWidget
{
    Q_OBJECT
public:
    explicit xplist(QWidget* parent = nullptr);
};
