/*
 * Enters, saves and prints one stock document; the Kind given to the constructor sets its
 * captions, number prefix, partner type, price field and report. A goods is found by number, bar
 * code, name or dialog and shown by showGoods, AddClick turns the entry into a line of m_lines,
 * and document gathers header and lines for StockPosting. Once posted, the window is locked until
 * NewClick starts the next document. Two ids carry the state of the entry: m_goodsId, 0 when no
 * goods is shown, and m_goodsRowId, a shortcut to its row in the shared Goods cursor.
 */
#include "ui/screens/transbase/transbase.h"

#include "core/data/FailureReason.h"
#include "core/data/AppState.h"
#include "core/data/DataErr.h"
#include "core/data/SettingsStore.h"
#include "core/datalib/QuickFilter.h"
#include "core/datalib/TextIndex.h"
#include "core/proc/Clock.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/WithoutBlanks.h"
#include "ui/classlib/add.h"
#include "ui/classlib/amount.h"
#include "ui/classlib/delete_.h"
#include "ui/classlib/exit_.h"
#include "ui/classlib/new_.h"
#include "ui/classlib/price.h"
#include "ui/classlib/printer.h"
#include "ui/classlib/save.h"
#include "ui/classlib/select_.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "ui/report/SourceReportData.h"
#include "ui/report/TemplatePrint.h"
#include "ui/screens/selectcust/selectcust.h"
#include "ui/screens/selectgoods/selectgoods.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSet>

#include <cmath>

namespace {

// The width of the number fields of the line list: digits, sign and decimal point.
constexpr int NumberWidth = 13;
// The entry boxes take one place per 7 pixels: as many places as the line fields.
constexpr int NumberBoxPixels = NumberWidth * 7;

} // namespace

// The names serve as keys for appendLine, document, the grid columns and the printed report, so a
// renamed field must be renamed in all of them. GoodsId is the identity of a line: AddClick
// searches by it to find a goods already listed.
FieldList transbase::lineFields()
{
    return {{QStringLiteral("类别"), FieldType::Text, 50},
            {QStringLiteral("品名规格"), FieldType::Text, 50},
            {QStringLiteral("单位"), FieldType::Text, 16},
            {QStringLiteral("数量"), FieldType::Currency, 0},
            {QStringLiteral("单价"), FieldType::Currency, 0},
            {QStringLiteral("金额"), FieldType::Currency, 0},
            {QStringLiteral("编号"), FieldType::Text, 50},
            {QStringLiteral("条码"), FieldType::Text, 15},
            {QStringLiteral("成本价"), FieldType::Currency, 0},
            {QStringLiteral("GoodsId"), FieldType::Integer, 0}};
}

namespace {

const QString Quantity = QStringLiteral("数量");
const QString UnitPrice = QStringLiteral("单价");
const QString Total = QStringLiteral("金额");
// Names the id field in the lines and equally in the shared Goods cursor, where goodsRow and
// findGoods use it.
const QString LineGoods = QStringLiteral("GoodsId");

} // namespace

