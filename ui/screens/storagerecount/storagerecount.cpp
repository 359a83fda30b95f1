/*
 * Lets the operator correct the stored stock to what was really counted, for one goods or for many
 * at once. The form works on m_list, a private copy of the shared goods list with two extra fields
 * for the count and the difference, so typing changes nothing stored until StockPosting is called.
 * Add1Click() posts the current goods directly; Edit1Click() opens the counting mode, in which
 * counts are typed, compared by Over1Click() and posted by Save1Click(). setCounting() decides
 * which buttons work in which mode. The category tree and the quick filter narrow the grid, and
 * with it what is saved and printed.
 */
#include "ui/screens/storagerecount/storagerecount.h"

#include "ui/classlib/QuickFilterBox.h"
#include "ui/classlib/add.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/edit.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/over.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/ref.h"
#include "ui/classlib/save.h"
#include "ui/classlib/tree.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "core/datalib/Schema.h"
#include "core/data/StockPosting.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/ShowWait.h"
#include "ui/report/SourceReportData.h"
#include "ui/report/TemplatePrint.h"

#include <QBoxLayout>

namespace {

const QString Key = QStringLiteral("编号");
const QString Name = QStringLiteral("品名规格");
const QString Units = QStringLiteral("单位");
const QString Book = QStringLiteral("库存量");
const QString Counted = QStringLiteral("GoodsStorageNow");
const QString Difference = QStringLiteral("GoodsStorageTmp");
const QString GoodsId = QStringLiteral("GoodsId");

// The fields of the list, each with the goods field it is copied from (none: 0 at every load).
const QList<std::pair<QString, QString>>& listFields()
{
    // The order here is the field order of m_list, and rebuild() fills its rows by the same order.
    // 库存量, for example, is copied from GoodsStorage, while GoodsStorageNow has no source and
    // starts at 0.
    static const QList<std::pair<QString, QString>> fields = {
        {Key, QStringLiteral("GoodsKey")},
        {Name, QStringLiteral("GoodsName")},
        {Units, QStringLiteral("GoodsUnits")},
        {Book, QStringLiteral("GoodsStorage")},
        {Counted, {}},
        {Difference, {}},
        {QStringLiteral("GoodsCode"), QStringLiteral("GoodsCode")},
        {QStringLiteral("GoodsPinYin"), QStringLiteral("GoodsPinYin")},
        {QStringLiteral("GoodsMemo"), QStringLiteral("GoodsMemo")},
        {QStringLiteral("GoodsCost"), QStringLiteral("GoodsCost")},
        {QStringLiteral("GoodsTypeId"), QStringLiteral("GoodsTypeId")},
        {GoodsId, GoodsId}};
    return fields;
}

FieldList listFieldTypes()
{
    FieldList fields;
    for (const auto& [name, source] : listFields()) {
        // A copied field takes its type from the schema and then the name used in this list. Each
        // source has to be known to Schema, as the result is dereferenced at once; a field without
        // a source is a Currency.
        Field f = source.isEmpty() ? Field{name, FieldType::Currency, 0} : *Schema::field(source);
        f.name = name;
        fields.append(f);
    }
    return fields;
}

// The grid never edits a column shown through a function: so are the columns that counting leaves alone.
xpgrid::Function shownOnly(FieldType type)
{
    // The list holds a Currency as its whole number of ticks, so it must be turned back into a
    // Currency to be shown as an amount. Other types pass through unchanged: for them the function
    // is there only to keep the column from being edited.
    if (type == FieldType::Currency)
        return [](const QVariant& ticks) {
            return QVariant::fromValue(Currency::fromTicks(ticks.toLongLong()));
        };
    return [](const QVariant& value) { return value; };
}

} // namespace

