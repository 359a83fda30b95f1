/*
 * Shows the partners of one direction through a view of the shared partner cursor. Two layers
 * limit the grid: rebuild() sets a scope made of the direction's category ids, and a category
 * click or the quick filter narrows the rows within it. RefClick() reads both shared cursors and
 * then rebuilds; the editor, the category window and a successful import are followed by rebuild()
 * alone. The scope holds a copy of the ids, so a change of categories does not reach the grid
 * until rebuild() runs again.
 */
#include "ui/screens/cust/cust.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/deletable.h"
#include "ui/classlib/import_.h"
#include "ui/classlib/toExcel.h"
#include "ui/screens/importdialog/importdialog.h"
#include "ui/classlib/type.h"
#include "ui/classlib/xplist.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/GuardedDeletion.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "core/proc/TOPY.h"
#include "ui/screens/custedit/custedit.h"
#include "ui/screens/custtype/custtype.h"

#include <QBoxLayout>
#include <QSet>

namespace {

// The partner fields in the order of the list's columns.
const QStringList& listFields()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The order must match the captions in the constructor, which are paired with it
    // by index.
    static const QStringList names = {
        QStringLiteral("CustName"),    QStringLiteral("CustContName"), QStringLiteral("CustPhone"),
        QStringLiteral("CustMobile"),  QStringLiteral("CustFax"),      QStringLiteral("CustPostCode"),
        QStringLiteral("CustAddress"), QStringLiteral("CustEmail"),    QStringLiteral("CustWeb"),
        QStringLiteral("CustBank"),    QStringLiteral("CustBankCode"), QStringLiteral("CustTaxCode"),
        QStringLiteral("CustPinYin"),  QStringLiteral("CustMemo")};
    return names;
}

// A partner may go while no document names it.
const GuardedDeletion PartnerDeletion(QStringLiteral("Trans"), QStringLiteral("CustId"));

const QString InUse = QStringLiteral("请先删除相关业务记录！");
const QString Failure = QStringLiteral("删除失败！");

} // namespace

