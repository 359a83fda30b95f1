/*
 * Fills a database with four weeks of sample office stock movements by driving the posting code
 * with constant tables. fillConnection redirects the message boxes, and a Builder on its own
 * connection loads the tables, adds the master data, registers the goods and posts the documents
 * in table order. The Clock is moved to the day of each step, so the documents are dated in the
 * past; clock and presenter are shared state and are put back at the end. The tables refer to each
 * other by name or item number, and ids are looked up while the rows are made. The first failure
 * stops the run.
 */
#include "core/data/DemoData.h"

#include "core/data/SharedAdapters.h"
#include "core/data/SilentPresenter.h"
#include "core/data/StockPosting.h"
#include "core/data/AppState.h"
#include "core/proc/Clock.h"
#include "core/data/SettingsStore.h"
#include "core/data/UnitOfWork.h"
#include "core/proc/TOPY.h"

#include <QDir>

#include <array>

namespace DemoData {

namespace {

// Units and limits are stored with the category itself. Goods carry their own: 订书钉 is counted in 盒
// although its category says 个.
struct Category
{
    const char* name;
    const char* parent; // nullptr: top level
    const char* units;
    int down, up;
};

// A parent has to stand before its children, because its id is looked up among the categories
// added so far: 纸张本册 comes first, then 复印纸 finds it. A parent further down would give 0, the value
// of a top-level category.
const Category categories[] = {
    {"纸张本册", nullptr, "包", 10, 200},    {"复印纸", "纸张本册", "包", 20, 200},
    {"本册便签", "纸张本册", "本", 10, 100}, {"书写工具", nullptr, "支", 20, 300},
    {"笔类", "书写工具", "支", 20, 300},     {"桌面文具", nullptr, "个", 5, 50},
    {"文件管理", nullptr, "个", 10, 100},    {"办公设备", nullptr, "台", 1, 10},
    {"打印耗材", "办公设备", "个", 2, 10},   {"日杂用品", nullptr, "包", 10, 80},
};

struct Goods
{
    const char* name;
    const char* category;
    const char* units;
    const char* key;
    const char* code;
    const char* inPrice;
    const char* outPrice;
    int down, up;
    int initialStock; // posted as the initial stock when the goods is registered
    const char* memo;
};

// The document lines refer to the key, so it has to be unique and to stay in step with them. Three
// goods start at 0 and get their first stock from a document: D003 27 days ago, B005 25 and C006
// 15 days ago.
const Goods goods[] = {
    {"得力A4复印纸 70g", "复印纸", "包", "A001", "6921734900012", "22.50", "25.00", 20, 200, 40, "500张/包"},
    {"得力A4复印纸 80g", "复印纸", "包", "A002", "6921734900029", "26.00", "29.00", 10, 100, 20, "500张/包"},
    {"A3复印纸 70g", "复印纸", "包", "A003", "6921734900036", "45.00", "50.00", 5, 30, 8, "500张/包"},
    {"笔记本 A5 60页", "本册便签", "本", "A101", "6921734911018", "4.50", "5.00", 20, 150, 60, ""},
    {"便利贴 76×76mm", "本册便签", "本", "A102", "6921734911025", "2.80", "3.20", 10, 80, 40, "100张/本"},
    {"中性笔0.5mm黑色", "笔类", "支", "B001", "6921734922014", "1.50", "1.80", 50, 500, 120, ""},
    {"中性笔0.5mm红色", "笔类", "支", "B002", "6921734922021", "1.50", "1.80", 20, 200, 40, ""},
    {"中性笔芯0.5mm黑色", "笔类", "支", "B003", "6921734922038", "0.60", "0.80", 50, 500, 200, ""},
    {"白板笔 黑色", "笔类", "支", "B004", "6921734922045", "2.20", "2.50", 10, 100, 30, "可擦"},
    {"荧光笔 黄色", "笔类", "支", "B005", "6921734922052", "1.80", "2.00", 10, 100, 0, ""},
    {"2B铅笔", "笔类", "支", "B006", "6921734922069", "0.80", "1.00", 20, 200, 50, "考试用"},
    {"订书机 12号", "桌面文具", "个", "C001", "6921734933010", "15.00", "18.00", 3, 30, 6, ""},
    {"订书钉 24/6", "桌面文具", "盒", "C002", "6921734933027", "1.20", "1.50", 10, 100, 30, "1000枚/盒"},
    {"回形针 29mm", "桌面文具", "盒", "C003", "6921734933034", "2.00", "2.50", 5, 50, 12, "100枚/盒"},
    {"长尾夹 25mm", "桌面文具", "盒", "C004", "6921734933041", "6.50", "7.50", 5, 50, 10, "12只/盒"},
    {"计算器 12位", "桌面文具", "台", "C005", "6921734933058", "38.00", "45.00", 2, 20, 4, "太阳能双电源"},
    {"剪刀 中号", "桌面文具", "把", "C006", "6921734933065", "5.50", "6.50", 2, 20, 0, ""},
    {"透明胶带 48mm", "桌面文具", "卷", "C007", "6921734933072", "3.50", "4.00", 10, 60, 20, ""},
    {"文件夹 A4 双夹", "文件管理", "个", "D001", "6921734944016", "4.80", "5.50", 10, 100, 30, ""},
    {"档案盒 A4 55mm", "文件管理", "个", "D002", "6921734944023", "6.00", "7.00", 10, 80, 20, ""},
    {"拉杆夹 A4", "文件管理", "个", "D003", "6921734944030", "2.50", "3.00", 10, 100, 0, ""},
    {"硒鼓 HP 88A", "打印耗材", "个", "E001", "6921734955012", "168.00", "180.00", 2, 6, 3,
     "适用P1106/P1108"},
    {"墨盒 佳能PG-845 黑色", "打印耗材", "个", "E002", "6921734955029", "95.00", "105.00", 2, 8, 2, ""},
    {"U盘 32G", "办公设备", "个", "E101", "6921734955104", "39.00", "45.00", 2, 10, 5, "USB3.0"},
    {"5号电池", "日杂用品", "节", "F001", "6921734966018", "1.50", "2.00", 20, 100, 60, "碱性"},
    {"纸杯 250ml", "日杂用品", "包", "F002", "6921734966025", "8.00", "9.00", 10, 30, 25, "50只/包"},
    {"抽纸 三层", "日杂用品", "包", "F003", "6921734966032", "3.50", "4.00", 20, 100, 30, "130抽/包"},
};

struct PartnerType
{
    const char* name;
    int side; // AppState::_CustOut or _CustIn
};

const PartnerType partnerTypes[] = {
    {"行政部门", AppState::_CustOut},
    {"业务部门", AppState::_CustOut},
    {"文具供应商", AppState::_CustIn},
    {"耗材供应商", AppState::_CustIn},
};

struct Partner
{
    const char* name;
    const char* type;
    const char* contact;
    const char* phone;
    const char* address;
};

// The type has to match a name in partnerTypes, and the documents refer to a partner by its name.
const Partner partners[] = {
    {"办公室", "行政部门", "王芳", "8201", ""},
    {"财务部", "行政部门", "李静", "8202", ""},
    {"人事部", "行政部门", "赵敏", "8203", ""},
    {"市场部", "业务部门", "陈强", "8301", ""},
    {"技术部", "业务部门", "刘洋", "8302", ""},
    {"销售部", "业务部门", "周杰", "8303", ""},
    {"得力办公用品专营店", "文具供应商", "张经理", "010-62345678", "北京市海淀区中关村大街18号"},
    {"晨光文具批发部", "文具供应商", "孙小姐", "010-63456789", "北京市西城区阜成门外大街6号"},
    {"华信办公耗材经营部", "耗材供应商", "吴师傅", "010-64567890", "北京市朝阳区建国路88号"},
};

struct ChangeType
{
    const char* name;
    const char* direction;
};

// The position matters, since a document names its change type by index plus one: 1 is 报损, 2 is
// 赠送, 4 is 借出归还. A new type therefore belongs at the end.
const ChangeType changeTypes[] = {{"报损", "出库"}, {"赠送", "出库"}, {"盘盈", "入库"}, {"借出归还", "入库"}};

struct DemoLine
{
    const char* key;   // the goods' item number
    int quantity;      // for a stock-taking, the counted stock
    const char* price; // nullptr: the goods' reference price for the direction
};

struct DemoDocument
{
    // Counted back from the day the Builder is created. The documents stand from the largest value
    // to the smallest, so that the clock moves forward.
    int daysAgo;
    int kind; // AppState::_TransIn, _TransOut, _TransInventory (a single count), or 1 + the index of a change
              // type
    const char* partner;
    const char* remark;
    QList<DemoLine> lines;
};

// Registered 28 days ago; what follows is four weeks of an office's movements.
constexpr int RegisteredDaysAgo = 28;

// The quantities depend on each other, so a change needs the stock followed through. E001 starts
// at 3, gets 2 and gives out 4, which leaves 1 against a lower limit of 2; with the receipt placed
// later, the issue would ask for more than there is. F002 goes 25, 21, 15, 35 and ends above its
// upper limit of 30.
const QList<DemoDocument>& documents()
{
    const int in = AppState::_TransIn, out = AppState::_TransOut;
    static const QList<DemoDocument> all = {
        {27,
         in,
         "得力办公用品专营店",
         "月初补货",
         {{"A001", 60, "22.00"},
          {"A002", 20, "25.50"},
          {"D001", 40, nullptr},
          {"D002", 20, nullptr},
          {"D003", 30, nullptr}}},
        {26, out, "办公室", "日常领用", {{"A001", 10, nullptr}, {"B001", 20, nullptr}, {"C002", 5, nullptr}}},
        {25,
         in,
         "晨光文具批发部",
         "笔类补货",
         {{"B001", 100, "1.45"}, {"B002", 30, nullptr}, {"B005", 30, nullptr}, {"B006", 40, nullptr}}},
        {24,
         out,
         "财务部",
         "月末对账用",
         {{"A001", 8, nullptr}, {"D001", 15, nullptr}, {"C005", 2, nullptr}}},
        {22,
         out,
         "市场部",
         "展会物料",
         {{"A003", 4, nullptr}, {"A102", 20, nullptr}, {"B004", 10, nullptr}, {"C007", 8, nullptr}}},
        {21, in, "华信办公耗材经营部", "", {{"E001", 2, "165.00"}, {"E002", 3, nullptr}}},
        {20, out, "技术部", "", {{"E101", 3, nullptr}, {"F001", 16, nullptr}, {"A101", 12, nullptr}}},
        {19, 1, nullptr, "受潮报损", {{"A001", 3, nullptr}}},
        {17,
         out,
         "人事部",
         "新员工入职",
         {{"A101", 15, nullptr}, {"B001", 30, nullptr}, {"D001", 15, nullptr}, {"C001", 3, nullptr}}},
        {15,
         in,
         "得力办公用品专营店",
         "",
         {{"A001", 40, "22.50"}, {"C003", 10, nullptr}, {"C004", 10, nullptr}, {"C006", 6, nullptr}}},
        {14,
         out,
         "销售部",
         "客户拜访",
         {{"A001", 12, nullptr}, {"A102", 6, nullptr}, {"B002", 20, nullptr}, {"F002", 4, nullptr}}},
        {12, out, "办公室", "会议用品", {{"F002", 6, nullptr}, {"F003", 12, nullptr}, {"B004", 6, nullptr}}},
        {11, 2, nullptr, "赠送合作单位", {{"A101", 10, nullptr}, {"B001", 20, nullptr}}},
        {10, in, "晨光文具批发部", "", {{"F002", 20, nullptr}, {"F003", 30, nullptr}, {"B003", 100, "0.58"}}},
        {8, out, "技术部", "打印机换鼓", {{"E001", 4, nullptr}, {"E002", 3, nullptr}}},
        {7, out, "财务部", "", {{"A002", 15, nullptr}, {"B003", 60, nullptr}, {"C004", 4, nullptr}}},
        {5, 4, nullptr, "市场部归还计算器", {{"C005", 1, nullptr}}},
        {4,
         out,
         "市场部",
         "",
         {{"A001", 20, nullptr}, {"B001", 40, nullptr}, {"D002", 10, nullptr}, {"F001", 20, nullptr}}},
        {2, out, "人事部", "培训资料", {{"A001", 15, nullptr}, {"A003", 3, nullptr}, {"C002", 10, nullptr}}},
        {2, AppState::_TransInventory, nullptr, "", {{"C001", 2, nullptr}}}, // one stapler is missing
        {1, out, "办公室", "日常领用", {{"B001", 25, nullptr}, {"F003", 10, nullptr}, {"C003", 4, nullptr}}},
    };
    return all;
}

class Builder
{
public:
    explicit Builder(const QString& connectionString)
    {
        m_state.ODBCConn = std::make_unique<ODBCConn>(connectionString);
        m_state.UserId = 0;
        // target points to the smart pointer inside m_state, so the assignment fills the very
        // state that the posting code is given.
        for (const auto& [target, table] : adapters()) {
            *target = SharedAdapters::create(QString::fromLatin1(table));
            (*target)->setConnection(m_state.ODBCConn.get());
        }
    }

