/*
 * Supplies made-up data for the template designer: a few fixed rows and some document-level
 * values, chosen by the template's file name. forTemplate pairs a field list with a row table and
 * named values; the private constructor loads the rows into a MemoryCursor and wraps it in a
 * SourceReportData, which answers the calls of the ReportData interface. Rows carry no field
 * names, so a table must keep the column order of the field list it is paired with.
 */
#include "ui/screens/reportedit/TemplateSample.h"

#include "core/datalib/Schema.h"
#include "core/proc/Clock.h"
#include "ui/report/LabelData.h"
#include "ui/screens/storagerecount/storagerecount.h"
#include "ui/screens/transbase/transbase.h"

#include <QFileInfo>

namespace {

// Amounts and quantities enter a row as the tick count of a Currency in a qlonglong; a bare number
// in their place would be taken as that many ticks.
QVariant money(const char* text)
{
    return qlonglong(Currency::fromText(QString::fromLatin1(text)).ticks());
}

QVariant text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Paired with transbase::lineFields(). The amount is quantity times price, as in 24 × 1.2 = 28.8,
// so keep the three in step when changing a row.
QVector<MemoryCursor::Values> documentLines()
{
    // 类别, 品名规格, 单位, 数量, 单价, 金额, 编号, 条码, 成本价, GoodsId
    return {
        {text("文具"), text("订书机 12号"), text("个"), money("2"), money("15.5"), money("31"), text("A001"),
         text("6901234500011"), money("14.8"), 1},
        {text("笔类"), text("黑色签字笔 0.5mm"), text("支"), money("24"), money("1.2"), money("28.8"),
         text("B012"), text("6901234500028"), money("1.1"), 2},
        {text("纸张"), text("A4 复印纸 70g"), text("包"), money("10"), money("22"), money("220"),
         text("C003"), text("6901234500035"), money("21.5"), 3},
    };
}

// Paired with storagerecount::rowFields(); the last two values are plain integer ids, not ticks.
QVector<MemoryCursor::Values> countedGoods()
{
    // 编号, 品名规格, 单位, 库存量, GoodsStorageNow, GoodsStorageTmp, GoodsCode, GoodsPinYin, GoodsMemo,
    // GoodsCost, GoodsTypeId, GoodsId
    return {
        {text("A001"), text("订书机 12号"), text("个"), money("12"), money("0"), money("0"),
         text("6901234500011"), text("DSJ"), text("12号钉"), money("14.8"), 1, 1},
        {text("B012"), text("黑色签字笔 0.5mm"), text("支"), money("140"), money("0"), money("0"),
         text("6901234500028"), text("HSQZB"), text(""), money("1.1"), 2, 2},
        {text("C003"), text("A4 复印纸 70g"), text("包"), money("35"), money("0"), money("0"),
         text("6901234500035"), text("AFYZ"), text("每箱 5 包"), money("21.5"), 3, 3},
    };
}

QVector<MemoryCursor::Values> labelledGoods()
{
    // 品名规格, 编号, 单位, 条码
    return {
        {text("订书机 12号"), text("A001"), text("个"), text("6901234500011")},
        {text("黑色签字笔 0.5mm"), text("B012"), text("支"), text("6901234500028")},
        {text("A4 复印纸 70g"), text("C003"), text("包"), text("6901234500035")},
    };
}

FieldList labelFields()
{
    // Schema::field is dereferenced untested, so a source named by LabelData must exist in the
    // schema.
    FieldList fields;
    for (const auto& [name, source] : report::LabelData::fields())
        fields.append(Field{name, FieldType::Text, Schema::field(source)->width});
    return fields;
}

} // namespace

TemplateSample::TemplateSample(const FieldList& fields, QVector<MemoryCursor::Values> rows,
                               report::SourceReportData::NamedValues named)
    : m_rows(fields)
{
    // The rows go in before inEntryOrder is asked for their order.
    m_rows.load(std::move(rows));
    m_data = std::make_unique<report::SourceReportData>(
        m_rows, report::SourceReportData::inEntryOrder(m_rows), std::move(named));
}

std::unique_ptr<report::ReportData> TemplateSample::forTemplate(const QString& path)
{
    // Lower case makes the match ignore case. Only the last suffix is dropped, so a copy named
    // trans2.old.xyz counts as unknown.
    const QString name = QFileInfo(path).completeBaseName().toLower();
    if (name == QLatin1String("label"))
        return std::unique_ptr<report::ReportData>(new TemplateSample(labelFields(), labelledGoods(), {}));
    if (name == QLatin1String("storagerecount"))
        return std::unique_ptr<report::ReportData>(
            new TemplateSample(storagerecount::rowFields(), countedGoods(), {}));
    using Named = report::SourceReportData::NamedValues;
    const Named supplier = {{QStringLiteral("供货单位"), QStringLiteral("示例文具供应公司")},
                            {QStringLiteral("供货单位部门"), QStringLiteral("文具供应商")}};
    const Named recipient = {{QStringLiteral("领用人"), QStringLiteral("张三")},
                             {QStringLiteral("领用人部门"), QStringLiteral("行政部")}};
    const Named kind = {{QStringLiteral("变动类型"), QStringLiteral("盘盈")}};
    const bool in = name == QLatin1String("trans2"), out = name == QLatin1String("trans1"),
               other = name == QLatin1String("trans3");
    // trans1 gives CK, trans3 QT; trans2 and unknown names give RK. The number is the prefix,
    // today as eight digits, then 001.
    const QString prefix = out ? QStringLiteral("CK") : other ? QStringLiteral("QT") : QStringLiteral("RK");
    Named named = {{QStringLiteral("单号"),
                    prefix + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001")},
                   {QStringLiteral("日期"), Clock::today()}};
    // An unknown template gets all three groups, so that none of their names is absent from the
    // designer.
    named += in ? supplier : out ? recipient : other ? kind : supplier + recipient + kind;
    named.append({QStringLiteral("备注"), QStringLiteral("示例单据")});
    return std::unique_ptr<report::ReportData>(
        new TemplateSample(transbase::lineFields(), documentLines(), named));
}