// Any direction other than _CustIn is stored as _CustOut, so that the later comparisons meet only
// these two values.
cust::cust(int direction, QWidget* parent)
    : editform(parent), Xplist1(new xplist(Xpshape1)),
      Label1(new xplabel(QStringLiteral("快速查找："), Xpshape1)), cFilter(new xptextbox(Xpshape1)),
      Type1(new type(Xpshape1)),
      m_direction(direction == AppState::_CustIn ? AppState::_CustIn : AppState::_CustOut)
{
    setObjectName(QStringLiteral("cust"));
    const QString caption = captionOf(m_direction);
    setWindowTitle(caption);
    Xplabel1->setText(caption);
    Xplabel2->setText(caption);

    Xplist1->setObjectName(QStringLiteral("Xplist1"));
    Xplist1->setAccessibleName(QStringLiteral("类别"));
    Xplist1->setFixedWidth(130);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(cFilter);
    cFilter->setObjectName(QStringLiteral("cFilter"));
    const QString hint =
        QStringLiteral("可以使用“名称”、“拼音首字”、“联系人”、“联系电话”、“手机”、“地址”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);
    Type1->setObjectName(QStringLiteral("Type1"));

    // With no edit state there is nothing to finish or to cancel, so these two inherited buttons
    // are hidden and the refresh button takes its place in the row.
    Over->hide();
    Cancel->hide();
    Ref->show();
    buttonLayout->removeWidget(Ref);
    buttonLayout->removeWidget(Excel);
    // Looked up after the removals, which may have shifted the positions. With Delete at 2, Ref
    // goes to 3, Type1 to 4 and Excel to 5.
    int at = buttonLayout->indexOf(Delete) + 1;
    for (QWidget* b :
         {static_cast<QWidget*>(Ref), static_cast<QWidget*>(Type1), static_cast<QWidget*>(Excel)})
        buttonLayout->insertWidget(at++, b);

    // Leaves the layout but stays the same widget, to be put back below at the right of the
    // categories.
    listLayout->removeWidget(Xpgrid1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label1);
    filterRow->addWidget(cFilter, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Xplist1);
    lists->addWidget(Xpgrid1, 1);
    listLayout->addLayout(filterRow);
    listLayout->addLayout(lists, 1);

    const QList<std::pair<const char16_t*, int>> columns = {
        {u"名称", 140},     {u"联系人", 70},    {u"联系电话", 95},  {u"手机", 95},  {u"传真", 95},
        {u"邮编", 60},      {u"联系地址", 180}, {u"电子邮件", 130}, {u"网址", 130}, {u"开户银行", 120},
        {u"银行帐号", 130}, {u"税号", 120},     {u"拼音首字", 70},  {u"备注", 160}};
    // Caption i takes field i of listFields(): the fourth, 手机, shows Cust.CustMobile. A caption
    // added without its field would index past the end of the names.
    for (int i = 0; i < columns.size(); ++i)
        Xpgrid1->addColumn(QString::fromUtf16(columns[i].first), QStringLiteral("Cust.") + listFields().at(i),
                           columns[i].second);
    // The shared partners, limited to the direction's categories by the grid's view.
    Xpgrid1->setRecordSource(app().Cust.get(), RowView::CurrentRow::Leaves);

    // The field position is looked up once and captured by value, since the filter calls the
    // function long after the constructor has returned.
    const int contact = Xpgrid1->view()->fieldIndex(u"CustContName");
    new QuickFilterBox(cFilter, Xpgrid1,
                       {QStringLiteral("CustName"), QStringLiteral("CustPinYin"), QStringLiteral("CustPhone"),
                        QStringLiteral("CustAddress"), QStringLiteral("CustContName"),
                        QuickFilter::Source([contact](const TableSource& c, int rowId) {
                            // CustPinYin belongs to the partner's name; the contact's initials are
                            // not among the stored fields used here, so they are worked out from
                            // the text for each row tested.
                            return TOPY(c.textAt(rowId, contact).toString());
                        }),
                        QStringLiteral("CustMobile")});

    connect(Ref, &QPushButton::clicked, this, [this] { RefClick(); });
    connect(Type1, &QPushButton::clicked, this, [this] { TypeClick(); });
    connect(Excel, &QPushButton::clicked, this, [this] { ExcelClick(); });
    Import = new import_(Xpshape1);
    buttonLayout->insertWidget(buttonLayout->indexOf(Excel) + 1, Import);
    // Rebuilds only when the dialog reports true; otherwise the category and the filter the
    // operator had chosen are left alone.
    connect(Import, &QPushButton::clicked, this, [this] {
        if (importdialog::run(m_direction == AppState::_CustIn ? SheetImport::Target::Suppliers
                                                               : SheetImport::Target::Recipients,
                              this))
            rebuild();
    });
    // A click, also on the category already selected after the quick filter replaced it, and a move with the
    // keys; the first item made current when the list takes the focus selects nothing and filters nothing.
    connect(Xplist1, &QListWidget::itemClicked, this, [this] { ListClick(); });
    // A click that changes the selection arrives through both signals; ListClick() then merely
    // sets the same filter twice.
    connect(Xplist1, &QListWidget::itemSelectionChanged, this, [this] { ListClick(); });
    // A row at or beyond the view's count stands for no partner. Without the check, activating it
    // would open the editor on whichever partner is current.
    connect(Xpgrid1, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.row() < Xpgrid1->view()->count())
            EditClick();
    });
    resize(700, 480);
}

int cust::directionOf(const QStringList& arguments)
{
    // The emptiness test must come first, as first() needs an element. Text that is no number
    // converts to 0 and so means recipients; " -2 " is trimmed and means suppliers.
    return !arguments.isEmpty() && arguments.first().trimmed().toInt() == AppState::_CustIn
               ? AppState::_CustIn
               : AppState::_CustOut;
}

QString cust::captionOf(int direction)
{
    return direction == AppState::_CustIn ? QStringLiteral("供货单位资料") : QStringLiteral("领用人资料");
}

void cust::openScreen(const QStringList& arguments)
{
    xpform::open<cust>(directionOf(arguments));
}

// The caption tells windows apart, so the suppliers' and the recipients' windows can be open side
// by side. The base Init() runs in either case and decides the result.
bool cust::Init()
{
    // A second window of the caption only brings the open one forward: it need not read anything.
    if (!openWindow(windowTitle(), this))
        RefClick();
    return editform::Init();
}

int cust::currentCustId() const
{
    const RowView& shown = *Xpgrid1->view();
    // 0 stands for no current row. Callers must stop at it, because custedit takes 0 as the order
    // to add a partner.
    return shown.current() < 0 ? 0 : shown.integer(QStringLiteral("CustId"));
}