    // Steps that return false without calling fail, such as a unit of work that did not open,
    // leave m_error empty and so report the connection's last error.
    QString error() const { return m_error.isEmpty() ? m_state.ODBCConn->lastError() : m_error; }

    // The order follows the lookups: goods need the category ids; documents need goods, partners
    // and change types. The master data and each goods are committed separately, so a later
    // failure leaves them in the database and the caller has to discard the file, as
    // DatabaseFile::lay does.
    bool run()
    {
        for (const auto& [target, table] : adapters())
            if (!(*target)->fill())
                return fail((*target)->lastError());
        onDay(RegisteredDaysAgo);
        if (!masterData())
            return false;
        for (const Goods& g : goods)
            if (!registerGoods(g))
                return false;
        for (const DemoDocument& d : documents())
            if (!(d.kind == AppState::_TransInventory ? count(d) : post(d)))
                return false;
        return true;
    }

private:
    // The shared adapters the screens that make these data use, on the builder's own connection.
    std::array<std::pair<std::unique_ptr<ca>*, const char*>, 7> adapters()
    {
        // The constructor and run share this one list, so an adapter added here is both created
        // and loaded.
        return {{{&m_state.Goods, "Goods"},
                 {&m_state.GoodsType, "GoodsType"},
                 {&m_state.TransType, "TransType"},
                 {&m_state.Cust, "Cust"},
                 {&m_state.CustType, "CustType"},
                 {&m_state.Trans, "Trans"},
                 {&m_state.List, "List"}}};
    }

    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    // The hour is the same for each day, so the two documents of 2 days ago start from the same
    // time.
    void onDay(int daysAgo) { Clock::setNow(QDateTime(m_today.addDays(-daysAgo), QTime(9, 0))); }

