#pragma once

#include <QHash>
#include <QIcon>
#include <QWidget>

class RowView;
class QTreeWidget;
class QTreeWidgetItem;

// The goods categories as a tree under the root "全部类别", built from the shared category cursor. Node keys
// are "_" followed by the category id; the root is "_0". Screens narrow their grid in a slot of Click.
class tree : public QWidget
{
    Q_OBJECT
public:
    explicit tree(QWidget* parent = nullptr);

    // The key of the node selected at the moment of reading.
    QString selectitemkey() const;
    // A full build, unless cType is "refresh" in any letter case.
    void refreshtree(const QString& cType);
    // An update: renames the nodes that exist and adds new categories as last children of their parents.
    void refreshtree();

    static QString keyOf(int goodsTypeId);
    // The category id of a key; the root gives 0.
    static int idOf(const QString& key);
    // Narrows a goods list to the category of a node key (the root shows every goods) and makes its first
    // row current.
    static void filterByCategory(RowView& list, const QString& key);

    QTreeWidget* const treelist;

signals:
    // A node was chosen with the mouse or the keyboard.
    void Click(const QString& cId);

private:
    void build(bool full);
    void nodeChosen(QTreeWidgetItem* node);

    QIcon m_rootPicture;
    QIcon m_typePicture; // its Selected mode is the picture of a selected category
    QHash<QString, QTreeWidgetItem*> m_nodes;
};