void cust::rebuild()
{
    // Clearing and filling the list can emit selection changes; the flag makes ListClick() ignore
    // them, so that no category filter is set from a half-built list.
    m_listing = true;
    Xplist1->clear();
    // Stays empty when the direction has no categories or the cursor is missing; the scope then
    // admits no partner.
    QSet<int> typeIds;
    if (const ca* shared = app().CustType.get()) {
        const int name = shared->fieldIndex(u"CustTypeName"), id = shared->fieldIndex(u"CustTypeId"),
                  side = shared->fieldIndex(u"CustType");
        // Stored categories only, whatever the categories window has typed and not saved.
        for (int row : shared->storedRowIds()) {
            if (shared->originalAt(row, side).toInt() != m_direction)
                continue;
            // Passing the list to the item's constructor both appends the item and gives the list
            // its ownership.
            auto* item = new QListWidgetItem(shared->originalAt(row, name).toString().trimmed(), Xplist1);
            item->setData(Qt::UserRole, shared->originalAt(row, id));
            typeIds.insert(shared->originalAt(row, id).toInt());
        }
    }
    m_listing = false;
    // The partners of those categories, every one of them shown.
    RowView& shown = *Xpgrid1->view();
    shown.clearFilter();
    if (const ca* partners = app().Cust.get()) {
        const int typeField = partners->fieldIndex(u"CustTypeId");
        // The scope outlives this call, so the ids and the field position are captured by value.
        // With categories 3 and 7 listed, a partner of category 7 passes and one of category 5
        // does not.
        shown.setScope([partners, typeField, typeIds](int rowId) {
            return typeIds.contains(int(partners->numberAt(rowId, typeField)));
        });
    }
}

void cust::RefClick()
{
    ShowWait(QStringLiteral("系统正在汇总数据，请稍候..."));
    // The chain stops at the first failure: a missing cursor is not filled, and the categories are
    // not read once the partners have failed.
    const bool read = app().Cust && app().CustType && app().Cust->fill() && app().CustType->fill();
    // Done even after a failed read, so that the list and the grid agree with what the cursors
    // hold. The wait notice is taken down before the error is shown.
    rebuild();
    ClearWait();
    if (!read)
        DataErr();
}

void cust::ListClick()
{
    const QList<QListWidgetItem*> selected = Xplist1->selectedItems();
    if (m_listing || selected.isEmpty())
        return;
    const int typeId = selected.first()->data(Qt::UserRole).toInt();
    RowView* shown = Xpgrid1->view();
    // The filter works inside the scope set by rebuild(), and an earlier filter gives way to it.
    shown->setFilter(shown->numberIs(shown->fieldIndex(u"CustTypeId"), typeId));
    // Moves to the first row shown, so that editing and deleting act on a partner of the chosen
    // category and not on one now hidden.
    shown->setCurrent(0);
    Xpgrid1->viewport()->update();
}

// The inner block destroys the editor before the lists are rebuilt. The rebuild follows a
// cancelled editor too, and drops the category filter in either case.
void cust::AddClick()
{
    {
        custedit editor(m_direction, 0, this);
        editor.exec();
    }
    rebuild();
}

void cust::EditClick()
{
    const int id = currentCustId();
    if (id == 0)
        return;
    {
        custedit editor(m_direction, id, this);
        editor.exec();
    }
    rebuild();
}

// The rebuild is what brings a new category into the list and its id into the scope; without it
// the partners of that category would stay hidden.
void cust::TypeClick()
{
    {
        custtype editor(m_direction, this);
        editor.exec();
    }
    rebuild();
}

void cust::ExcelClick()
{
    toExcel(Xpgrid1, windowTitle());
}

void cust::DeleteClick()
{
    const int id = currentCustId();
    if (id == 0)
        return;
    // Asked before the question, so that the operator is not made to confirm a deletion that would
    // then be refused.
    if (!deletable(PartnerDeletion.use(id, app().ODBCConn.get()), InUse, Failure))
        return;
    // No is the default button, so Enter alone deletes nothing.
    if (Msg::box(QStringLiteral("确定要删除此数据吗？"), QStringLiteral("提示"), Msg::Icon::Information,
                 Msg::Yes | Msg::No, Msg::No) != Msg::Yes)
        return;
    // The removal reports its own result through the same two messages, as the answer of the first
    // check may be out of date by now.
    if (!deletable(PartnerDeletion.removeRow(app().Cust.get(), app().Events, id), InUse, Failure))
        return;
    Xpgrid1->setFocus();
}
