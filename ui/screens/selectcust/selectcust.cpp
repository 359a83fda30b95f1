/*
 * Sets up the partner dialog for one direction. The direction selects the categories; build lists
 * them and limits the grid's view to partners whose category is among them, and CategoryClick
 * narrows that view to a single category. The category id travels in the list item's UserRole
 * data, and mouse and keyboard choices end in the same handler.
 */
#include "ui/screens/selectcust/selectcust.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "ui/classlib/xplist.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"
#include "core/proc/TOPY.h"

#include <QKeyEvent>
#include <QSet>
#include <functional>

namespace {

// Reports a category chosen from the keyboard as well as with the mouse: moving to another entry, or
// confirming the current one with Enter or Space.
class CategoryList : public xplist
{
public:
    using xplist::xplist;
    // Must be set before a key reaches the list, since keyPressEvent calls it untested; the
    // selectcust constructor does so.
    std::function<void(QListWidgetItem*)> chosen;

protected:
    // The base class handles the key first, so that the entries before and after can be compared.
    // Down on the last entry changes nothing and reports nothing, while Enter on the same entry
    // reports it again.
    void keyPressEvent(QKeyEvent* event) override
    {
        QListWidgetItem* before = currentItem();
        xplist::keyPressEvent(event);
        QListWidgetItem* now = currentItem();
        const int key = event->key();
        if (now && (now != before || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space))
            chosen(now);
    }
};

} // namespace

selectcust::selectcust(int custType, QWidget* parent)
    : pickbase(QStringLiteral("CustId"), parent), Xplist1(new CategoryList(this))
{
    setObjectName(QStringLiteral("selectcust"));
    Xplist1->setObjectName(QStringLiteral("Xplist1"));
    Xplist1->setAccessibleName(QStringLiteral("类别"));
    Xplist1->setFixedWidth(140);
    sideLayout->addWidget(Xplist1);
    const QString hint =
        QStringLiteral("可以使用“名称”、“拼音首字”、“联系人”、“联系电话”、“手机”、“地址”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    Xpgrid1->addColumn(QStringLiteral("名称"), QStringLiteral("CustName"), 130);
    Xpgrid1->addColumn(QStringLiteral("联系人"), QStringLiteral("CustContName"), 60);
    Xpgrid1->addColumn(QStringLiteral("联系电话"), QStringLiteral("CustPhone"), 95);
    Xpgrid1->addColumn(QStringLiteral("手机"), QStringLiteral("CustMobile"), 95);
    Xpgrid1->addColumn(QStringLiteral("联系地址"), QStringLiteral("CustAddress"), 140);
    Xpgrid1->addColumn(QStringLiteral("拼音首字"), QStringLiteral("CustPinYin"), 65);
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("CustMemo"), 90);
    // Gives the grid its record source, so it comes before the lookup of the contact field in the
    // view.
    build(custType);

    const int contact = Xpgrid1->view()->fieldIndex(u"CustContName");
    new QuickFilterBox(cFilter, Xpgrid1,
                       {QStringLiteral("CustName"), QStringLiteral("CustPinYin"), QStringLiteral("CustPhone"),
                        QStringLiteral("CustAddress"), QStringLiteral("CustContName"),
                        QuickFilter::Source([contact](const TableSource& c, int rowId) {
                            // Lets the contact be found by what TOPY makes of the name too; it is
                            // worked out from the row, not read from a field as CustPinYin is.
                            return TOPY(c.textAt(rowId, contact).toString());
                        }),
                        QStringLiteral("CustMobile")});

    auto pick = [this](QListWidgetItem* item) { CategoryClick(item->data(Qt::UserRole).toInt()); };
    // The cast holds because the constructor created this list as a CategoryList, though the
    // member is declared as xplist.
    static_cast<CategoryList*>(Xplist1)->chosen = pick;
    connect(Xplist1, &QListWidget::itemClicked, this, pick);
}

QList<std::pair<int, QString>> selectcust::categories(int custType)
{
    QList<std::pair<int, QString>> found;
    // Without the category cursor the result is empty, and so is the list beside the grid.
    if (const ca* types = app().CustType.get()) {
        const int name = types->fieldIndex(u"CustTypeName"), id = types->fieldIndex(u"CustTypeId"),
                  side = types->fieldIndex(u"CustType");
        for (int row : types->storedRowIds())
            if (types->originalAt(row, side).toInt() == custType)
                found.append({types->originalAt(row, id).toInt(), types->originalAt(row, name).toString().trimmed()});
    }
    return found;
}

void selectcust::build(int custType)
{
    // Collects the ids for the scope below; a direction without categories leaves it empty, and
    // then no partner passes.
    QSet<int> ofDirection;
    for (const auto& [id, name] : categories(custType)) {
        ofDirection.insert(id);
        auto* item = new QListWidgetItem(name, Xplist1);
        item->setData(Qt::UserRole, id);
    }
    const ca* partners = app().Cust.get();
    Xpgrid1->setRecordSource(app().Cust.get(), RowView::CurrentRow::Leaves);
    if (!partners)
        return;
    const int typeField = partners->fieldIndex(u"CustTypeId");
    // The set is captured by value because it is local to build and the view keeps the function.
    // The cursor is captured as a bare pointer and must outlive that use.
    Xpgrid1->view()->setScope([partners, typeField, ofDirection](int rowId) {
        return ofDirection.contains(int(partners->numberAt(rowId, typeField)));
    });
}

void selectcust::CategoryClick(int custTypeId)
{
    RowView* shown = Xpgrid1->view();
    // Works within the scope set by build, which stays in force.
    shown->setFilter(shown->numberIs(shown->fieldIndex(u"CustTypeId"), custTypeId));
    shown->setCurrent(0);
    Xpgrid1->viewport()->update();
}