transbase::transbase(const Kind& kind, QWidget* parent)
    : operationform(parent), GoodsKey(new xptextbox(Xpshape1)), GoodsCode(new xptextbox(Xpshape1)),
      GoodsName(new xptextbox(Xpshape1)), GoodsUnits(new xptextbox(Xpshape1)),
      GoodsStorage(new amount(Xpshape1, NumberBoxPixels)), GoodsCost(new price(Xpshape1, NumberBoxPixels)),
      GoodsCount(new amount(Xpshape1, NumberBoxPixels)), GoodsPrice(new price(Xpshape1, NumberBoxPixels)),
      Count(new price(Xpshape1, NumberBoxPixels)), SelectGoods(new select_(Xpshape1)), Add(new add(Xpshape1)),
      Delete(new delete_(Xpshape1)), ListLabel(new xplabel(kind.listCaption, Xpshape1)),
      Xpgrid1(new xpgrid(Xpshape1)), TransCode(new xptextbox(Xpshape1)), TransDate(new QDateEdit(Xpshape1)),
      ChoiceLabel(new xplabel(kind.choiceLabel, Xpshape1)), Choice(new xpcombobox(Xpshape1)),
      SelectCust(new select_(Xpshape1)), TransMemo(new xptextbox(Xpshape1)), Save1(new save(Xpshape1)),
      Printer(new printer(Xpshape1)), New(new new_(Xpshape1)), Exit1(new exit_(Xpshape1)),
      choiceLayout(new QHBoxLayout), buttonLayout(new QHBoxLayout), m_kind(kind),
      m_amountDec(app().AmountDec), m_priceDec(app().PriceDec), m_lines(new MemoryCursor(lineFields(), this))
{
    setWindowTitle(kind.caption);
    Title->setText(kind.caption);

    const QList<std::pair<QWidget*, const char*>> names = {{GoodsKey, "GoodsKey"},
                                                           {GoodsCode, "GoodsCode"},
                                                           {GoodsName, "GoodsName"},
                                                           {GoodsUnits, "GoodsUnits"},
                                                           {GoodsStorage, "GoodsStorage"},
                                                           {GoodsCost, "GoodsCost"},
                                                           {GoodsCount, "GoodsCount"},
                                                           {GoodsPrice, "GoodsPrice"},
                                                           {Count, "Count"},
                                                           {SelectGoods, "SelectGoods"},
                                                           {Add, "Add"},
                                                           {Delete, "Delete"},
                                                           {ListLabel, "ListLabel"},
                                                           {Xpgrid1, "Xpgrid1"},
                                                           {TransCode, "TransCode"},
                                                           {TransDate, "TransDate"},
                                                           {ChoiceLabel, "ChoiceLabel"},
                                                           {Choice, "CustId"},
                                                           {SelectCust, "SelectCust"},
                                                           {TransMemo, "TransMemo"},
                                                           {Save1, "Save1"},
                                                           {Printer, "Printer"},
                                                           {New, "New"},
                                                           {Exit1, "Exit1"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    // What the operator cannot change is skipped by the tab key.
    for (xptextbox* box :
         {GoodsName, GoodsUnits, static_cast<xptextbox*>(GoodsStorage), static_cast<xptextbox*>(GoodsCost)}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    SelectGoods->setToolTip(QStringLiteral("快速选择货品\n快捷键：F12"));
    Add->setToolTip(QStringLiteral("快捷键：+号键(配合编号，可以利用小键盘快速输入)"));
    SelectCust->setToolTip(QStringLiteral("快捷键：F11"));
    // The pick buttons show only "…"; their names say what they do.
    SelectGoods->setAccessibleName(QStringLiteral("选择货品 (F12)"));
    SelectCust->setAccessibleName(QStringLiteral("选择") + kind.choiceLabel + QStringLiteral(" (F11)"));
    New->setCaption(QStringLiteral("新开单"), QLatin1Char('N'));
    // A hidden widget takes no room in a layout, so the button row closes up although Exit1 is
    // added to it.
    Exit1->hide();
    TransDate->setCalendarPopup(true);
    TransDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Choice->setEditable(false);
    Choice->setMinimumWidth(180);
    TransCode->fitField(QStringLiteral("TransCode"));
    TransMemo->fitField(QStringLiteral("TransMemo"));

    // Numbers the labels in the order of the calls: the nine entry captions become Label1 to
    // Label9, then 单号 Label10, 日期 Label11 and 备注 Label12. A caption put in between shifts the
    // names after it.
    int labels = 0;
    auto label = [&](const QString& caption, QWidget* buddy) {
        auto* l = new xplabel(caption, Xpshape1);
        l->setObjectName(QStringLiteral("Label%1").arg(++labels));
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // The entry fields, row by row, so that the tab order by position follows the work.
    auto* entry = new QGridLayout;
    entry->setHorizontalSpacing(6);
    entry->setVerticalSpacing(6);
    auto* keyCell = new QHBoxLayout;
    keyCell->setSpacing(2);
    keyCell->addWidget(GoodsKey, 1);
    keyCell->addWidget(SelectGoods);
    const QList<QList<std::pair<QString, QWidget*>>> rows = {{{QStringLiteral("编　　号"), GoodsKey},
                                                              {QStringLiteral("条　　码"), GoodsCode},
                                                              {QStringLiteral("品名规格"), GoodsName}},
                                                             {{QStringLiteral("单　　位"), GoodsUnits},
                                                              {QStringLiteral("库 存 量"), GoodsStorage},
                                                              {QStringLiteral("成 本 价"), GoodsCost}},
                                                             {{QStringLiteral("数　　量"), GoodsCount},
                                                              {QStringLiteral("单　　价"), GoodsPrice},
                                                              {QStringLiteral("金　　额"), Count}}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const auto& [caption, box] = rows[r][c];
            // Each pair takes two grid columns, the caption at c * 2 and its box at c * 2 + 1. The
            // third pair, c = 2, thus lies in columns 4 and 5, and column 6 is left for the line
            // buttons.
            entry->addWidget(label(caption, box), r, c * 2);
            // The number box already sits in keyCell beside its pick button, so the cell is placed
            // instead of the box.
            if (box == GoodsKey)
                entry->addLayout(keyCell, r, c * 2 + 1);
            else // the name takes the width of the line buttons below it too
                entry->addWidget(box, r, c * 2 + 1, 1, box == GoodsName ? 2 : 1);
        }
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(Add);
    lineButtons->addWidget(Delete);
    entry->addLayout(lineButtons, 2, 6);
    // Only the columns of the boxes grow with the window; the captions and the line buttons keep
    // their width.
    for (int c : {1, 3, 5})
        entry->setColumnStretch(c, 1);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(6);
    header->addWidget(label(QStringLiteral("单号"), TransCode), 0, 0);
    header->addWidget(TransCode, 0, 1);
    header->addWidget(label(QStringLiteral("日期"), TransDate), 0, 2);
    header->addWidget(TransDate, 0, 3);
    ChoiceLabel->setObjectName(QStringLiteral("ChoiceLabel"));
    ChoiceLabel->setBuddy(Choice);
    ChoiceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(ChoiceLabel, 0, 4);
    choiceLayout->setSpacing(2);
    choiceLayout->addWidget(Choice, 1);
    choiceLayout->addWidget(SelectCust);
    header->addLayout(choiceLayout, 0, 5);
    header->addWidget(label(QStringLiteral("备注"), TransMemo), 1, 0);
    header->addWidget(TransMemo, 1, 1, 1, 5);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(5, 2);

    buttonLayout->addStretch(1);
    buttonLayout->addWidget(New);
    buttonLayout->addWidget(Save1);
    buttonLayout->addWidget(Printer);
    buttonLayout->addWidget(Exit1);

    bodyLayout->setSpacing(8);
    bodyLayout->addLayout(entry);
    ListLabel->setBuddy(Xpgrid1);
    bodyLayout->addWidget(ListLabel);
    bodyLayout->addWidget(Xpgrid1, 1);
    bodyLayout->addLayout(header);
    bodyLayout->addLayout(buttonLayout);

    Xpgrid1->addColumn(QStringLiteral("类别"), QStringLiteral("类别"), 100);
    Xpgrid1->addColumn(QStringLiteral("品名规格"), QStringLiteral("品名规格"), 250);
    Xpgrid1->addColumn(QStringLiteral("单位"), QStringLiteral("单位"), 50);
    Xpgrid1->addColumn(QStringLiteral("数量"), Quantity, 100, QStringLiteral("T"), QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("单价"), UnitPrice, 100, QString(), QStringLiteral("price"));
    Xpgrid1->addColumn(QStringLiteral("金额"), Total, 110, QStringLiteral("T"), QStringLiteral("price"));
    Xpgrid1->setautototal(true);
    Xpgrid1->setRecordSource(m_lines);

    // textEdited reports typing only and not values set by the program, so code that sets quantity
    // or price must call recomputeAmount itself. Count is not connected: an amount typed over
    // stays until quantity or price is edited again.
    connect(GoodsCount, &QLineEdit::textEdited, this, &transbase::recomputeAmount);
    connect(GoodsPrice, &QLineEdit::textEdited, this, &transbase::recomputeAmount);
    connect(SelectGoods, &QPushButton::clicked, this, &transbase::SelectGoodsClick);
    connect(SelectCust, &QPushButton::clicked, this, &transbase::SelectCustClick);
    connect(Add, &QPushButton::clicked, this, &transbase::AddClick);
    connect(Delete, &QPushButton::clicked, this, &transbase::DeleteClick);
    connect(Save1, &QPushButton::clicked, this, [this] { Save1Click(); });
    connect(New, &QPushButton::clicked, this, &transbase::NewClick);
    connect(Printer, &QPushButton::clicked, this, &transbase::PrinterClick);
    resize(820, 580);
}

bool transbase::Init()
{
    Xpgrid1->Init();
    // The number is drawn only for a window that opens.
    if (!operationform::Init())
        return false;
    // Set only when the window opens. NewClick calls the Init of the base class and not this one,
    // so the chosen date carries over to the next document.
    TransDate->setDate(Clock::today());
    // Prepares the index for the two fields that findGoods is asked for, the item number and the
    // bar code.
    if (ca* goods = app().Goods.get())
        goods->textIndex().prepare({QStringLiteral("GoodsKey"), QStringLiteral("GoodsCode")});
    startDocument();
    return true;
}

// Empties the lines and the entry and draws a number, but leaves date and remark alone. It is
// called by Init and again by NewClick, in the second case while the boxes are still locked.
void transbase::startDocument()
{
    m_lines->load({});
    m_saved = false;
    // Remembered because buildChoices clears the combo box. The same partner is chosen again if
    // the new list still has it; otherwise nothing is chosen.
    const int chosen = choiceValue();
    buildChoices();
    setChoiceValue(chosen);
    drawNumber();
    clearEntry();
    GoodsKey->setFocus();
}

bool transbase::drawNumber()
{
    const QString number = DocumentNumber(m_kind.prefix);
    // A number kept from the document before would be saved twice.
    TransCode->setText(number);
    // Remembered for Save1Click, which draws once more when the box is still empty by then.
    m_numberMissing = number.isEmpty();
    if (m_numberMissing) {
        const QString why = FailureReason();
        Msg::error(QStringLiteral("未能取得单号！") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why) +
                   QStringLiteral("\n保存时将重新取号。"));
    }
    return !m_numberMissing;
}

void transbase::buildChoices()
{
    Choice->clear();
    const ca* partners = app().Cust.get();
    if (!partners)
        return;
    // The categories that belong to the partner type of this kind; only partners filed under one
    // of them are offered.
    QSet<int> ofDirection;
    for (const auto& category : selectcust::categories(m_kind.partnerType))
        ofDirection.insert(category.first);
    for (int row = 0; row < partners->count(); ++row)
        if (ofDirection.contains(partners->integer(QStringLiteral("CustTypeId"), row)))
            Choice->addItem(partners->text(QStringLiteral("CustName"), row).trimmed(),
                            partners->integer(QStringLiteral("CustId"), row));
}

int transbase::choiceValue() const
{
    // 0 stands for no choice, and setChoiceValue takes it back in the same sense.
    return Choice->currentIndex() < 0 ? 0 : Choice->currentData().toInt();
}

void transbase::setChoiceValue(int id)
{
    // findData gives -1 for an id that is not in the list, and that index leaves the combo box
    // without a choice.
    Choice->setCurrentIndex(id == 0 ? -1 : Choice->findData(id));
}

void transbase::clearEntry()
{
    for (xptextbox* box : {GoodsKey, GoodsCode, GoodsName, GoodsUnits})
        box->clear();
    for (NumberBox* box : std::initializer_list<NumberBox*>{GoodsStorage, GoodsCost, GoodsPrice, Count})
        box->setValue(Currency());
    // One piece is proposed, so that choosing a goods and pressing + is enough to add a line.
    GoodsCount->setValue(Currency::fromInt(1));
    // With the id at 0, AddClick refuses to add until a goods is shown again.
    m_goodsId = 0;
    m_goodsRowId = -1;
}

bool transbase::fits(Currency value, int decimals) const
{
    // Counts characters, so sign and decimal point use up places too. With 2 decimals
    // 1234567890.12 has 13 and fits, while the same figure with a minus sign has 14 and does not.
    return value.toString(decimals).size() <= NumberWidth;
}

std::optional<Currency> transbase::amountOf(Currency quantity, Currency unitPrice) const
{
    // The product itself may leave the range of Currency; that is caught here, before anything is
    // rounded or measured.
    const std::optional<Currency> product = Currency::checkedProduct(quantity, unitPrice);
    if (!product)
        return std::nullopt;
    // Rounded before it is measured, as rounding can add a digit: with 2 decimals 9999999999.996
    // becomes 10000000000.00, which has 14 characters and is refused.
    const Currency total = product->rounded(m_priceDec);
    if (!fits(total, m_priceDec))
        return std::nullopt;
    return total;
}

void transbase::recomputeAmount()
{
    if (const std::optional<Currency> total = amountOf(GoodsCount->value(), GoodsPrice->value()))
        Count->setValue(*total);
    else // as a box shows a value it cannot hold: no amount, so no line, until quantity or price change
        Count->setText(QString(Count->mask().places(), QLatin1Char('*')));
}

// Tries the remembered row first and searches the cursor only if that fails. The remembered row
// may be gone or belong to another goods, so its id is compared before it is used. Gives -1 when
// there is no cursor or no such goods.
int transbase::goodsRow(int goodsId) const
{
    const ca* goods = app().Goods.get();
    if (!goods)
        return -1;
    if (const int row = goods->rowOf(m_goodsRowId); row >= 0 && goods->integer(LineGoods, row) == goodsId)
        return row;
    return goods->find(LineGoods, goodsId);
}

bool transbase::showGoods(int goodsId)
{
    // The goods is refreshed through StockPosting before it is shown. On failure the function
    // leaves before touching a box, so the entry keeps what it showed.
    const int row = StockPosting(app()).refreshGoods(goodsId);
    if (row < 0) {
        // Still in the cursor: the row could not be read. Otherwise it was deleted meanwhile.
        if (goodsRow(goodsId) >= 0)
            DataErr();
        return false;
    }
    const ca& goods = *app().Goods;
    m_goodsId = goodsId;
    // Kept so that goodsRow can reach the row again without a search.
    m_goodsRowId = goods.rowIdAt(row);
    GoodsKey->setText(goods.text(QStringLiteral("GoodsKey"), row).trimmed());
    GoodsCode->setText(goods.text(QStringLiteral("GoodsCode"), row).trimmed());
    GoodsName->setText(goods.text(QStringLiteral("GoodsName"), row).trimmed());
    GoodsUnits->setText(goods.text(QStringLiteral("GoodsUnits"), row).trimmed());
    GoodsStorage->setValue(goods.currency(QStringLiteral("GoodsStorage"), row));
    GoodsCost->setValue(goods.currency(QStringLiteral("GoodsCost"), row));
    // Which price is proposed depends on the kind of document; the operator can type over it.
    GoodsPrice->setValue(goods.currency(m_kind.priceField, row));
    // Setting the price is not an edit, so the amount has to be worked out here. With the proposed
    // quantity 1 and a price of 12.50 it becomes 12.50.
    recomputeAmount();
    enter(GoodsCount);
    return true;
}

void transbase::enter(NumberBox* box)
{
    box->setFocus();
    // Coming back from the pick dialog the focus arrives as the window's own, which keeps the old cursor:
    // typing must replace the proposed figure, never extend it.
    box->selectAll();
}

// Gives the id of the goods whose field matches the text, or 0 if none does or the cursor is
// missing. The index must have been prepared for the field, which Init does.
int transbase::findGoods(const QString& field, const QString& text)
{
    ca* goods = app().Goods.get();
    if (!goods)
        return 0;
    const int row = goods->textIndex().find(field, text);
    return row < 0 ? 0 : goods->integer(LineGoods, row);
}

void transbase::lookUp(xptextbox* box, const QString& field)
{
    // Without a match nothing happens: the typed text and the goods shown before both stay.
    if (const int id = findGoods(field, box->text().trimmed()))
        showGoods(id);
}

QList<int> transbase::goodsNamed(const QString& text)
{
    QList<int> found;
    const ca* goods = app().Goods.get();
    const QString typed = QuickFilter::normalized(text);
    // An empty search text finds nothing, so it cannot bring up the whole goods list.
    if (!goods || typed.isEmpty())
        return found;
    const bool exact = app().exactMatch();
    // Walks through the whole cursor. Both tests are joined in one condition, so a goods matching
    // by initials and by name is listed once.
    for (int row = 0; row < goods->count(); ++row)
        if (QuickFilter::matches(goods->text(QStringLiteral("GoodsPinYin"), row).toUpper(), typed, exact) ||
            QuickFilter::matches(goods->text(QStringLiteral("GoodsName"), row).toUpper(), typed, exact))
            found << goods->integer(LineGoods, row);
    return found;
}

void transbase::findByAnything()
{
    const QString typed = GoodsKey->text().trimmed();
    // A scanner types the bar code into whatever box has the focus, and after every line that is this one.
    int id = findGoods(QStringLiteral("GoodsKey"), typed);
    // The item number goes first: a text that is the number of one goods and the bar code of
    // another brings up the former.
    if (id == 0)
        id = findGoods(QStringLiteral("GoodsCode"), typed);
    if (id != 0) {
        showGoods(id);
        return;
    }
    const QList<int> named = goodsNamed(typed);
    // A single match is shown at once. Several open the pick dialog with the typed text as its
    // filter, and none leaves the text selected, so that the next typing replaces it.
    if (named.size() == 1) {
        showGoods(named.first());
    } else if (named.size() > 1) {
        pickGoods(typed);
    } else {
        Msg::info(QStringLiteral("没有编号、条码、拼音首字或品名规格为“") + typed + QStringLiteral("”的货品！"));
        GoodsKey->setFocus();
        GoodsKey->selectAll();
    }
}

// Copies the goods into a new line, so the line keeps name, unit and cost even if the goods
// changes later. The caller must pass a valid row and make sure that GoodsType exists.
void transbase::appendLine(int goodsRow, Currency quantity, Currency unitPrice, Currency total)
{
    const ca& goods = *app().Goods;
    const ca& types = *app().GoodsType;
    const auto type = types.storedRow(QStringLiteral("GoodsTypeId"),
                                      goods.integer(QStringLiteral("GoodsTypeId"), goodsRow));
    // The setters below name no row and write to the current one, so the line must be appended
    // first.
    m_lines->append();
    m_lines->setText(QStringLiteral("类别"),
                     type ? type->at(types.fieldIndex(u"GoodsTypeName")).toString().trimmed() : QString());
    m_lines->setText(QStringLiteral("品名规格"), goods.text(QStringLiteral("GoodsName"), goodsRow).trimmed());
    m_lines->setText(QStringLiteral("单位"), goods.text(QStringLiteral("GoodsUnits"), goodsRow).trimmed());
    m_lines->setCurrency(Quantity, quantity);
    m_lines->setCurrency(UnitPrice, unitPrice);
    m_lines->setCurrency(Total, total);
    m_lines->setText(QStringLiteral("编号"), goods.text(QStringLiteral("GoodsKey"), goodsRow).trimmed());
    m_lines->setText(QStringLiteral("条码"), goods.text(QStringLiteral("GoodsCode"), goodsRow).trimmed());
    m_lines->setCurrency(QStringLiteral("成本价"),
                         goods.currency(QStringLiteral("GoodsCost"), goodsRow).rounded(m_priceDec));
    m_lines->setInteger(LineGoods, goods.integer(LineGoods, goodsRow));
}

// Turns the entry into a line, or merges it into the line that already has this goods. Each early
// return leaves the entry as typed, so it can be corrected and added again; only a finished step
// reaches clearEntry.
void transbase::AddClick()
{
    if (m_goodsId == 0) {
        Msg::info(QStringLiteral("请选择货品！"));
        GoodsKey->setFocus();
        return;
    }
    // Rounded before the test for zero: with 2 decimals a quantity of 0.004 counts as none.
    const Currency quantity = GoodsCount->value().rounded(m_amountDec);
    const Currency unitPrice = GoodsPrice->value().rounded(m_priceDec);
    // The amount is read from its box and not worked out again, so a total typed by the operator
    // is kept even where it differs from quantity times price.
    const std::optional<Currency> typed = Count->mask().parse(Count->text());
    if (quantity.isZero()) {
        Msg::info(QStringLiteral("请输入数量！"));
        enter(GoodsCount);
        return;
    }
    if (!typed) { // the stars of an amount beyond its box
        Msg::info(QStringLiteral("金额超出范围，请减少数量或单价！"));
        enter(Count);
        return;
    }
    const Currency total = typed->rounded(m_priceDec);

    const int existing = m_lines->find(LineGoods, m_goodsId);
    if (existing >= 0) {
        const int answer =
            Msg::box(QStringLiteral("列表中已经存在此货品，你确定累加吗？\n\n"
                                    "点击“是”，累计数量\n"
                                    "点击“否”，使用新的数量替换\n"
                                    "点击“取消”，不执行此添加操作"),
                     QStringLiteral("提示"), Msg::Icon::Question, Msg::Yes | Msg::No | Msg::Cancel);
        if (answer == Msg::Yes) {
            // Adding up keeps one price per line, the new one, and works the amount out afresh. A
            // line of 5 at 10.00 with 3 more at 12.00 becomes 8 at 12.00, 96.00 in all; an amount
            // typed by hand is not used here.
            const Currency sum = m_lines->currency(Quantity, existing) + quantity;
            const std::optional<Currency> sumTotal = amountOf(sum, unitPrice);
            // The sum must still fit its field, or the line would hold what it cannot show.
            if (!fits(sum, m_amountDec) || !sumTotal) {
                Msg::info(QStringLiteral("累加后的数量或金额超出范围，不能累加！"));
                enter(GoodsCount);
                return;
            }
            m_lines->setCurrency(Quantity, sum, existing);
            m_lines->setCurrency(UnitPrice, unitPrice, existing);
            m_lines->setCurrency(Total, *sumTotal, existing);
        } else if (answer == Msg::No) {
            // Replacing takes quantity, price and amount just as entered, including an amount
            // typed by hand.
            m_lines->setCurrency(Quantity, quantity, existing);
            m_lines->setCurrency(UnitPrice, unitPrice, existing);
            m_lines->setCurrency(Total, total, existing);
        } else {
            update();
            return;
        }
        m_lines->setCurrent(existing);
    } else {
        // The row is looked up again, since the cursor may have changed after the goods was shown.
        const int row = goodsRow(m_goodsId);
        const ca* types = app().GoodsType.get();
        // A goods deleted meanwhile, or one whose category is gone, gives no line: the entry stays as it is,
        // so that the operator sees that nothing was added.
        if (row < 0 || !types ||
            !types->storedRow(QStringLiteral("GoodsTypeId"),
                              app().Goods->integer(QStringLiteral("GoodsTypeId"), row))) {
            GoodsKey->setFocus();
            return;
        }
        appendLine(row, quantity, unitPrice, total);
    }
    clearEntry();
    Xpgrid1->viewport()->update();
    GoodsKey->setFocus();
}

void transbase::DeleteClick()
{
    // Without a current line there is nothing to delete, so the question is not asked either.
    if (m_lines->current() < 0)
        return;
    if (!Msg::confirm(QStringLiteral("确定要删除此行吗？")))
        return;
    m_lines->remove();
    Xpgrid1->viewport()->update();
}

StockPosting::Document transbase::document() const
{
    StockPosting::Document d;
    d.kind = documentKind();
    d.number = TransCode->text();
    // -1 tells the posting that this kind has no partner, whereas 0 means that it has one and none
    // is chosen.
    d.partnerId = m_kind.partnerType ? choiceValue() : -1;
    d.date = TransDate->date();
    d.remark = TransMemo->text();
    // In the order the list shows them.
    for (int row = 0; row < m_lines->count(); ++row)
        d.lines.append({m_lines->integer(LineGoods, row), m_lines->currency(Quantity, row),
                        m_lines->currency(UnitPrice, row), m_lines->currency(Total, row)});
    return d;
}

void transbase::Save1Click()
{
    // Draws again only if the earlier draw failed and the box is still empty, so a number typed by
    // hand is kept. If it fails again, drawNumber has already shown the reason and nothing is
    // posted.
    if (m_numberMissing && TransCode->text().trimmed().isEmpty() && !drawNumber())
        return;
    StockPosting posting(app());
    const StockPosting::Outcome outcome = posting.post(document());
    // Every refusal is explained here once; the switch then only moves the focus to the box that
    // needs attention.
    if (outcome != StockPosting::Outcome::Saved)
        Msg::error(posting.refusal());
    switch (outcome) {
    case StockPosting::Outcome::Saved:
        // Set before saved() runs, so that closing the window no longer asks about lines that
        // would be lost.
        m_saved = true;
        if (m_kind.partnerType != 0) // an other change asks its own question instead
            Msg::box(QStringLiteral("保存成功！"), QStringLiteral("恭喜"), Msg::Icon::Information);
        saved();
        break;
    case StockPosting::Outcome::NoNumber:
        TransCode->setFocus();
        break;
    case StockPosting::Outcome::NoPartner:
        Choice->setFocus();
        break;
    case StockPosting::Outcome::NoLines: // the lines begin at the item number
        GoodsKey->setFocus();
        break;
    default:
        break;
    }
}

void transbase::saved()
{
    setLocked(true);
    New->setFocus();
}

// The grid, Printer and New are not in the list, so a saved document can still be looked through
// and printed, and the next one can be started.
void transbase::setLocked(bool locked)
{
    m_locked = locked;
    for (QWidget* w :
         std::initializer_list<QWidget*>{GoodsKey, GoodsCode, GoodsName, GoodsUnits, GoodsStorage, GoodsCost,
                                         GoodsCount, GoodsPrice, Count, SelectGoods, Add, Delete, TransCode,
                                         TransDate, Choice, SelectCust, TransMemo, Save1, Exit1})
        w->setEnabled(!locked);
}

void transbase::NewClick()
{
    // The check of the base class is made again for every new document; if it refuses, the window
    // closes instead of starting one.
    if (!operationform::Init()) {
        close();
        return;
    }
    startDocument();
    setLocked(false);
    // startDocument has set this focus already, but the box was still locked then and a disabled
    // widget takes no focus.
    GoodsKey->setFocus();
}

void transbase::SelectGoodsClick()
{
    pickGoods(QString());
}

void transbase::pickGoods(const QString& filter)
{
    selectgoods dialog(this);
    // Set before exec, so that the dialog opens with the list already narrowed; SelectGoodsClick
    // passes an empty text.
    dialog.cFilter->setText(filter);
    dialog.exec();
    activateWindow();
    // The result of the dialog is the id of the goods picked, with 0 for none, in which case the
    // entry stays as it was.
    if (dialog.result() != 0)
        showGoods(dialog.result());
}

void transbase::SelectCustClick()
{
    if (!m_kind.partnerType)
        return;
    selectcust dialog(m_kind.partnerType, this);
    dialog.exec();
    activateWindow();
    const int id = dialog.result();
    if (id == 0)
        return;
    // A partner registered since the list was built.
    if (Choice->findData(id) < 0)
        buildChoices();
    setChoiceValue(id);
}

// Gives true for the keys used here. + and the F keys count as used even while their button is
// disabled, so in a locked window they do nothing.
bool transbase::KeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        if (Add->isEnabled())
            AddClick();
        return true;
    case Qt::Key_F11:
        if (SelectCust->isEnabled())
            SelectCustClick();
        return true;
    case Qt::Key_F12:
        if (SelectGoods->isEnabled())
            SelectGoodsClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* focus = QApplication::focusWidget();
        xptextbox* box = focus == GoodsKey ? GoodsKey : focus == GoodsCode ? GoodsCode : nullptr;
        // Enter searches only from the item number or bar code box, and only if something is typed
        // there; otherwise it is passed on.
        if (!box || box->text().trimmed().isEmpty())
            return false;
        // The number box looks for number, bar code, initials and name, while the bar code box
        // looks for bar codes alone.
        if (box == GoodsKey)
            findByAnything();
        else
            lookUp(box, QStringLiteral("GoodsCode"));
        return true;
    }
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_W:
        // The modifiers must be Ctrl and nothing else, so a plain W can still be typed.
        if (event->modifiers() != Qt::ControlModifier)
            return false;
        close();
        return true;
    default:
        return false;
    }
}