// The quantity decimals are taken once, as the form opens; a later change in the settings does not
// reach a form already open.
storagerecount::storagerecount(QWidget* parent)
    : operationform(parent), Tree1(new tree(Xpshape1)),
      Label1(new xplabel(QStringLiteral("快速查找："), Xpshape1)), cFilter(new xptextbox(Xpshape1)),
      TotalGrid1(new xpgrid(Xpshape1)), Ref(new ref(Xpshape1)), Add1(new add(Xpshape1)),
      Edit1(new edit(Xpshape1)), Over1(new over(Xpshape1)), Save1(new save(Xpshape1)),
      Cancel1(new cancel(Xpshape1)), Printer1(new printer(Xpshape1)), Exit1(new exit_(Xpshape1)),
      m_list(new MemoryCursor(listFieldTypes(), this)), m_amountDec(app().AmountDec)
{
    setObjectName(QStringLiteral("storagerecount"));
    setWindowTitle(QStringLiteral("库存盘点"));
    Title->setText(QStringLiteral("库存盘点"));

    const QList<std::pair<QWidget*, const char*>> names = {
        {Tree1, "Tree1"}, {Label1, "Label1"},   {cFilter, "cFilter"},   {TotalGrid1, "TotalGrid1"},
        {Ref, "Ref"},     {Add1, "Add1"},       {Edit1, "Edit1"},       {Over1, "Over1"},
        {Save1, "Save1"}, {Cancel1, "Cancel1"}, {Printer1, "Printer1"}, {Exit1, "Exit1"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    Ref->setCaption(QStringLiteral("刷新库存"), QLatin1Char('R'));
    Add1->setCaption(QStringLiteral("单品盘点"), QLatin1Char('A'));
    Edit1->setCaption(QStringLiteral("全面盘点"), QLatin1Char('E'));
    Over1->setCaption(QStringLiteral("计算差额"), QLatin1Char('O'));
    Save1->setCaption(QStringLiteral("写入库存"), QLatin1Char('S'));
    Cancel1->setCaption(QStringLiteral("放弃写入"), QLatin1Char('C'));
    Printer1->setCaption(QStringLiteral("打印盘点单"), QLatin1Char('P'));

    Tree1->setFixedWidth(160);
    Label1->setBuddy(cFilter);
    const QString hint = QStringLiteral("可以使用“品名规格”、“拼音首字”、“编号”、“条码”进行快速查询");
    Label1->setToolTip(hint);
    cFilter->setToolTip(hint);

    // Label1 is the quick filter's label, so the three notes are numbered on from it as Label2 to
    // Label4.
    int labels = 1;
    auto* notes = new QVBoxLayout;
    notes->setSpacing(2);
    for (const QString& text :
         {QStringLiteral("当实际库存与软件数据不一致时，可使用此功能来修改库存"),
          QStringLiteral("修改单个货品的库存时，选择要修改的库存货品，然后点击“单品盘点”"),
          QStringLiteral("修改所有货品的库存时，点击“全面盘点”，然后在表格中输入实际库存，"
                         "录入完毕后，点击“写入库存”即可")}) {
        auto* note = new xplabel(text, Xpshape1);
        note->setObjectName(QStringLiteral("Label%1").arg(++labels));
        note->setWordWrap(true);
        notes->addWidget(note);
    }

    auto* listColumn = QuickFilterBox::column(Label1, cFilter, TotalGrid1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Tree1);
    lists->addLayout(listColumn, 1);

    auto* buttons = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{Ref, Add1, Edit1, Over1, Save1, Cancel1, Printer1})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Exit1);

    bodyLayout->setSpacing(8);
    bodyLayout->addLayout(notes);
    bodyLayout->addLayout(lists, 1);
    bodyLayout->addLayout(buttons);

    const FieldList& fields = m_list->fields();
    // counted leaves a column open to editing; quantity gives it the total tag and the amount
    // format. 库存量 has quantity without counted, so it is formatted and tagged like the count but
    // cannot be typed over.
    auto column = [&](const char* caption, const QString& field, int width, bool counted, bool quantity) {
        xpgrid::Column c;
        c.Caption = QString::fromUtf8(caption);
        c.ControlSource = field;
        c.Width = width;
        if (quantity) {
            c.Tag = QStringLiteral("T");
            c.InputMask = QStringLiteral("amount");
        }
        if (!counted)
            c.function = shownOnly(fields.at(m_list->fieldIndex(field)).type);
        TotalGrid1->addColumn(c);
    };
    column("编号", Key, 70, false, false);
    column("品名规格", Name, 170, false, false);
    column("单位", Units, 45, false, false);
    column("库存量", Book, 75, false, true);
    column("实际库存", Counted, 75, true, true);
    column("差额", Difference, 75, true, true);
    column("条码", QStringLiteral("GoodsCode"), 110, false, false);
    column("拼音首字", QStringLiteral("GoodsPinYin"), 100, false, false);
    column("备注", QStringLiteral("GoodsMemo"), 120, false, false);
    TotalGrid1->setautototal(true);
    // The grid stays on this one cursor for the life of the form. rebuild() loads new rows into it
    // instead of replacing it, which is what lets a filter outlast a refresh.
    TotalGrid1->setRecordSource(m_list);
    new QuickFilterBox(cFilter, TotalGrid1,
                       {Name, QStringLiteral("GoodsPinYin"), Key, QStringLiteral("GoodsCode")});

    connect(Ref, &QPushButton::clicked, this, &storagerecount::RefClick);
    connect(Add1, &QPushButton::clicked, this, &storagerecount::Add1Click);
    connect(Edit1, &QPushButton::clicked, this, &storagerecount::Edit1Click);
    connect(Over1, &QPushButton::clicked, this, &storagerecount::Over1Click);
    connect(Save1, &QPushButton::clicked, this, &storagerecount::Save1Click);
    connect(Cancel1, &QPushButton::clicked, this, &storagerecount::Cancel1Click);
    connect(Printer1, &QPushButton::clicked, this, &storagerecount::Printer1Click);
    connect(Tree1, &tree::Click, this, &storagerecount::TreeClick);
    // The form opens outside the counting mode, so 计算差额, 写入库存 and 放弃写入 are disabled until 全面盘点 is
    // chosen.
    setCounting(false);
    resize(1080, 640);
}

