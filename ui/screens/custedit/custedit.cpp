/*
 * Takes the data of one partner from the operator and saves it through PartnerRecord. textBoxes()
 * pairs the boxes with their fields and drives the fitting, loading, gathering and clearing alike;
 * the category travels separately, as an id. Init() must fill the category list before
 * showPartner() selects in it, and must read the row before it is shown. m_custId decides between
 * changing and adding, and OverClick() sets it to 0 after a successful save.
 */
#include "ui/screens/custedit/custedit.h"

#include "ui/classlib/cancel.h"
#include "ui/classlib/over.h"
#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/EditedRow.h"
#include "core/data/PartnerRecord.h"
#include "core/data/AppState.h"
#include "core/proc/MessageLayer.h"
#include "core/proc/TOPY.h"
#include "ui/screens/cust/cust.h"

#include <QGridLayout>

#include <algorithm>
#include <QKeyEvent>

namespace {

// The key field and the table by which Init() reads the partner afresh before it is shown.
const EditedRow PartnerRow(QStringLiteral("CustId"), QStringLiteral("Cust"));

} // namespace

// Only builds and lays out the boxes. The partner is read in Init(), which can still refuse the
// window when that fails.
custedit::custedit(int direction, int custId, QWidget* parent)
    : operationform(parent), CustTypeId(new xpcombobox(Xpshape1)), CustName(new xptextbox(Xpshape1)),
      CustPinYin(new xptextbox(Xpshape1)), CustContName(new xptextbox(Xpshape1)),
      CustMobile(new xptextbox(Xpshape1)), CustPhone(new xptextbox(Xpshape1)),
      CustFax(new xptextbox(Xpshape1)), CustPostCode(new xptextbox(Xpshape1)),
      CustAddress(new xptextbox(Xpshape1)), CustEmail(new xptextbox(Xpshape1)),
      CustWeb(new xptextbox(Xpshape1)), CustBank(new xptextbox(Xpshape1)),
      CustBankCode(new xptextbox(Xpshape1)), CustTaxCode(new xptextbox(Xpshape1)),
      CustMemo(new xptextbox(Xpshape1)), AfterRelease(new xpcheckbox(QStringLiteral("连续添加"), Xpshape1)),
      AfterClear(new xpcheckbox(QStringLiteral("完成后保留上次信息"), Xpshape1)), Over(new over(Xpshape1)),
      Cancel(new cancel(Xpshape1)),
      m_direction(direction == AppState::_CustIn ? AppState::_CustIn : AppState::_CustOut), m_custId(custId)
{
    setObjectName(QStringLiteral("custedit"));
    const QString caption = cust::captionOf(m_direction);
    setWindowTitle(caption);
    Title->setText(caption);

    // Two boxes a row, the long ones alone, so that the tab order by position follows the record.
    struct Box
    {
        const char16_t* label;
        QWidget* box;
        const char* name;
        // A wide box takes a row of its own.
        bool wide;
    };
    // This order fixes the places in the grid and the numbers of the label names. A new text field
    // needs an entry here as well as in textBoxes().
    const QList<Box> boxes = {{u"名称", CustName, "CustName", false},
                              {u"类别", CustTypeId, "CustTypeId", false},
                              {u"拼音首字", CustPinYin, "CustPinYin", false},
                              {u"联系人", CustContName, "CustContName", false},
                              {u"手机", CustMobile, "CustMobile", false},
                              {u"联系电话", CustPhone, "CustPhone", false},
                              {u"传真", CustFax, "CustFax", false},
                              {u"邮编", CustPostCode, "CustPostCode", false},
                              {u"联系地址", CustAddress, "CustAddress", true},
                              {u"电子邮件", CustEmail, "CustEmail", false},
                              {u"网站", CustWeb, "CustWeb", false},
                              {u"开户行", CustBank, "CustBank", false},
                              {u"帐号", CustBankCode, "CustBankCode", false},
                              {u"税号", CustTaxCode, "CustTaxCode", true},
                              {u"备注", CustMemo, "CustMemo", true}};
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    int row = 0, column = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        // A wide box cannot begin in the right half, so a half-filled row is ended first. In the
        // present list each wide box already meets column 0: eight narrow boxes fill rows 0 to 3,
        // and the address starts row 4.
        if (b.wide && column != 0) {
            ++row;
            column = 0;
        }
        auto* label = new xplabel(QString::fromUtf16(b.label) + QStringLiteral("："), Xpshape1);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setBuddy(b.box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b.box->setObjectName(QString::fromLatin1(b.name));
        form->addWidget(label, row, column);
        // Labels stand in columns 0 and 2, boxes in 1 and 3. A wide box spans columns 1 to 3,
        // running over the second label column.
        form->addWidget(b.box, row, column + 1, 1, b.wide ? 3 : 1);
        // A narrow pair moves on by two, 0 to 2 to 4, and a wide one goes straight to 4; reaching
        // 4 starts the next row.
        column = b.wide ? 4 : column + 2;
        if (column >= 4) {
            ++row;
            column = 0;
        }
    }
    // Only the box columns stretch, and equally, so the labels keep their width when the window
    // grows.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnMinimumWidth(1, 170);
    form->setColumnMinimumWidth(3, 170);

    AfterRelease->setObjectName(QStringLiteral("AfterRelease"));
    AfterClear->setObjectName(QStringLiteral("AfterClear"));
    Over->setObjectName(QStringLiteral("Over"));
    Cancel->setObjectName(QStringLiteral("Cancel"));
    // Matches AfterRelease, which starts clear: the connection below acts only when that box
    // changes, so the first state has to be set by hand.
    AfterClear->setEnabled(false);
    CustTypeId->setEditable(false);

    auto* options = new QHBoxLayout;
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

    // textEdited comes from typing, not from setText(), so loading a partner leaves its stored
    // initials alone. Each later edit of the name replaces the initials, including any typed by
    // hand.
    connect(CustName, &QLineEdit::textEdited, this,
            [this](const QString& name) { CustPinYin->setText(TOPY(name.trimmed())); });
    // Only enables or disables the box; its tick survives, and OverClick() reads the tick whatever
    // the enabled state.
    connect(AfterRelease, &QCheckBox::toggled, AfterClear, &QWidget::setEnabled);
    connect(Over, &QPushButton::clicked, this, [this] { OverClick(); });
    setDefaultButton(Over);
    connect(Cancel, &QPushButton::clicked, this, &QWidget::close);
    for (const auto& [box, field] : textBoxes())
        box->fitField(field);
    // Never lower than the form needs, or its boxes are squeezed below their height.
    resize(560, std::max(400, sizeHint().height()));
}