void transbase::closeEvent(QCloseEvent* event)
{
    // Asks only when there are lines that were not posted. An empty or saved document closes at
    // once; a refusal ignores the event, which keeps the window open.
    if (!m_saved && !m_lines->isEmpty() &&
        !Msg::confirm(QStringLiteral("列表中的货品尚未保存，关闭后将丢失。\n\n确定要关闭吗？"))) {
        event->ignore();
        return;
    }
    operationform::closeEvent(event);
}

// Gives the header values under the names by which the report finds them. The name of the choice
// comes from the kind, so one template field name does not serve all kinds.
QList<std::pair<QString, QVariant>> transbase::namedValues() const
{
    const int chosen = choiceValue();
    QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("单号"), withoutBlanks(TransCode->text())},
        {QStringLiteral("日期"), TransDate->date()},
        {m_kind.choiceName, chosen == 0 ? QString() : Choice->currentText()}};
    if (m_kind.partnerType != 0) {
        // The category of the partner as stored, as the combo box offers stored partners only.
        QString category;
        const ca* partners = app().Cust.get();
        const ca* categories = app().CustType.get();
        // Goes from the partner to its CustTypeId and from there to the name of the category.
        // Where a link is missing, the category stays empty.
        if (chosen != 0 && partners && categories) {
            const auto partner = partners->storedRow(QStringLiteral("CustId"), chosen);
            const int type = partner ? partner->at(partners->fieldIndex(u"CustTypeId")).toInt() : 0;
            const auto kind = type != 0 ? categories->storedRow(QStringLiteral("CustTypeId"), type) : std::nullopt;
            if (kind)
                category = withoutBlanks(kind->at(categories->fieldIndex(u"CustTypeName")).toString());
        }
        // Added even when it is empty, so that the name is there for the report whenever the kind
        // has partners.
        values.append({m_kind.choiceName + QStringLiteral("部门"), category});
    }
    values.append({QStringLiteral("备注"), withoutBlanks(TransMemo->text())});
    return values;
}

void transbase::PrinterClick()
{
    if (m_lines->isEmpty())
        return;
    // The lines are printed in the order in which they were entered, whatever order the grid
    // shows. The data refers to the line list and must live until print returns.
    const report::SourceReportData data(*m_lines, report::SourceReportData::inEntryOrder(*m_lines),
                                        namedValues());
    report::TemplatePrint::print(m_kind.reportFile, data, this);
}
