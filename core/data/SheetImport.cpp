/*
 * Imports the rows of a spreadsheet as goods or as partners of one direction. The constructor
 * finds the header row and maps columns to fields, and setMapping() can change that mapping.
 * checkRows() runs parse() on each row below the header; check() only reports the result, while
 * write() takes the accepted rows on into one unit of work. There createCategories() comes first,
 * because writeGoods() and writePartners() need the category ids it returns. The position of a
 * field in fields() is the index that the mapping and the parsed values share.
 */
#include "core/data/SheetImport.h"

#include "core/data/AppState.h"
#include "core/data/SettingsStore.h"
#include "core/data/StockPosting.h"
#include "core/data/UnitOfWork.h"
#include "core/proc/CellNumber.h"
#include "core/proc/Gbk.h"
#include "core/proc/NumberMask.h"
#include "core/proc/TOPY.h"

#include <QHash>
#include <QPointer>

namespace {

using ImportField = SheetImport::Field;
using Kind = SheetImport::Kind;

// How far down a header row is looked for, under a title block or a merged group row.
constexpr int HeaderSearchRows = 30;
// How much of a refused cell a reason quotes.
constexpr int QuotedChars = 24;
// Progress is reported once per this many rows, so that long sheets do not spend their time on the
// display.
constexpr int ProgressStep = 1000;

// A caption as compared: without blanks and a closing colon, so that "品名 规格：" names 品名规格.
QString normalised(const QString& caption)
{
    // Inner blanks go too, including the ideographic space U+3000. The loop takes off several
    // closing colons, ASCII or full-width (U+FF1A).
    QString s = caption;
    s.remove(QLatin1Char(' ')).remove(QChar(0x3000)).remove(QLatin1Char('\t'));
    s = s.trimmed();
    while (s.endsWith(QLatin1Char(':')) || s.endsWith(QChar(0xFF1A)))
        s.chop(1);
    return s;
}

// A cell as a reason quotes it: cut to a readable length.
QString quoted(const QString& cell)
{
    return cell.size() <= QuotedChars ? cell : cell.left(QuotedChars) + QStringLiteral("…");
}

// "A" for the first column, "AB" for the 28th: as the spreadsheet program heads them.
QString columnName(int column)
{
    // Letters are digits from 1 to 26 with no zero, hence the "- 1" in both steps. Column 27
    // starts as c = 28: 27 % 26 = 1 gives "B", then c = 27 / 26 = 1 gives "A", so the name is
    // "AB".
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// The width is counted in GBK bytes, as parse() measures it, not in characters.
ImportField text(const char* name, const char16_t* caption, int width, QStringList others = {})
{
    return {QString::fromLatin1(name), QString::fromUtf16(caption), others, Kind::Text, width, false};
}

// The width stays 0 because parse() limits numbers by range and decimals instead.
ImportField number(const char* name, const char16_t* caption, Kind kind, QStringList others = {})
{
    return {QString::fromLatin1(name), QString::fromUtf16(caption), others, kind, 0, false};
}

// The rows a read gives through the statement seam (integers as qint64, texts as QString); no value when it
// fails, so that a failed read is never taken for an empty table.
std::optional<QVector<QVariantList>> query(ODBCConn* conn, const QString& sql, const QVariantList& binds = {})
{
    const std::unique_ptr<Statement> st = conn ? conn->prepare(sql) : nullptr;
    if (!st)
        return std::nullopt;
    // Statement parameters count from 1.
    for (int i = 0; i < binds.size(); ++i)
        st->bind(i + 1, binds[i]);
    QVector<QVariantList> rows;
    for (Statement::Step step = st->step(); step != Statement::Step::Done; step = st->step()) {
        if (step == Statement::Step::Failed)
            return std::nullopt;
        QVariantList row;
        // A cell that is neither integer nor text becomes a null QVariant, which callers read as 0
        // or as an empty text.
        for (int c = 0; c < st->columnCount(); ++c)
            row << (st->cell(c) == Statement::Cell::Integer ? QVariant(st->int64(c))
                    : st->cell(c) == Statement::Cell::Text  ? QVariant(st->string(c))
                                                            : QVariant());
        rows << row;
    }
    return rows;
}

} // namespace

// The importable fields of a target, with the captions that name them. The order matters within
// one import, since columns and values refer to fields by position; code that needs a certain
// field looks it up by name through fieldIndex().
QList<SheetImport::Field> SheetImport::fields(Target target)
{
    if (target == Target::Goods) {
        ImportField name = text("GoodsName", u"品名规格", 50);
        name.required = true;
        // Built as a text so that the width limit applies, then marked as a category, because the
        // cell holds a name that has to be turned into an id.
        ImportField category = text("GoodsTypeId", u"货品类别", 20, {QStringLiteral("类别")});
        category.kind = Kind::Category;
        return {name,
                text("GoodsUnits", u"单位", 20),
                text("GoodsKey", u"编号", 20),
                text("GoodsCode", u"条码", 20),
                category,
                number("GoodsInPrice", u"参考入库价", Kind::Price),
                number("GoodsOutPrice", u"参考出库价", Kind::Price),
                number("GoodsUpStorage", u"库存上限", Kind::Quantity),
                number("GoodsDownStorage", u"库存下限", Kind::Quantity),
                number("GoodsStorage", u"初始库存", Kind::Quantity, {QStringLiteral("库存量")}),
                number("GoodsCost", u"成本价", Kind::Price),
                text("GoodsMemo", u"备注", 250)};
    }
    ImportField name = text("CustName", u"名称", 50);
    name.required = true;
    ImportField category = text("CustTypeId", u"类别", 50);
    category.kind = Kind::Category;
    return {category,
            name,
            text("CustContName", u"联系人", 50),
            text("CustMobile", u"手机", 50),
            text("CustPhone", u"联系电话", 50),
            text("CustFax", u"传真", 50),
            text("CustPostCode", u"邮编", 6),
            text("CustAddress", u"联系地址", 100),
            text("CustEmail", u"电子邮件", 50),
            text("CustWeb", u"网站", 50, {QStringLiteral("网址")}),
            text("CustBank", u"开户行", 50, {QStringLiteral("开户银行")}),
            text("CustBankCode", u"帐号", 50, {QStringLiteral("银行帐号")}),
            text("CustTaxCode", u"税号", 50),
            text("CustMemo", u"备注", 250)};
}

// Chooses as header the row, among the first HeaderSearchRows, that names the most fields. With a
// title in row 0, five known captions in row 1 and data below, row 1 wins with 5. When no caption
// is known, row 0 is taken with nothing mapped, and the columns can still be assigned by
// setMapping().
SheetImport::SheetImport(Target target, const SheetTable& sheet, AppState& state)
    : m_target(target), m_sheet(sheet), m_state(state), m_fields(fields(target))
{
    // Main and alternative captions lead to the same field. They are compared with normalised()
    // cells, so a caption listed in fields() must contain no blanks and no closing colon.
    QHash<QString, int> byCaption;
    for (int f = 0; f < m_fields.size(); ++f) {
        byCaption.insert(m_fields[f].caption, f);
        for (const QString& other : m_fields[f].captions)
            byCaption.insert(other, f);
    }
    // The mapping that row r would give as a header. The first column with a caption gets the
    // field; a later column with the same caption stays at -1.
    auto matches = [&](int r) {
        QList<int> mapping(m_sheet.columnCount(), -1);
        QSet<int> taken;
        for (int c = 0; c < m_sheet.columnCount(); ++c) {
            const int f = byCaption.value(normalised(caption(r, c)), -1);
            if (f >= 0 && !taken.contains(f)) {
                mapping[c] = f;
                taken.insert(f);
            }
        }
        return mapping;
    };
    int best = 0;
    const int searched = std::min(int(m_sheet.rows().size()), HeaderSearchRows);
    for (int r = 0; r < searched; ++r) {
        const QList<int> mapping = matches(r);
        // A blank row below the header reads its captions from above and so ties with it, but its
        // cells differ, and the header stays where it is.
        const int named = int(std::count_if(mapping.cbegin(), mapping.cend(), [](int f) { return f >= 0; }));
        // A tie goes to the lower row only when it repeats the row above: a header merged over two rows.
        if (m_header < 0 || named > best ||
            (named > 0 && named == best && m_sheet.rows()[r].cells == m_sheet.rows()[m_header].cells)) {
            m_header = r;
            best = named;
            m_mapping = mapping;
        }
    }
    // A sheet without rows has no header; the mapping still gets one entry for each column.
    if (m_header < 0)
        m_mapping = QList<int>(m_sheet.columnCount(), -1);
}

QString SheetImport::caption(int row, int column) const
{
    // An .xls file keeps a merged cell's text in its first cell only: a header cell merged down over two
    // rows is blank in the lower one, and reads from above.
    for (int r = row; r >= 0; --r) {
        const QString text = SheetTable::text(m_sheet.rows()[r].cells.value(column)).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QStringList SheetImport::headerCaptions() const
{
    QStringList captions;
    for (int c = 0; c < m_sheet.columnCount(); ++c)
        captions << (m_header < 0 ? QString() : caption(m_header, c));
    return captions;
}

// Assigns a field to a column, or nothing when the field is negative. A field belongs to one
// column at most, or the later column would overwrite the earlier one in parse(): giving field 3
// to column 4 frees the column that had it.
void SheetImport::setMapping(int column, int field)
{
    if (column < 0 || column >= m_mapping.size())
        return;
    if (field >= 0)
        for (int& f : m_mapping)
            if (f == field)
                f = -1;
    m_mapping[column] = field;
}

// Gives -1 for a name that the target does not have. Several callers index the values with the
// result directly, so the names they pass must stay in fields().
int SheetImport::fieldIndex(const QString& name) const
{
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields[f].name == name)
            return f;
    return -1;
}

// Has a meaning for partners only; the other methods ask for it just in their partner branch.
int SheetImport::direction() const
{
    return m_target == Target::Suppliers ? AppState::_CustIn : AppState::_CustOut;
}

// This name also serves as the counter from which new category ids are drawn.
QString SheetImport::categoryTable() const
{
    return m_target == Target::Goods ? QStringLiteral("GoodsType") : QStringLiteral("CustType");
}

// Turns one sheet row into typed values and appends a reason for each thing wrong with it, so that
// the operator sees all of a row's problems at once. A row with any reason must not be written:
// some of its values may be missing.
SheetImport::Parsed SheetImport::parse(const SheetTable::Row& row, QStringList* reasons) const
{
    Parsed parsed;
    parsed.number = row.number;
    // One null value for each field. It stays null when the field has no column, its cell is empty
    // or its figure was refused.
    parsed.values = QVariantList(m_fields.size());
    for (int c = 0; c < m_mapping.size(); ++c) {
        const int f = m_mapping[c];
        if (f < 0)
            continue;
        const Field& field = m_fields[f];
        // An explicit refusal: the row is not imported as if this cell had been left empty.
        if (SheetTable::isUnsavedResult(row.cells.value(c))) {
            *reasons
                << QStringLiteral(
                       "“%1”（%"
                       "2列）是公式，文件中没有保存它的结果：请在电子表格程序中把公式转为数值后保存，再导入")
                       .arg(field.caption, columnName(c));
            continue;
        }
        const QString cell = SheetTable::text(row.cells.value(c)).trimmed();
        if (cell.isEmpty())
            continue;
        if (field.kind == Kind::Text || field.kind == Kind::Category) {
            if (Gbk::width(cell) > field.width)
                *reasons << QStringLiteral("“%1”最多%2个字节（一个汉字两个字节）")
                                .arg(field.caption)
                                .arg(field.width);
            // Kept even when too wide, so that the tests below do not also call the name or
            // category missing.
            parsed.values[f] = cell;
            continue;
        }
        const CellNumber number = CellNumber::read(cell);
        // Entered figures keep to the decimals of the settings, as in the goods editor; a cost is the
        // program's own average, stored with all four.
        const int decimals = field.kind == Kind::Price ? m_state.PriceDec : m_state.AmountDec;
        // With two price decimals, 12.345 is refused as a GoodsInPrice because 3 > 2, while the
        // same figure is accepted as a GoodsCost.
        const int allowed = field.name == QLatin1String("GoodsCost") ? 4 : decimals;
        // Only the first test that fails gives a reason for the cell. A "*" in the formatted text
        // is taken to mean that the figure does not fit its mask.
        if (number.kind == CellNumber::Kind::NotNumber)
            *reasons << QStringLiteral("“%1”不是数字：%2").arg(field.caption, quoted(cell));
        else if (number.kind == CellNumber::Kind::OutOfRange ||
                 NumberMask::grid(decimals).format(number.value).contains(QLatin1Char('*')))
            *reasons << QStringLiteral("“%1”超出了可以保存的范围：%2").arg(field.caption, quoted(cell));
        else if (number.decimals > allowed)
            *reasons << (allowed == 0 ? QStringLiteral("“%1”不能有小数：%2").arg(field.caption, quoted(cell))
                                      : QStringLiteral("“%1”最多%2位小数：%3")
                                            .arg(field.caption)
                                            .arg(allowed)
                                            .arg(quoted(cell)));
        else if (field.name == QLatin1String("GoodsStorage") && number.value < Currency())
            *reasons << QStringLiteral("“%1”不能是负数：%2").arg(field.caption, quoted(cell));
        else
            parsed.values[f] = QVariant::fromValue(number.value);
    }
    const bool goods = m_target == Target::Goods;
    if (parsed
            .values[goods ? fieldIndex(QStringLiteral("GoodsName")) : fieldIndex(QStringLiteral("CustName"))]
            .isNull())
        *reasons << (goods ? QStringLiteral("请输入品名规格！") : QStringLiteral("请输入名称！"));
    const int category = fieldIndex(goods ? QStringLiteral("GoodsTypeId") : QStringLiteral("CustTypeId"));
    // A row without a category is accepted once a default is chosen. This is asked of rows that
    // will update an existing record too, since parse() does not look up whether one exists.
    if (parsed.values[category].isNull() && m_defaultCategory == 0)
        *reasons << (goods ? QStringLiteral("请选择货品类别！") : QStringLiteral("请选择类别！"));
    // The value of the opening stock must be representable. The cost falls back to the stock-in
    // price exactly as in writeGoods(), which takes the product without testing it again; the two
    // rules have to change together. With a stock of 10, no cost and a stock-in price of 2.5, the
    // product tested is 25.
    if (goods) {
        const QVariant stock = parsed.values[fieldIndex(QStringLiteral("GoodsStorage"))];
        QVariant cost = parsed.values[fieldIndex(QStringLiteral("GoodsCost"))];
        if (cost.isNull())
            cost = parsed.values[fieldIndex(QStringLiteral("GoodsInPrice"))];
        if (!stock.isNull() && !cost.isNull() &&
            !Currency::checkedProduct(stock.value<Currency>(), cost.value<Currency>()))
            *reasons << StockPosting::outOfRangeText();
    }
    return parsed;
}

// For partners only the categories of the import's own direction are read. No value means that the
// read failed, which differs from an empty list.
std::optional<QList<SheetImport::Category>> SheetImport::readCategories() const
{
    const auto rows =
        m_target == Target::Goods
            ? query(m_state.ODBCConn.get(),
                    QStringLiteral("SELECT GoodsTypeName, GoodsTypeId FROM GoodsType ORDER BY GoodsTypeId"))
            : query(m_state.ODBCConn.get(),
                    QStringLiteral("SELECT CustTypeName, CustTypeId FROM CustType WHERE CustType = ? "
                                   "ORDER BY CustTypeId"),
                    {direction()});
    if (!rows)
        return std::nullopt;
    QList<Category> found;
    for (const QVariantList& r : *rows)
        found.append({r[0].toString(), r[1].toInt()});
    return found;
}

// A failed read shows as an empty list here; code that writes uses storedCategories(), which keeps
// the failure apart.
QList<SheetImport::Category> SheetImport::categories() const
{
    return readCategories().value_or(QList<Category>());
}

// Trimmed names to ids. Rows come in id order and the first one stays, so of two categories with
// the same name the lower id is used.
std::optional<QHash<QString, int>> SheetImport::storedCategories() const
{
    const std::optional<QList<Category>> stored = readCategories();
    if (!stored)
        return std::nullopt;
    QHash<QString, int> ids;
    for (const Category& c : *stored)
        if (!ids.contains(c.name.trimmed()))
            ids.insert(c.name.trimmed(), c.id);
    return ids;
}

// What an existing record is recognised by: the item number for goods, the name within the
// direction for partners. Blank keys are left out, so goods without a number match nothing. A
// failed read gives an empty table, which is acceptable because the result is used only for the
// count of existing rows.
QHash<QString, int> SheetImport::storedKeys() const
{
    const auto rows =
        m_target == Target::Goods
            ? query(m_state.ODBCConn.get(), QStringLiteral("SELECT GoodsKey, GoodsId FROM Goods ORDER BY GoodsId"))
            : query(m_state.ODBCConn.get(),
                    QStringLiteral("SELECT c.CustName, c.CustId FROM Cust c JOIN CustType t ON t.CustTypeId = "
                                   "c.CustTypeId WHERE t.CustType = ? ORDER BY c.CustId"),
                    {direction()});
    QHash<QString, int> keys;
    for (const QVariantList& r : rows.value_or(QVector<QVariantList>())) {
        const QString key = r[0].toString().trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys.insert(key, r[1].toInt());
    }
    return keys;
}

SheetImport::Check SheetImport::check() const
{
    return checkRows(nullptr, {});
}

// Parses the rows below the header and sorts them into refused ones, with their reasons, and
// accepted ones, which are appended to accepted when it is given. Nothing is written, so check()
// can be repeated after each change of the mapping.
SheetImport::Check SheetImport::checkRows(QList<Parsed>* accepted,
                                          const std::function<void(int, int)>& progress) const
{
    Check result;
    if (m_header < 0)
        return result;
    // What the sheet adds is told against what is stored; the write reads both again under its lock.
    const QHash<QString, int> categories = storedCategories().value_or(QHash<QString, int>());
    const QHash<QString, int> keys = storedKeys();
    const int key =
        fieldIndex(m_target == Target::Goods ? QStringLiteral("GoodsKey") : QStringLiteral("CustName"));
    const int category =
        fieldIndex(m_target == Target::Goods ? QStringLiteral("GoodsTypeId") : QStringLiteral("CustTypeId"));
    QSet<QString> listed;
    const QList<SheetTable::Row>& rows = m_sheet.rows();
    const int total = int(rows.size()) - m_header - 1;
    for (int r = m_header + 1; r < rows.size(); ++r) {
        QStringList reasons;
        Parsed parsed = parse(rows[r], &reasons);
        ++result.rows;
        if (progress && result.rows % ProgressStep == 0)
            progress(result.rows, total);
        if (!reasons.isEmpty()) {
            // Problems carry the row's own number from the sheet, not its position in the list.
            result.rowsInError.insert(parsed.number);
            result.problems.append({parsed.number, reasons.join(QStringLiteral("；"))});
            // A refused row counts neither as existing nor towards the new categories, because it
            // would not be written.
            continue;
        }
        // A missing key reads as an empty text, which storedKeys() never contains.
        if (keys.contains(parsed.values[key].toString()))
            ++result.existing;
        const QString name = parsed.values[category].toString();
        // Three rows naming the same unknown category list it once, in the order of first
        // appearance.
        if (!name.isEmpty() && !categories.contains(name) && !listed.contains(name)) {
            listed.insert(name);
            result.newCategories << name;
        }
        if (accepted)
            accepted->append(std::move(parsed));
    }
    return result;
}

// Fills ids with the stored categories and creates those that the rows name but the database
// lacks. It must run before the rows are prepared, since they take their category ids from this
// table. False means that the caller must give up the whole unit.
bool SheetImport::createCategories(const QList<Parsed>& rows, QHash<QString, int>* ids, Summary& summary,
                                   UnitOfWork& unit, ca& types)
{
    const std::optional<QHash<QString, int>> stored = storedCategories();
    // Going on after a failed read would create every named category a second time.
    if (!stored)
        return false;
    *ids = *stored;
    const int category =
        fieldIndex(m_target == Target::Goods ? QStringLiteral("GoodsTypeId") : QStringLiteral("CustTypeId"));
    QStringList names;
    for (const Parsed& p : rows) {
        const QString name = p.values[category].toString();
        if (!name.isEmpty() && !ids->contains(name) && !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return true;
    const bool goods = m_target == Target::Goods;
    types.setConnection(unit.connection());
    types.table = categoryTable();
    types.keyFields = {goods ? QStringLiteral("GoodsTypeId") : QStringLiteral("CustTypeId")};
    // The condition 1 = 0 brings the columns but no rows, so the cursor holds only the new
    // categories and writing all its rows touches no stored one.
    types.selectCmd =
        goods ? QStringLiteral("SELECT GoodsTypeName, GoodsTypeUnits, GoodsTypeUpStorage, "
                               "GoodsTypeDownStorage, GoodsTypeMemo, GoodsTypeId, GoodsTypeParentId "
                               "FROM GoodsType WHERE 1 = 0")
              : QStringLiteral("SELECT CustTypeName, CustTypeId, CustType FROM CustType WHERE 1 = 0");
    if (!types.fill())
        return false;
    unit.enlist(types);
    // One draw covers all the names: for three names and a first id of 8, the ids are 8, 9 and 10.
    // It runs inside the unit's transaction, so a rollback returns the counter.
    const int first = GetNextId(categoryTable(), unit.connection(), int(names.size()));
    if (first == 0)
        return false;
    for (int i = 0; i < names.size(); ++i) {
        types.append();
        if (goods) {
            types.setText(QStringLiteral("GoodsTypeName"), names[i]);
            types.setInteger(QStringLiteral("GoodsTypeId"), first + i);
            // New goods categories get 0 as their parent.
            types.setInteger(QStringLiteral("GoodsTypeParentId"), 0);
        } else {
            types.setText(QStringLiteral("CustTypeName"), names[i]);
            types.setInteger(QStringLiteral("CustTypeId"), first + i);
            types.setInteger(QStringLiteral("CustType"), direction());
        }
        ids->insert(names[i], first + i);
    }
    summary.categories = int(names.size());
    unit.announceMasterData(categoryTable());
    if (!unit.write(types, MemoryCursor::Scope::AllRows, ca::WriteMode::Forced))
        return false;
    // The shared categories take the new ones by key before the commit is announced, so that the lists
    // following the change find them; what a window has pending in them stays.
    if (ca* shared = goods ? m_state.GoodsType.get() : m_state.CustType.get()) {
        // The ids are copied into the callback, and the cursor is held through a QPointer, because
        // the callback runs later, when the cursor might already be deleted.
        QList<int> created;
        for (int i = 0; i < names.size(); ++i)
            created << first + i;
        unit.afterCommit([shared = QPointer<ca>(shared), created] {
            if (shared)
                shared->readAdded(created);
        });
    }
    return true;
}

// Checks the sheet again, then stores the accepted rows with their new categories in one
// transaction. The check is repeated rather than taken from an earlier check(), since mapping,
// default category and stored data may have changed since then.
SheetImport::Summary SheetImport::write(Existing existing, bool skipErrors,
                                        const std::function<void(int, int)>& progress)
{
    Summary summary;
    QList<Parsed> rows;
    // Checking and preparing take a quarter each; writing the rows and committing them, the longest, the
    // rest: the bar is full only once the import is stored.
    const int total = std::max(1, int(m_sheet.rows().size()) - m_header - 1);
    // With 2000 rows below the header the bar has 8000 steps: checking ends at 2000, preparing at
    // 4000, the writes at 6000 and the commit at 8000.
    const int whole = 4 * total;
    auto report = [&](int done) {
        if (progress)
            progress(std::min(done, whole), whole);
    };
    const Check checked = checkRows(&rows, [&](int done, int) { report(done); });
    summary.rejected = int(checked.rowsInError.size());
    // Unless errors are to be skipped, a single refused row stops the import before a transaction
    // is opened.
    if (summary.rejected > 0 && !skipErrors) {
        summary.outcome = Summary::Outcome::RowsInError;
        return summary;
    }
    if (rows.isEmpty())
        return summary;
    if (!m_state.ODBCConn || !m_state.Goods || !m_state.Cust) {
        summary.outcome = Summary::Outcome::Failed;
        return summary;
    }
    const int prepared = int(rows.size());
    auto stepped = [&](int done) {
        if (done % ProgressStep == 0 || done == prepared)
            report(total + done * total / prepared);
    };
    // Declared outside the block so that it outlives the unit, in which createCategories() enlists
    // it.
    ca types;
    bool written = false;
    {
        UnitOfWork unit(m_state.ODBCConn.get(), m_state.Events);
        written = unit.isOpen() && (m_target == Target::Goods
                                        ? writeGoods(std::move(rows), existing, summary, unit, types, stepped)
                                        : writePartners(rows, existing, summary, unit, types, stepped));
        if (written)
            report(3 * total);
        // Success is decided by the commit; rows that were written but not committed do not count.
        written = written && unit.commit();
    }
    if (!written) {
        // The counts gathered so far are dropped, because none of those rows was stored.
        summary = Summary{Summary::Outcome::Failed};
        return summary;
    }
    report(whole);
    summary.outcome = Summary::Outcome::Imported;
    return summary;
}

// Prepares goods rows in the shared cursor, with categories, ids and reference values, and
// collects an opening line for each new item that has stock. The pending rows and these lines are
// then left to StockPosting to write; the commit remains with write().
bool SheetImport::writeGoods(QList<Parsed>&& rows, Existing existing, Summary& summary, UnitOfWork& unit,
                             ca& types, const std::function<void(int)>& stepped)
{
    ca& goods = *m_state.Goods;
    // Enlisted before the refill below, so that the unit knows the cursors before their content
    // changes.
    unit.enlist(goods);
    unit.enlist(*m_state.Trans);
    unit.enlist(*m_state.List);
    // Read again under the write lock: item numbers another desk has just stored are matched too.
    QHash<QString, int> categories;
    if (!goods.fill() || !createCategories(rows, &categories, summary, unit, types))
        return false;
    // What a category supplies to new goods whose row leaves the unit or the stock limits empty.
    struct Reference
    {
        QString units;
        Currency up, down;
    };
    // Read after createCategories() on the unit's own connection, so the categories just created
    // are found as well.
    const auto stored = query(unit.connection(), QStringLiteral("SELECT GoodsTypeId, GoodsTypeUnits, "
                                                                "GoodsTypeUpStorage, GoodsTypeDownStorage "
                                                                "FROM GoodsType"));
    if (!stored)
        return false;
    QHash<int, Reference> references;
    for (const QVariantList& r : *stored)
        references.insert(r[0].toInt(), {r[1].toString(), Currency::fromTicks(r[2].toLongLong()),
                                         Currency::fromTicks(r[3].toLongLong())});

    const int keyField = goods.fieldIndex(u"GoodsKey");
    // Row ids are kept instead of positions; rowOf() turns them back into a position when the row
    // is needed. Of several goods with the same number, the first in the cursor is the one
    // matched.
    QHash<QString, int> byKey; // item number to the goods' row id
    for (int row = 0; row < goods.count(); ++row) {
        const int id = goods.rowIdAt(row);
        const QString key = goods.textAt(id, keyField).trimmed().toString();
        if (!key.isEmpty() && !byKey.contains(key))
            byKey.insert(key, id);
    }
    const int f_key = fieldIndex(QStringLiteral("GoodsKey")),
              f_type = fieldIndex(QStringLiteral("GoodsTypeId")),
              f_name = fieldIndex(QStringLiteral("GoodsName")),
              f_units = fieldIndex(QStringLiteral("GoodsUnits")),
              f_up = fieldIndex(QStringLiteral("GoodsUpStorage")),
              f_down = fieldIndex(QStringLiteral("GoodsDownStorage")),
              f_stock = fieldIndex(QStringLiteral("GoodsStorage")),
              f_cost = fieldIndex(QStringLiteral("GoodsCost")),
              f_in = fieldIndex(QStringLiteral("GoodsInPrice"));
    // Counted with the same test that the loop below uses, so exactly as many ids are drawn as
    // rows are appended. byKey must therefore not change in between: if rows added were entered
    // into it, a number repeated in the sheet would be counted twice but added once.
    int newRows = 0;
    for (const Parsed& p : rows)
        if (!byKey.contains(p.values[f_key].toString()))
            ++newRows;
    int nextId = newRows == 0 ? 0 : GetNextId(QStringLiteral("Goods"), unit.connection(), newRows);
    if (newRows > 0 && nextId == 0)
        return false;

    QList<StockPosting::Line> openings;
    // Unmapped columns put -1 into the set, which does no harm because field indexes start at 0.
    const QSet<int> mapped(m_mapping.cbegin(), m_mapping.cend());
    int done = 0;
    for (const Parsed& p : rows) {
        stepped(++done);
        const QString key = p.values[f_key].toString();
        const auto found = byKey.constFind(key);
        int row;
        if (found != byKey.cend()) {
            if (existing == Existing::Skip) {
                ++summary.skipped;
                continue;
            }
            row = goods.rowOf(*found);
            ++summary.updated;
        } else {
            row = goods.append();
            goods.setInteger(QStringLiteral("GoodsId"), nextId, row);
            ++summary.added;
        }
        const bool added = found == byKey.cend();
        const QString categoryName = p.values[f_type].toString();
        // An empty category gives new goods the default and leaves existing goods where they are,
        // for which 0 stands. A name given is found here, since createCategories() has added the
        // missing ones.
        const int typeId =
            categoryName.isEmpty() ? (added ? m_defaultCategory : 0) : categories.value(categoryName);
        if (typeId != 0)
            goods.setInteger(QStringLiteral("GoodsTypeId"), typeId, row);
        for (int f = 0; f < m_fields.size(); ++f) {
            const Field& field = m_fields[f];
            // The category is set above. Stock and cost are set further down for new goods only:
            // an import does not change the stock or cost of existing goods.
            if (f == f_type || f == f_stock || f == f_cost)
                continue;
            const bool reference =
                added && p.values[f].isNull() && (f == f_units || f == f_up || f == f_down);
            // A field without a column keeps what is stored. A column that is mapped but empty
            // does overwrite: existing goods get an empty text or a price of 0 from it.
            if (!mapped.contains(f) && !reference)
                continue;
            if (reference) {
                const Reference ref = references.value(typeId);
                if (f == f_units)
                    goods.setText(field.name, ref.units, row);
                else
                    goods.setCurrency(field.name, f == f_up ? ref.up : ref.down, row);
            } else if (field.kind == Kind::Text) {
                goods.setText(field.name, p.values[f].toString(), row);
            } else {
                goods.setCurrency(field.name, p.values[f].value<Currency>(), row);
            }
        }
        // Derived from the name, so it has to be renewed together with it.
        if (mapped.contains(f_name))
            goods.setText(QStringLiteral("GoodsPinYin"), TOPY(p.values[f_name].toString().trimmed()), row);
        if (!added)
            continue;
        // As the editor does: the cost is the reference stock-in price unless given.
        const QVariant costCell = p.values[f_cost].isNull() ? p.values[f_in] : p.values[f_cost];
        const Currency cost = costCell.value<Currency>();
        const Currency stock = p.values[f_stock].value<Currency>();
        goods.setCurrency(QStringLiteral("GoodsCost"), cost, row);
        goods.setCurrency(QStringLiteral("GoodsStorage"), stock, row);
        // The product can be dereferenced because parse() has refused rows whose product does not
        // fit. Goods without stock get no opening line.
        if (!stock.isZero())
            openings.append({nextId, stock, cost, *Currency::checkedProduct(stock, cost)});
        // Advanced last, because the opening line above still needs this row's id, and only for
        // added rows.
        ++nextId;
    }
    summary.documents = int(openings.size());
    rows = {}; // the cursors' writes that follow take the most memory of the import
    return StockPosting(m_state).writeImportedGoods(openings);
}

// Prepares partner rows in the shared cursor and writes them in the caller's unit. It follows
// writeGoods() in its steps, but matches by name, has no reference values and posts no stock.
bool SheetImport::writePartners(const QList<Parsed>& rows, Existing existing, Summary& summary,
                                UnitOfWork& unit, ca& types, const std::function<void(int)>& stepped)
{
    ca& cust = *m_state.Cust;
    unit.enlist(cust);
    QHash<QString, int> categories;
    if (!cust.fill() || !createCategories(rows, &categories, summary, unit, types))
        return false;
    // The cursor holds suppliers and recipients together. Only partners in a category of this
    // direction can match, so importing a recipient does not overwrite a supplier of the same
    // name.
    const QSet<int> ofDirection(categories.cbegin(), categories.cend());
    const int nameField = cust.fieldIndex(u"CustName"), typeField = cust.fieldIndex(u"CustTypeId");
    QHash<QString, int> byName;
    for (int row = 0; row < cust.count(); ++row) {
        const int id = cust.rowIdAt(row);
        const QString name = cust.textAt(id, nameField).trimmed().toString();
        if (ofDirection.contains(int(cust.numberAt(id, typeField))) && !name.isEmpty() &&
            !byName.contains(name))
            byName.insert(name, id);
    }
    const int f_name = fieldIndex(QStringLiteral("CustName")),
              f_type = fieldIndex(QStringLiteral("CustTypeId"));
    // The same test as in the loop below, so the number of ids drawn equals the number of rows
    // appended.
    int newRows = 0;
    for (const Parsed& p : rows)
        if (!byName.contains(p.values[f_name].toString()))
            ++newRows;
    int nextId = newRows == 0 ? 0 : GetNextId(QStringLiteral("Cust"), unit.connection(), newRows);
    if (newRows > 0 && nextId == 0)
        return false;
    const QSet<int> mapped(m_mapping.cbegin(), m_mapping.cend());
    int done = 0;
    for (const Parsed& p : rows) {
        stepped(++done);
        const QString name = p.values[f_name].toString();
        const auto found = byName.constFind(name);
        const bool added = found == byName.cend();
        if (!added && existing == Existing::Skip) {
            ++summary.skipped;
            continue;
        }
        int row;
        if (added) {
            row = cust.append();
            cust.setInteger(QStringLiteral("CustId"), nextId++, row);
            ++summary.added;
        } else {
            row = cust.rowOf(*found);
            ++summary.updated;
        }
        const QString categoryName = p.values[f_type].toString();
        // As for goods: the default applies to new partners only, and 0 leaves an existing
        // partner's category alone.
        const int typeId =
            categoryName.isEmpty() ? (added ? m_defaultCategory : 0) : categories.value(categoryName);
        if (typeId != 0)
            cust.setInteger(QStringLiteral("CustTypeId"), typeId, row);
        // All partner fields except the category are texts. A mapped empty cell clears the stored
        // text, while a field without a column keeps it.
        for (int f = 0; f < m_fields.size(); ++f)
            if (f != f_type && mapped.contains(f))
                cust.setText(m_fields[f].name, p.values[f].toString(), row);
        cust.setText(QStringLiteral("CustPinYin"), TOPY(name.trimmed()), row);
    }
    unit.announceMasterData(QStringLiteral("Cust"));
    // The cursor's changes go to the database in one write at the end; until then the loop has
    // altered only memory.
    return unit.write(cust, MemoryCursor::Scope::AllRows, ca::WriteMode::Forced);
}