void storagerecount::openScreen(const QStringList&)
{
    xpform::open<storagerecount>();
}

bool storagerecount::Init()
{
    // The grid is set up before the first load, and the base form finishes last with the answer
    // for the whole form.
    TotalGrid1->Init();
    RefClick();
    return operationform::Init();
}

void storagerecount::setCounting(bool counting)
{
    m_counting = counting;
    // Repainting is held back so that the buttons change together. The earlier state is put back
    // rather than plain true, in case the caller had switched updates off itself.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    // The two groups are opposites: a refresh or a single count is not available while counts are
    // being typed. The tree, the quick filter, printing and leaving are not touched and work in
    // both modes.
    for (QWidget* b : std::initializer_list<QWidget*>{Ref, Add1, Edit1})
        b->setEnabled(!counting);
    for (QWidget* b : std::initializer_list<QWidget*>{Over1, Save1, Cancel1})
        b->setEnabled(counting);
    TotalGrid1->setAllowCellSelection(counting);
    setUpdatesEnabled(updates);
}

void storagerecount::rebuild()
{
    QVector<MemoryCursor::Values> rows;
    // Without a shared goods list the rows stay empty, and the load below clears the grid.
    if (const ca* shared = app().Goods.get()) {
        QVector<int> from;
        // The field positions are looked up once instead of for every row, with -1 for a field
        // that has no source. The entries for GoodsStorageNow and GoodsStorageTmp are -1, so both
        // become 0 in each row and counts typed earlier are gone after a rebuild.
        for (const auto& [name, source] : listFields())
            from.append(source.isEmpty() ? -1 : shared->fieldIndex(source));
        // A 64-bit integer, because the Currency fields are held as ticks.
        const QVariant zero = qlonglong(0);
        rows.reserve(shared->count());
        for (int row = 0; row < shared->count(); ++row) {
            // Rows are walked by position but valueAt() is asked by row id, so the position is
            // translated first.
            const int rowId = shared->rowIdAt(row);
            MemoryCursor::Values copy(from.size());
            for (int i = 0; i < from.size(); ++i)
                copy[i] = from[i] < 0 ? zero : shared->valueAt(rowId, from[i]);
            rows.append(std::move(copy));
        }
    }
    // The filter of the tree or the quick filter stays in force, so that the grid keeps showing what they
    // say it shows.
    m_list->load(std::move(rows));
}

void storagerecount::RefClick()
{
    ShowWait();
    // The rows come back in the order the goods were loaded.
    TotalGrid1->clearSort();
    // Without a goods list fill() is not called and the read counts as failed. fill() works on the
    // list in the application state itself, so what it reads is not private to this form.
    const bool read = app().Goods && app().Goods->fill();
    // Done after a failed read as well, so that the form shows whatever the shared list now holds;
    // the error is reported once the wait notice is gone.
    rebuild();
    ClearWait();
    if (!read)
        DataErr();
}

void storagerecount::Add1Click()
{
    // A negative position means that no goods is current, and there is nothing to count.
    const int row = m_list->current();
    if (row < 0)
        return;
    const std::optional<QString> answer =
        Msg::presenter().input(QStringLiteral("请输入实际库存"), QStringLiteral("输入库存"),
                               m_list->currency(Counted, row).toString(m_amountDec));
    // No answer means the operator cancelled, which differs from entering 0: a 0 is passed on as a
    // count.
    if (!answer)
        return;
    const Currency counted = Currency::fromText(*answer);
    switch (StockPosting(app()).countOne(m_list->integer(GoodsId, row), counted)) {
    case StockPosting::Outcome::Saved:
        // The posting has succeeded, so the book quantity in the private copy is brought into line
        // by hand. This saves reloading the list and keeps the current row where it is.
        m_list->setCurrency(Book, counted, row);
        TotalGrid1->viewport()->update();
        break;
    case StockPosting::Outcome::Failed:
        DataErr();
        break;
    case StockPosting::Outcome::OutOfRange:
        Msg::error(StockPosting::outOfRangeText());
        break;
    default: // the count equals the stored stock: nothing written
        break;
    }
}

