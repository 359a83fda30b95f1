/*
 * Adds or changes one goods in a dialog. Init fills the category list, then loads the goods or
 * presets a category; OverClick gathers the boxes with record, passes the result to saved, and
 * after a success returns to add mode and closes unless continuous adding is ticked. The mode, the
 * goods id and the figures as first shown are the shared state that decides whether a record is
 * new and which figures count as changed. textBoxes and figureBoxes pair boxes with field names,
 * so loading and gathering go through the same lists.
 */
#include "ui/screens/goodsedit/goodsedit.h"

#include "ui/classlib/amount.h"
#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/price.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/EditedRow.h"
#include "core/data/GoodsRecord.h"
#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/TOPY.h"

#include <QGridLayout>

#include <algorithm>
#include <QKeyEvent>

namespace {

const QString Storage = QStringLiteral("GoodsStorage");
const EditedRow GoodsRow(QStringLiteral("GoodsId"), QStringLiteral("Goods"));

} // namespace

// Any mode other than EditMode counts as AddMode, and that settles how id is read: as the goods to
// load or as the category to preset. The constructor only lays out and connects; the values arrive
// in Init.
goodsedit::goodsedit(int mode, int id, QWidget* parent)
    : operationform(parent), goodsTypeId(new xpcombobox(Xpshape1)), GoodsName(new xptextbox(Xpshape1)),
      GoodsPinYin(new xptextbox(Xpshape1)), GoodsUnits(new xptextbox(Xpshape1)),
      GoodsKey(new xptextbox(Xpshape1)), GoodsCode(new xptextbox(Xpshape1)),
      GoodsInPrice(new price(Xpshape1)), GoodsOutPrice(new price(Xpshape1)),
      GoodsUpStorage(new amount(Xpshape1)), GoodsDownStorage(new amount(Xpshape1)),
      GoodsCost(new price(Xpshape1)), GoodsStorage(new amount(Xpshape1)), GoodsMemo(new xptextbox(Xpshape1)),
      check(new xpcheckbox(QStringLiteral("禁止品名规格重复"), Xpshape1)),
      AfterRelease(new xpcheckbox(QStringLiteral("连续添加货品信息"), Xpshape1)),
      AfterClear(new xpcheckbox(QStringLiteral("完成后保留上次信息"), Xpshape1)), Over(new over(Xpshape1)),
      Cancel(new cancel(Xpshape1)), m_mode(mode == EditMode ? EditMode : AddMode)
{
    setObjectName(QStringLiteral("goodsedit"));
    if (m_mode == EditMode)
        m_goodsId = id;
    else
        m_presetCategory = id;

    // Row by row in the order of the record, so that the tab order by position follows it.
    struct Entry
    {
        const char16_t* label;
        QWidget* box;
        const char* name;
    };
    const QList<Entry> entries = {{u"货品类别", goodsTypeId, "goodsTypeId"},
                                  {u"品名规格", GoodsName, "GoodsName"},
                                  {u"拼音首字", GoodsPinYin, "GoodsPinYin"},
                                  {u"单位", GoodsUnits, "GoodsUnits"},
                                  {u"编号", GoodsKey, "GoodsKey"},
                                  {u"条码", GoodsCode, "GoodsCode"},
                                  {u"参考入库价", GoodsInPrice, "GoodsInPrice"},
                                  {u"参考出库价", GoodsOutPrice, "GoodsOutPrice"},
                                  {u"库存上限", GoodsUpStorage, "GoodsUpStorage"},
                                  {u"库存下限", GoodsDownStorage, "GoodsDownStorage"},
                                  {u"成本价", GoodsCost, "GoodsCost"},
                                  {u"初始库存", GoodsStorage, "GoodsStorage"},
                                  {u"备注", GoodsMemo, "GoodsMemo"}};
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        auto* label = new xplabel(QString::fromUtf16(e.label) + QStringLiteral("："), Xpshape1);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setBuddy(e.box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e.box->setObjectName(QLatin1String(e.name));
        // Two to a row; the remark, last, takes the whole row.
        const bool last = i == entries.size() - 1;
        // Each pair takes a label column and a box column: entry 5 goes to row 2, label in column
        // 2, box in column 3. Entry 12, the last of 13, starts row 6 at the left and its box spans
        // columns 1 to 3. With an even number of entries the last would start on the right and its
        // span would run past the grid.
        const int row = i / 2, column = (i % 2) * 2;
        form->addWidget(label, row, column);
        form->addWidget(e.box, row, column + 1, 1, last ? 3 : 1);
    }
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnMinimumWidth(1, 170);
    form->setColumnMinimumWidth(3, 170);

    check->setObjectName(QStringLiteral("check"));
    AfterRelease->setObjectName(QStringLiteral("AfterRelease"));
    AfterClear->setObjectName(QStringLiteral("AfterClear"));
    Over->setObjectName(QStringLiteral("Over"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    check->setChecked(true);
    // Keeping the last input matters only if the window stays open. The toggled signal comes only
    // on a change, so the disabled state that fits an unticked AfterRelease has to be set by hand.
    AfterClear->setEnabled(false);
    goodsTypeId->setEditable(false);

    auto* options = new QHBoxLayout;
    options->addWidget(check);
    options->addWidget(AfterRelease);
    options->addWidget(AfterClear);
    options->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Over);
    buttons->addWidget(Cancel);
    bodyLayout->setSpacing(12);
    bodyLayout->addLayout(form);
    bodyLayout->addLayout(options);
    bodyLayout->addStretch(1);
    bodyLayout->addLayout(buttons);

    // textEdited reports typing but not setText, so loading a goods keeps its stored GoodsPinYin.
    // Typing in the name replaces the whole text, including one entered by hand.
    connect(GoodsName, &QLineEdit::textEdited, this,
            [this](const QString& name) { GoodsPinYin->setText(TOPY(name.trimmed())); });
    // activated reports only the operator's own choice. Showing a stored goods therefore does not
    // overwrite its unit and limits with the category's, while Init has to call applyCategory
    // itself for a preset.
    connect(goodsTypeId, &QComboBox::activated, this,
            [this](int index) { applyCategory(goodsTypeId->itemData(index).toInt()); });
    // The mode is tested at each edit, not when connecting, because the window turns to add mode
    // after a save. A cost typed by hand stands until the purchase price is typed again.
    connect(GoodsInPrice, &QLineEdit::textEdited, this, [this] {
        if (m_mode == AddMode)
            GoodsCost->setValue(GoodsInPrice->value());
    });
    connect(AfterRelease, &QCheckBox::toggled, AfterClear, &QWidget::setEnabled);
    connect(Over, &QPushButton::clicked, this, [this] { OverClick(); });
    setDefaultButton(Over);
    connect(Cancel, &QPushButton::clicked, this, &QWidget::close);
    for (const auto& [box, field] : textBoxes())
        box->fitField(field);
    // Never lower than the form needs, or its boxes are squeezed below their height.
    resize(560, std::max(390, sizeHint().height()));
}

// No selection gives 0. An id that is not in the list ends up here as well, since findData answers
// -1 for it.
int goodsedit::categoryId() const
{
    return goodsTypeId->currentIndex() < 0 ? 0 : goodsTypeId->currentData().toInt();
}

bool goodsedit::Init()
{
    // Stored categories only: one typed in the categories window and not yet saved is not offered.
    if (const ca* types = app().GoodsType.get()) {
        // The item shows the trimmed name and carries the id as its data. Later lookups go by the
        // id, so two categories with the same name stay distinct.
        const int name = types->fieldIndex(u"GoodsTypeName"), id = types->fieldIndex(u"GoodsTypeId");
        for (int row : types->storedRowIds())
            goodsTypeId->addItem(types->originalAt(row, name).toString().trimmed(), types->originalAt(row, id).toInt());
    }
    if (m_mode == EditMode) {
        // Leaving here with false keeps showGoods from running without a row that was read
        // successfully.
        if (!GoodsRow.read(app().Goods.get(), m_goodsId))
            return false;
        setMode(EditMode);
        showGoods();
    } else {
        setMode(AddMode);
        // The list must be filled by now, as findData searches its items. Qt selects the first
        // item added to an empty box, so setting the index is needed even without a preset: an id
        // not found gives -1, which leaves no category chosen.
        goodsTypeId->setCurrentIndex(goodsTypeId->findData(m_presetCategory));
        applyCategory(m_presetCategory);
    }
    // The required category first while none is chosen, as the form lists it before the name.
    if (categoryId() == 0)
        goodsTypeId->setFocus();
    else
        GoodsName->setFocus();
    return operationform::Init();
}

// Called by Init and again after each save. Dropping the goods id in add mode makes the next save
// a new goods instead of a second change to the last one. The stock box takes input only for a new
// goods; in edit mode it merely shows the stored figure.
void goodsedit::setMode(int mode)
{
    m_mode = mode;
    if (mode == AddMode)
        m_goodsId = 0;
    const QString caption = mode == AddMode ? QStringLiteral("添加货品") : QStringLiteral("修改货品");
    setWindowTitle(caption);
    Title->setText(caption);
    GoodsStorage->setEnabled(mode == AddMode);
}

// Puts the category's unit and both stock limits into the boxes, replacing what they held, in
// either mode. An id of 0 or one without a stored row gives an empty unit and zero limits.
void goodsedit::applyCategory(int typeId)
{
    const ca* types = app().GoodsType.get();
    const auto row =
        types && typeId != 0 ? types->storedRow(QStringLiteral("GoodsTypeId"), typeId) : std::nullopt;
    // Without a row this yields an invalid QVariant, which converts to an empty string or 0. The
    // field index is looked up only when there is a row, so a null types is never dereferenced.
    auto value = [&](QStringView field) { return row ? row->at(types->fieldIndex(field)) : QVariant(); };
    GoodsUnits->setText(value(u"GoodsTypeUnits").toString().trimmed());
    GoodsUpStorage->setValue(Currency::fromTicks(value(u"GoodsTypeUpStorage").toLongLong()));
    GoodsDownStorage->setValue(Currency::fromTicks(value(u"GoodsTypeDownStorage").toLongLong()));
}

// Four places go through this list: fitting the boxes to their fields, loading, gathering and
// clearing. A text field added here takes part in all of them.
QList<std::pair<xptextbox*, QString>> goodsedit::textBoxes() const
{
    return {{GoodsName, QStringLiteral("GoodsName")},   {GoodsPinYin, QStringLiteral("GoodsPinYin")},
            {GoodsUnits, QStringLiteral("GoodsUnits")}, {GoodsKey, QStringLiteral("GoodsKey")},
            {GoodsCode, QStringLiteral("GoodsCode")},   {GoodsMemo, QStringLiteral("GoodsMemo")}};
}

// The order must not vary between calls, because m_shown is matched to this list by index.
// GoodsStorage is left out since it travels separately, as the record's opening stock.
QList<std::pair<NumberBox*, QString>> goodsedit::figureBoxes() const
{
    return {{GoodsInPrice, QStringLiteral("GoodsInPrice")},
            {GoodsOutPrice, QStringLiteral("GoodsOutPrice")},
            {GoodsUpStorage, QStringLiteral("GoodsUpStorage")},
            {GoodsDownStorage, QStringLiteral("GoodsDownStorage")},
            {GoodsCost, QStringLiteral("GoodsCost")}};
}

void goodsedit::showGoods()
{
    const ca& g = *app().Goods;
    const int row = g.find(QStringLiteral("GoodsId"), m_goodsId);
    goodsTypeId->setCurrentIndex(goodsTypeId->findData(g.integer(QStringLiteral("GoodsTypeId"), row)));
    for (const auto& [box, field] : textBoxes())
        box->setText(g.text(field, row).trimmed());
    m_shown.clear();
    for (const auto& [box, field] : figureBoxes()) {
        box->setValue(g.currency(field, row));
        // The value is read back from the box, not taken from the cursor. If a box held 1.2345 as
        // 1.23, remembering 1.2345 would make an untouched figure look changed.
        m_shown.append(box->value());
    }
    GoodsStorage->setValue(g.currency(Storage, row));
}

GoodsRecord goodsedit::record() const
{
    GoodsRecord r;
    // An id of 0 goes with a record that is to be added.
    r.goodsId = m_mode == AddMode ? 0 : m_goodsId;
    r.categoryId = categoryId();
    for (const auto& [box, field] : textBoxes())
        r.texts.append({field, box->text()});
    const auto figures = figureBoxes();
    // A new goods sends every figure, without looking at m_shown. A changed one sends only those
    // that differ from what was shown: if just the purchase price goes from 10 to 12, GoodsInPrice
    // is the single figure in the record. Texts, by contrast, are sent in full each time.
    for (int i = 0; i < figures.size(); ++i)
        if (m_mode == AddMode || figures[i].first->value() != m_shown.value(i))
            r.figures.append({figures[i].second, figures[i].first->value()});
    r.openingStock = GoodsStorage->value();
    r.uniqueName = check->isChecked();
    return r;
}

// Returns true only once the record is stored. Refusals that concern one box put the focus there,
// so the operator can correct it and try again; a general failure leaves the focus alone. The
// record comes by reference because a confirmed repeat is noted in it.
bool goodsedit::saved(GoodsRecord& r)
{
    switch (r.save(app())) {
    case GoodsRecord::Outcome::Saved:
        return true;
    case GoodsRecord::Outcome::Failed:
        Msg::error(r.refusal());
        return false;
    case GoodsRecord::Outcome::NoName:
        Msg::info(r.refusal());
        GoodsName->setFocus();
        return false;
    case GoodsRecord::Outcome::NoCategory:
        Msg::info(r.refusal());
        goodsTypeId->setFocus();
        return false;
    case GoodsRecord::Outcome::OpeningOutOfRange:
        Msg::info(r.refusal());
        GoodsStorage->setFocus();
        return false;
    case GoodsRecord::Outcome::NameTaken:
        Msg::info(r.refusal());
        GoodsName->setFocus();
        return false;
    case GoodsRecord::Outcome::KeyTaken:
        // A repeated key is the one refusal the operator may override. The second attempt goes
        // through the same switch, so a different refusal is still reported.
        if (Msg::confirm(r.refusal())) {
            r.repeatedKeyAllowed = true;
            return saved(r);
        }
        GoodsKey->setFocus();
        GoodsKey->selectAll();
        return false;
    }
    // Reached only by a value outside the cases above, which counts as not saved.
    return false;
}

void goodsedit::OverClick()
{
    // The record is gathered before setMode, which would clear the goods id and turn a change into
    // an addition. After a refusal the mode and the boxes stay as they were.
    GoodsRecord r = record();
    if (!saved(r))
        return;
    setMode(AddMode);
    if (!AfterClear->isChecked())
        clearBoxes();
    Msg::info(QStringLiteral("添加成功！"));
    GoodsName->setFocus();
    if (!AfterRelease->isChecked())
        close();
}

// The category and the two stock limits are not touched, so the next goods of a series starts with
// them.
void goodsedit::clearBoxes()
{
    for (const auto& [box, field] : textBoxes())
        box->clear();
    // The list needs one element type, and price and amount pointers differ, hence the casts to
    // their common base.
    for (NumberBox* box : {static_cast<NumberBox*>(GoodsInPrice), static_cast<NumberBox*>(GoodsOutPrice),
                           static_cast<NumberBox*>(GoodsCost), static_cast<NumberBox*>(GoodsStorage)})
        box->setValue(Currency());
}

bool goodsedit::KeyPress(QKeyEvent* event)
{
    // Only Escape without modifiers is handled, and it closes the window just as Cancel does.
    // False leaves any other key to the caller.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    close();
    return true;
}