    int draw(const char* counter) { return GetNextId(QString::fromLatin1(counter), m_state.ODBCConn.get()); }

    // Gives the id of the row whose field equals the name, or 0 when there is none. Nothing is
    // reported in that case, so a name in the tables has to match its counterpart exactly.
    static int find(const ca& cursor, const char* field, const char* name, const char* idField)
    {
        const int row = cursor.find(QString::fromLatin1(field), QString::fromUtf8(name));
        return row < 0 ? 0 : cursor.integer(QString::fromLatin1(idField), row);
    }

    // The categories, partners and change types, as their list screens add them.
    bool masterData()
    {
        // All four lists go in with one transaction: the rows are first appended to the cursors,
        // where find can already see them, and written together at the end.
        ODBCConn& conn = *m_state.ODBCConn;
        UnitOfWork unit(&conn, m_state.Events);
        for (ca* cursor : {m_state.GoodsType.get(), m_state.CustType.get(), m_state.Cust.get(), m_state.TransType.get()})
            unit.enlist(*cursor);
        if (!unit.isOpen())
            return false;
        ca& types = *m_state.GoodsType;
        for (const Category& c : categories) {
            types.append();
            types.setInteger(QStringLiteral("GoodsTypeId"), draw("GoodsType"));
            types.setText(QStringLiteral("GoodsTypeName"), QString::fromUtf8(c.name));
            types.setText(QStringLiteral("GoodsTypeUnits"), QString::fromUtf8(c.units));
            types.setCurrency(QStringLiteral("GoodsTypeDownStorage"), Currency::fromInt(c.down));
            types.setCurrency(QStringLiteral("GoodsTypeUpStorage"), Currency::fromInt(c.up));
            types.setInteger(QStringLiteral("GoodsTypeParentId"),
                             c.parent ? find(types, "GoodsTypeName", c.parent, "GoodsTypeId") : 0);
        }
        ca& sides = *m_state.CustType;
        for (const PartnerType& t : partnerTypes) {
            sides.append();
            sides.setInteger(QStringLiteral("CustTypeId"), draw("CustType"));
            sides.setText(QStringLiteral("CustTypeName"), QString::fromUtf8(t.name));
            sides.setInteger(QStringLiteral("CustType"), t.side);
        }
        ca& cust = *m_state.Cust;
        for (const Partner& p : partners) {
            cust.append();
            cust.setInteger(QStringLiteral("CustId"), draw("Cust"));
            // The partner types were appended just above and are not written yet, but their drawn
            // ids are already in the cursor.
            cust.setInteger(QStringLiteral("CustTypeId"), find(sides, "CustTypeName", p.type, "CustTypeId"));
            cust.setText(QStringLiteral("CustName"), QString::fromUtf8(p.name));
            cust.setText(QStringLiteral("CustPinYin"), TOPY(QString::fromUtf8(p.name)).trimmed());
            cust.setText(QStringLiteral("CustContName"), QString::fromUtf8(p.contact));
            cust.setText(QStringLiteral("CustPhone"), QString::fromUtf8(p.phone));
            cust.setText(QStringLiteral("CustAddress"), QString::fromUtf8(p.address));
        }
        ca& kinds = *m_state.TransType;
        for (const ChangeType& k : changeTypes) {
            kinds.append();
            kinds.setInteger(QStringLiteral("TransTypeId"), draw("TransType"));
            kinds.setText(QStringLiteral("TransTypeName"), QString::fromUtf8(k.name));
            kinds.setText(QStringLiteral("TransTypeType"), QString::fromUtf8(k.direction));
        }
        if (unit.write(types) && unit.write(sides) && unit.write(cust) && unit.write(kinds) && unit.commit())
            return true;
        // Read before the rollback, which works on the same connection and could replace the
        // message.
        const QString why = conn.lastError();
        unit.rollback();
        return fail(QStringLiteral("基础资料写入失败：") + why);
    }