void storagerecount::Edit1Click()
{
    // The mode comes first, because it allows the selection of single cells that the end of this
    // method relies on.
    setCounting(true);
    TotalGrid1->setFocus();
    const RowView& shown = *TotalGrid1->view();
    // With no current row the position is -1 and the first row is used. In an empty grid row 0 is
    // not below the count 0, so no cell is chosen.
    const int row = std::max(0, shown.current());
    // The count column is found by its field rather than by a fixed number, so columns can be
    // added or moved without a change here.
    for (int col = 0; col < TotalGrid1->columnCount(); ++col)
        if (row < shown.count() && TotalGrid1->columnField(col) == Counted)
            TotalGrid1->setCurrentIndex(TotalGrid1->model()->index(row, col));
}

void storagerecount::Over1Click()
{
    const int book = m_list->fieldIndex(Book);
    const int counted = m_list->fieldIndex(Counted);
    const int difference = m_list->fieldIndex(Difference);
    for (int row = 0; row < m_list->count(); ++row) {
        // Count minus book: 7 counted against 10 in the books gives -3, and 12 gives 2. A row not
        // yet counted still holds 0 and shows -10. The subtraction works on whole ticks, so no
        // rounding comes in.
        const Currency d = Currency::fromTicks(m_list->value(row, counted).toLongLong()) -
                           Currency::fromTicks(m_list->value(row, book).toLongLong());
        // This fills only the list on screen. Save1Click() posts the count and not the difference,
        // so saving does not depend on this step having been run.
        m_list->setValue(row, difference, qlonglong(d.ticks()));
    }
    TotalGrid1->view()->setCurrent(0);
    TotalGrid1->viewport()->update();
}

void storagerecount::Save1Click()
{
    // The view and not m_list: rows hidden by the tree or the quick filter are left out of the
    // posting, as the question below tells the operator.
    const RowView& shown = *TotalGrid1->view();
    if (shown.isEmpty()) {
        Msg::error(QStringLiteral("没有可保存的数据！"));
        return;
    }
    if (Msg::box(QStringLiteral("你确定要将“实际库存”写入系统库存吗？\n\n"
                                "注意：只有显示在当前表格中的数据才被写入，如果您想写入全部的数据，"
                                "请点击左侧的“全部类别”。\n\n你确定要继续吗？"),
                 QStringLiteral("提醒"), Msg::Icon::Question, Msg::Yes | Msg::No) != Msg::Yes)
        return;
    QList<StockPosting::Count> counts;
    counts.reserve(shown.count());
    // The goods id and the count of each shown row are handed over, whether or not a count was
    // typed: an untouched row goes in with the 0 it was loaded with.
    for (int row = 0; row < shown.count(); ++row)
        counts.append({shown.integer(GoodsId, row), shown.currency(Counted, row)});
    // Anything but Saved returns before the refresh, so the typed counts stay in the grid and the
    // operator can correct them and try again.
    switch (StockPosting(app()).countAll(counts)) {
    case StockPosting::Outcome::Saved:
        break;
    case StockPosting::Outcome::OutOfRange:
        Msg::error(StockPosting::outOfRangeText());
        return;
    default:
        DataErr();
        return;
    }
    Msg::info(QStringLiteral("写入完毕，点击确定系统将重新汇总数据！"));
    // Reads the stock again and sets the counts and differences back to 0. The counting mode is
    // not changed here; Cancel1Click() ends it.
    RefClick();
}

FieldList storagerecount::rowFields()
{
    return listFieldTypes();
}

void storagerecount::Printer1Click()
{
    // The snapshot fixes the rows and their order as the grid shows them, so the printed sheet
    // follows the filter and the sorting. With no rows nothing is printed.
    const GridSnapshot shown = TotalGrid1->snapshot();
    QVector<int> rowIds(shown.rowCount());
    for (int row = 0; row < rowIds.size(); ++row)
        rowIds[row] = shown.rowId(row);
    if (rowIds.isEmpty())
        return;
    // The ids pick the rows, but the values come from m_list, so the sheet can also use fields
    // that have no grid column, such as GoodsCost. rowIds is moved from here and must not be used
    // afterwards.
    const report::SourceReportData data(*m_list, std::move(rowIds));
    report::TemplatePrint::print(QStringLiteral("report/StorageRecount.txt"), data, this);
}

void storagerecount::Cancel1Click()
{
    // Leaves the mode without posting anything. The typed counts stay in the list until the next
    // load sets them to 0.
    setCounting(false);
    TotalGrid1->setFocus();
}

void storagerecount::TreeClick(const QString& key)
{
    // The filter is set on the view that Save1Click() reads, so choosing a category also limits
    // what 写入库存 posts.
    tree::filterByCategory(*TotalGrid1->view(), key);
    TotalGrid1->viewport()->update();
}
