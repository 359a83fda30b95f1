/*
 * Sets up the category editor on top of MasterDataForm and adds a check against repeated names.
 * The grid edits the application's shared category set directly, so there is no copy to write back
 * from here. validate() groups the grid's rows by name, and a repeat makes it return false with
 * the cursor on the offending row.
 */
#include "ui/screens/goodstype/goodstype.h"

#include "ui/classlib/xpcheckbox.h"
#include "ui/classlib/xpgrid.h"
#include "ui/classlib/xplabel.h"
#include "core/data/AppState.h"
#include "core/proc/Gbk.h"
#include "core/proc/MessageLayer.h"

#include <QBoxLayout>
#include <QMap>

namespace {

// A name as it is compared: trailing blanks do not count.
QString comparedName(QString name)
{
    // Only blanks at the end are dropped: "A  " equals "A", while " A" remains a different name.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

} // namespace

// The base gets the table and its key, then the two things that stand against deleting a category,
// goods and subcategories, each with its message.
goodstype::goodstype(QWidget* parent)
    : MasterDataForm({QStringLiteral("GoodsType"), QStringLiteral("GoodsTypeId"), QStringLiteral("Goods"),
                      QStringLiteral("此类别下已存在货品，请先删除货品后才能删除此分类！"),
                      QStringLiteral("GoodsTypeParentId"),
                      QStringLiteral("此类别下还有子类别，请先删除子类别后才能删除此分类！")},
                     parent),
      check(new xpcheckbox(QStringLiteral("禁止类别名重复"), Xpshape1))
{
    setObjectName(QStringLiteral("goodstype"));
    setWindowTitle(QStringLiteral("货品类别"));
    Xplabel1->setText(QStringLiteral("货品类别"));
    Xplabel2->setText(QStringLiteral(
        "货品的分类设置。设置参考单位、参考上限、参考下限后，在货品资料中添加货品时，能够提高录入速度。"));
    check->setObjectName(QStringLiteral("check"));
    check->setChecked(true);
    listLayout->addWidget(check);

    Xpgrid1->addColumn(QStringLiteral("类别名称"), QStringLiteral("GoodsType.GoodsTypeName"), 140);
    Xpgrid1->addColumn(QStringLiteral("参考单位"), QStringLiteral("GoodsType.GoodsTypeUnits"), 80);
    Xpgrid1->addColumn(QStringLiteral("参考上限"), QStringLiteral("GoodsType.GoodsTypeUpStorage"), 90,
                       QString(), QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("参考下限"), QStringLiteral("GoodsType.GoodsTypeDownStorage"), 90,
                       QString(), QStringLiteral("amount"));
    Xpgrid1->addColumn(QStringLiteral("备注"), QStringLiteral("GoodsType.GoodsTypeMemo"), 200);
    Xpgrid1->setRecordSource(app().GoodsType.get());
    resize(760, 460);
}

bool goodstype::validate()
{
    if (!check->isChecked() || !RecordSource())
        return true;
    // In the grid's order, and by GBK bytes, so that the first repeated name in ascending byte order is the
    // one reported, on its second row as the grid shows it.
    RowView& shown = *Xpgrid1->view();
    // The map sorts by name and each list keeps grid order. For rows "B", "A", "B", "A " it holds
    // A: 1, 3 and B: 0, 2, so row 3 is reported. Blank names are compared like the others.
    QMap<QByteArray, QList<int>> rowsByName;
    for (int row = 0; row < shown.count(); ++row)
        rowsByName[Gbk::encode(comparedName(shown.text(QStringLiteral("GoodsTypeName"), row)))].append(row);
    for (auto it = rowsByName.cbegin(); it != rowsByName.cend(); ++it) {
        if (it->size() < 2)
            continue;
        const int second = it->at(1);
        shown.setCurrent(second);
        Xpgrid1->setCurrentIndex(Xpgrid1->model()->index(second, 0));
        Xpgrid1->setFocus();
        Msg::info(QStringLiteral("名称“") + shown.text(QStringLiteral("GoodsTypeName"), second).trimmed() +
                  QStringLiteral("”重复！"));
        // Only one repeat is reported at a time; a further one shows at the next validation.
        return false;
    }
    return true;
}