    // As the goods editor adds a goods: its row and, with a stock, the initial-stock document.
    bool registerGoods(const Goods& g)
    {
        ODBCConn& conn = *m_state.ODBCConn;
        UnitOfWork unit(&conn, m_state.Events);
        if (!unit.isOpen())
            return false;
        ca& rows = *m_state.Goods;
        const QString name = QString::fromUtf8(g.name);
        const Currency inPrice = Currency::fromText(QString::fromLatin1(g.inPrice));
        rows.append();
        rows.setInteger(QStringLiteral("GoodsId"), draw("Goods"));
        rows.setInteger(QStringLiteral("GoodsTypeId"),
                        find(*m_state.GoodsType, "GoodsTypeName", g.category, "GoodsTypeId"));
        rows.setText(QStringLiteral("GoodsName"), name);
        rows.setText(QStringLiteral("GoodsPinYin"), TOPY(name).trimmed());
        rows.setText(QStringLiteral("GoodsUnits"), QString::fromUtf8(g.units));
        rows.setText(QStringLiteral("GoodsKey"), QString::fromLatin1(g.key));
        rows.setText(QStringLiteral("GoodsCode"), QString::fromLatin1(g.code));
        rows.setCurrency(QStringLiteral("GoodsInPrice"), inPrice);
        rows.setCurrency(QStringLiteral("GoodsOutPrice"),
                         Currency::fromText(QString::fromLatin1(g.outPrice)));
        rows.setCurrency(QStringLiteral("GoodsDownStorage"), Currency::fromInt(g.down));
        rows.setCurrency(QStringLiteral("GoodsUpStorage"), Currency::fromInt(g.up));
        // With no receipt yet, the average cost starts at the purchase price.
        rows.setCurrency(QStringLiteral("GoodsCost"), inPrice);
        rows.setCurrency(QStringLiteral("GoodsStorage"), Currency::fromInt(g.initialStock));
        rows.setText(QStringLiteral("GoodsMemo"), QString::fromUtf8(g.memo));
        // The goods row and its initial-stock document share the unit opened here, so neither
        // stays without the other.
        if (StockPosting(m_state).writeNewGoods() && unit.commit())
            return true;
        const QString why = conn.lastError();
        unit.rollback();
        return fail(QStringLiteral("货品“%1”写入失败：%2").arg(name, why));
    }

