/*
 * Records stock changes whose document kind is not fixed but is the id of the type picked in
 * Choice. buildChoices fills that list from the shared TransType table, documentKind hands the
 * picked id to the base class, and showDirection looks the type up again to display its direction.
 * Saving refreshes the direction before the base class takes over, and saved() then closes or
 * locks the window.
 */
#include "ui/screens/transother/transother.h"

#include "ui/classlib/exit_.h"
#include "ui/classlib/new_.h"
#include "ui/classlib/select_.h"
#include "ui/classlib/xpcombobox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xptextbox.h"
#include "core/data/AppState.h"
#include "core/proc/Gbk.h"
#include "core/proc/MessageLayer.h"

#include <algorithm>

transother::transother(QWidget* parent)
    : transbase({QStringLiteral("其它库存变动"), QStringLiteral("等待出入库的货品列表"), QStringLiteral("QT"),
                 QStringLiteral("GoodsInPrice"), QStringLiteral("类型"), 0,
                 QStringLiteral("report/Trans3.txt"), QStringLiteral("变动类型")},
                parent),
      TransTypeType(new xptextbox(Xpshape1))
{
    setObjectName(QStringLiteral("transother"));
    Choice->setObjectName(QStringLiteral("TransTypeId"));
    TransTypeType->setObjectName(QStringLiteral("TransTypeType"));
    TransTypeType->setEnabled(false);
    TransTypeType->setAccessibleName(QStringLiteral("出入库"));
    TransTypeType->setFixedWidth(60);
    choiceLayout->addWidget(TransTypeType);
    SelectCust->hide();
    New->hide();
    Exit1->show();
    // Unlike activated, currentIndexChanged also fires when code changes the index, so clearing or
    // refilling the list updates the direction too.
    connect(Choice, &QComboBox::currentIndexChanged, this, &transother::showDirection);
}

void transother::openScreen(const QStringList&)
{
    xpform::open<transother>();
}

int transother::documentKind() const
{
    return choiceValue();
}

void transother::buildChoices()
{
    Choice->clear();
    const ca* kinds = app().TransType.get();
    if (!kinds)
        return;
    // Stored types only: one typed in the types window and not yet saved is not offered.
    const int name = kinds->fieldIndex(u"TransTypeName"), id = kinds->fieldIndex(u"TransTypeId");
    // originalAt reads the stored values, so a rename still being edited appears under its old
    // name.
    QList<std::pair<QString, int>> byName;
    for (int row : kinds->storedRowIds())
        byName.append({kinds->originalAt(row, name).toString().trimmed(), kinds->originalAt(row, id).toInt()});
    // Names are ordered by Gbk::compare; the stable sort leaves types with equal names in their
    // stored order.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const auto& a, const auto& b) { return Gbk::compare(a.first, b.first) < 0; });
    for (const auto& [name, id] : byName)
        Choice->addItem(name, id);
}

// The field is emptied when the table is absent, the choice is 0 or no stored row has that id.
void transother::showDirection()
{
    const ca* kinds = app().TransType.get();
    const auto row = kinds && choiceValue() != 0
                         ? kinds->storedRow(QStringLiteral("TransTypeId"), choiceValue())
                         : std::nullopt;
    TransTypeType->setText(row ? row->at(kinds->fieldIndex(u"TransTypeType")).toString().trimmed()
                               : QString());
}

// The type's direction may have been changed since it was picked, and that does not fire the index
// signal, so it is read again here.
void transother::Save1Click()
{
    showDirection();
    transbase::Save1Click();
}

void transother::saved()
{
    // Any answer but Yes leaves the window open and locked.
    if (Msg::box(QStringLiteral("保存成功！\n\n是否退出？"), QStringLiteral("恭喜"), Msg::Icon::Question,
                 Msg::Yes | Msg::No) == Msg::Yes) {
        close();
        return;
    }
    setLocked(true);
    Xpgrid1->setFocus();
}