int custedit::categoryId() const
{
    return CustTypeId->currentIndex() < 0 ? 0 : CustTypeId->currentData().toInt();
}

// The category is missing because it is a choice of id and not a text. The list is built anew on
// each call, and a field added here is at once loaded, saved and cleared with the others.
QList<std::pair<xptextbox*, QString>> custedit::textBoxes() const
{
    return {{CustName, QStringLiteral("CustName")},         {CustPinYin, QStringLiteral("CustPinYin")},
            {CustContName, QStringLiteral("CustContName")}, {CustMobile, QStringLiteral("CustMobile")},
            {CustPhone, QStringLiteral("CustPhone")},       {CustFax, QStringLiteral("CustFax")},
            {CustPostCode, QStringLiteral("CustPostCode")}, {CustAddress, QStringLiteral("CustAddress")},
            {CustEmail, QStringLiteral("CustEmail")},       {CustWeb, QStringLiteral("CustWeb")},
            {CustBank, QStringLiteral("CustBank")},         {CustBankCode, QStringLiteral("CustBankCode")},
            {CustTaxCode, QStringLiteral("CustTaxCode")},   {CustMemo, QStringLiteral("CustMemo")}};
}

bool custedit::Init()
{
    // Stored categories only, whatever the categories window has typed and not saved.
    if (const ca* types = app().CustType.get()) {
        const int name = types->fieldIndex(u"CustTypeName"), id = types->fieldIndex(u"CustTypeId"),
                  side = types->fieldIndex(u"CustType");
        // Each item carries the category's id as its data; showPartner() searches by it and
        // categoryId() returns it.
        for (int row : types->storedRowIds())
            if (types->originalAt(row, side).toInt() == m_direction)
                CustTypeId->addItem(types->originalAt(row, name).toString().trimmed(),
                                    types->originalAt(row, id).toInt());
    }
    // A combo box selects its first item when it is filled. Undoing that makes the operator
    // choose, instead of a new partner silently landing in the first category.
    CustTypeId->setCurrentIndex(-1);
    if (m_custId != 0) {
        // A failed read ends here with false, before the boxes are filled and before the base
        // Init() runs, so stale data is not offered for editing.
        if (!PartnerRow.read(app().Cust.get(), m_custId))
            return false;
        showPartner();
    }
    CustName->setFocus();
    return operationform::Init();
}

void custedit::showPartner()
{
    const ca& c = *app().Cust;
    // Looked up by id after the read in Init(), because the partner's position in the shared
    // cursor is not kept anywhere in this class.
    const int row = c.find(QStringLiteral("CustId"), m_custId);
    // findData() gives -1 when the category is not in this direction's list; the box then shows
    // nothing and categoryId() returns 0.
    CustTypeId->setCurrentIndex(CustTypeId->findData(c.integer(QStringLiteral("CustTypeId"), row)));
    for (const auto& [box, field] : textBoxes())
        box->setText(c.text(field, row).trimmed());
}

// The outcomes other than Saved return before m_custId and the boxes are touched, so the operator
// can correct the entry and press the button again for the same partner.
void custedit::OverClick()
{
    PartnerRecord r;
    r.custId = m_custId;
    r.categoryId = categoryId();
    // The texts go over as typed, without trimming at this point.
    for (const auto& [box, field] : textBoxes())
        r.texts.append({field, box->text()});
    switch (r.save(app())) {
    case PartnerRecord::Outcome::Saved:
        break;
    case PartnerRecord::Outcome::Failed:
        Msg::error(r.refusal());
        return;
    // The focus goes to the box that has to be filled in, here the name and in the next case the
    // category.
    case PartnerRecord::Outcome::NoName:
        Msg::info(r.refusal());
        CustName->setFocus();
        return;
    case PartnerRecord::Outcome::NoCategory:
        Msg::info(r.refusal());
        CustTypeId->setFocus();
        return;
    }
    // Without this, the next save of a continuous entry would overwrite the partner just stored.
    // After changing partner 12, for example, the id is 0 and the next name becomes a new record.
    m_custId = 0;
    setWindowTitle(QStringLiteral("添加"));
    // Only the texts are cleared. The chosen category stays in either case, which suits entering
    // several partners of one category.
    if (!AfterClear->isChecked())
        for (const auto& [box, field] : textBoxes())
            box->clear();
    Msg::info(QStringLiteral("保存成功！"));
    CustName->setFocus();
    // Comes last, after the message. With continuous adding ticked the window stays open, ready
    // with the focus in the name.
    if (!AfterRelease->isChecked())
        close();
}

bool custedit::KeyPress(QKeyEvent* event)
{
    // Only a plain Escape closes the window; with a modifier held it is reported as unused, like
    // the other keys.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    close();
    return true;
}