    bool post(const DemoDocument& demo)
    {
        onDay(demo.daysAgo);
        const bool in = demo.kind == AppState::_TransIn, out = demo.kind == AppState::_TransOut;
        StockPosting::Document d;
        // Receipts and issues keep their constant; a change is stored by the id of its type: kind
        // 4 takes changeTypes[3], 借出归还, and looks up its TransTypeId.
        d.kind = in || out ? demo.kind
                           : find(*m_state.TransType, "TransTypeName", changeTypes[demo.kind - 1].name,
                                  "TransTypeId");
        // The number is drawn when the entry screen opens, on the day of the document.
        d.number = DocumentNumber(QLatin1String(in ? "RK" : out ? "CK" : "QT"), m_state.ODBCConn.get());
        // -1 marks a document without a partner, apart from the 0 that find gives for an unknown
        // name.
        d.partnerId = demo.partner ? find(*m_state.Cust, "CustName", demo.partner, "CustId") : -1;
        d.date = Clock::today();
        d.remark = QString::fromUtf8(demo.remark);
        const ca& rows = *m_state.Goods;
        for (const DemoLine& l : demo.lines) {
            // The key has to be in the goods table, since the row is used as found.
            const int row = rows.find(QStringLiteral("GoodsKey"), QString::fromLatin1(l.key));
            const Currency quantity = Currency::fromInt(l.quantity);
            // Only an issue to a partner takes GoodsOutPrice; changes take GoodsInPrice even when
            // goods go out. In the first document A001 has its own price, 60 × 22.00 = 1320.00,
            // while D001 has none and gets the registered 4.80, so 40 × 4.80 = 192.00.
            const Currency price =
                l.price ? Currency::fromText(QString::fromLatin1(l.price))
                        : rows.currency(
                              out ? QStringLiteral("GoodsOutPrice") : QStringLiteral("GoodsInPrice"), row);
            d.lines.append({rows.integer(QStringLiteral("GoodsId"), row), quantity, price, quantity * price});
        }
        if (StockPosting(m_state).post(d) == StockPosting::Outcome::Saved)
            return true;
        return fail(QStringLiteral("单据 %1 写入失败：%2").arg(d.number, m_state.ODBCConn->lastError()));
    }

    bool count(const DemoDocument& demo)
    {
        // Only the first line is used. Its quantity is the counted stock, not a difference: C001
        // went from 6 to 3 by the issue 17 days ago and is counted as 2.
        onDay(demo.daysAgo);
        const DemoLine& line = demo.lines.first();
        const int goodsId = find(*m_state.Goods, "GoodsKey", line.key, "GoodsId");
        return StockPosting(m_state).countOne(goodsId, Currency::fromInt(line.quantity)) ==
                   StockPosting::Outcome::Saved ||
               fail(QStringLiteral("库存盘点写入失败：") + m_state.ODBCConn->lastError());
    }

    AppState m_state;
    // Taken before onDay first moves the clock. Read later, it would already lie in the past, and
    // the days would be counted back from there.
    const QDate m_today = Clock::today();
    QString m_error;
};

} // namespace

bool fill(const QString& databasePath, QString* error)
{
    return fillConnection(QStringLiteral("DBQ=%1;").arg(QDir::toNativeSeparators(databasePath)), error);
}

bool fillConnection(const QString& connectionString, QString* error)
{
    // A fixed time that was set before the call is kept here and put back at the end.
    const QDateTime fixedNow = Clock::fixedNow();
    Msg::Presenter& previous = Msg::presenter();
    SilentPresenter silent;
    // Messages raised while the data are made go to this presenter instead of the one in use
    // before.
    Msg::setPresenter(&silent);
    bool ok = false;
    QString why;
    {
        Builder builder(connectionString);
        ok = builder.run();
        // Asked inside the block, because the reason may have to come from the connection that the
        // builder owns.
        if (!ok)
            why = builder.error();
    } // the connection closes here, before the file may be renamed
    // Put back before silent goes out of scope, so that the presenter in use is not a destroyed
    // object.
    Msg::setPresenter(&previous);
    Clock::setNow(fixedNow);
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace DemoData
