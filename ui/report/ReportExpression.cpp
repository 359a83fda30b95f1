/*
 * Turns the text of a report expression into a tree once, then evaluates that tree against a row,
 * the named values and the page context. The constructor runs the parser and keeps the root, the
 * error and the page-count flag; evaluate() then walks the unchanging nodes recursively. Amounts
 * are computed as Currency through toNumber(), and a missing, non-numeric or overflowing operand
 * yields an invalid QVariant instead of an error. toText() is the counterpart for joining and
 * formatting, so both conversions decide how a value behaves inside an expression.
 */
#include "ui/report/ReportExpression.h"

#include "core/datalib/CursorModel.h"
#include "core/proc/Currency.h"
#include "core/proc/NumberMask.h"
#include "core/proc/numtomoney.h"
#include "ui/report/ReportData.h"

#include <QLocale>
#include <vector>

namespace report {

// Nodes are shared as const and never change once the parser has returned them, so one tree can be
// evaluated any number of times. The parser guarantees the size of args: two for a binary
// operator, one for Negate, the table's count for a Call. evaluateNode() indexes args without
// checking because of that.
struct ReportExpression::Node
{
    // Literal is the default, which string() and number() rely on: they set only the value.
    enum class Kind { Literal, Name, Add, Subtract, Multiply, Divide, Negate, Call } kind = Kind::Literal;
    QVariant value; // Literal
    QString name;   // Name, Call (lower case for a call)
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodePtr = std::shared_ptr<const ReportExpression::Node>;
using Node = ReportExpression::Node;

// Surrogates are let through because a character outside the basic plane arrives as two QChars,
// neither of which counts as a letter by itself. Digits pass too, but primary() tests for a number
// first, so a name cannot start with one.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isSurrogate();
}

// Recursive descent over the text; the first fault stops it with a message naming the position.
class Parser
{
public:
    explicit Parser(const QString& text) : m_text(text) {}

    NodePtr parse()
    {
        NodePtr root = sum();
        skipBlanks();
        // A complete expression followed by more text is a fault: "2 3" stops at the 3 and reports
        // character 3.
        if (root && m_pos < m_text.size())
            return fail(QStringLiteral("多余的“%1”").arg(m_text.mid(m_pos, 8)));
        return root;
    }
    QString error() const { return m_error; }
    bool usesPages() const { return m_usesPages; }

private:
    // Returns null so that callers can pass the failure straight up. Only the first message is
    // kept, and the position is m_pos counted from 1, so a caller that has already read past the
    // culprit must set m_pos back first.
    NodePtr fail(const QString& what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("第%1个字符：%2").arg(m_pos + 1).arg(what);
        return nullptr;
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    // Skips blanks even when the character does not match, and consumes the character only when it
    // does.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    static NodePtr binary(Node::Kind kind, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->args = {std::move(a), std::move(b)};
        return n;
    }
    // Looping instead of recursing on the right makes the operators group from the left: 10-3-2 is
    // (10-3)-2 = 5. Operands come from product(), which is why * and / bind tighter.
    NodePtr sum()
    {
        NodePtr left = product();
        while (left) {
            if (take(QLatin1Char('+')))
                left = binaryWith(Node::Kind::Add, left, product());
            else if (take(QLatin1Char('-')))
                left = binaryWith(Node::Kind::Subtract, left, product());
            else
                break;
        }
        return left;
    }
    NodePtr product()
    {
        NodePtr left = unary();
        while (left) {
            if (take(QLatin1Char('*')))
                left = binaryWith(Node::Kind::Multiply, left, unary());
            else if (take(QLatin1Char('/')))
                left = binaryWith(Node::Kind::Divide, left, unary());
            else
                break;
        }
        return left;
    }
    // A null right side means its fault is already recorded, so the null is passed on instead of
    // building a node with a missing argument.
    static NodePtr binaryWith(Node::Kind kind, NodePtr left, NodePtr right)
    {
        return right ? binary(kind, std::move(left), std::move(right)) : nullptr;
    }
    // Recurses into itself, so --2 and 2*-3 are both accepted. The sign binds tighter than *,
    // making -2*3 into (-2)*3.
    NodePtr unary()
    {
        if (take(QLatin1Char('-'))) {
            NodePtr operand = unary();
            if (!operand)
                return nullptr;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Negate;
            n->args = {std::move(operand)};
            return n;
        }
        return primary();
    }
    NodePtr primary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("表达式不完整"));
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr inner = sum();
            // Reports the missing bracket only if the inner expression parsed; otherwise its own
            // fault stands.
            if (inner && !take(QLatin1Char(')')))
                return fail(QStringLiteral("缺少“)”"));
            return inner;
        }
        if (c == QLatin1Char('"'))
            return string();
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        if (isNameChar(c))
            return nameOrCall();
        return fail(QStringLiteral("不认识的“%1”").arg(c));
    }
    // Entered with m_pos on the opening quote. The text "a""b" yields a"b, and "" alone yields an
    // empty text.
    NodePtr string()
    {
        ++m_pos;
        QString value;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c != QLatin1Char('"')) {
                value += c;
                continue;
            }
            if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"')) { // "" stands for one quote
                value += c;
                ++m_pos;
                continue;
            }
            auto n = std::make_shared<Node>();
            n->value = value;
            return n;
        }
        return fail(QStringLiteral("文字缺少结尾的引号"));
    }
    NodePtr number()
    {
        const int start = m_pos;
        // Takes the whole run of digits and dots, so something like 1.2.3 reaches Currency::parse
        // in one piece and is not split into two numbers.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        const std::optional<Currency> value = Currency::parse(m_text.mid(start, m_pos - start));
        if (!value) {
            m_pos = start;
            return fail(QStringLiteral("不是数值"));
        }
        auto n = std::make_shared<Node>();
        n->value = QVariant::fromValue(*value);
        return n;
    }
    NodePtr nameOrCall()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        // take() skips blanks, so "sum (x)" is a call as well.
        if (!take(QLatin1Char('('))) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Name;
            n->name = name;
            return n;
        }
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Call;
        // Lower case lets SUM and sum meet the same table entry and the same test in
        // evaluateNode(); the error messages still quote the name as typed.
        n->name = name.toLower();
        // An immediate closing bracket means no arguments. After a comma another argument is
        // required, so "format(a,)" is a fault.
        if (!take(QLatin1Char(')'))) {
            do {
                NodePtr arg = sum();
                if (!arg)
                    return nullptr;
                n->args.push_back(std::move(arg));
            } while (take(QLatin1Char(',')));
            if (!take(QLatin1Char(')')))
                return fail(QStringLiteral("缺少“)”"));
        }
        // A function needs both an entry here and a branch in evaluateNode(). With the entry alone
        // it would fall through to the numtomoney code at the end of that function, which reads
        // args[0].
        static const QHash<QString, int> arity{{QStringLiteral("numtomoney"), 1}, {QStringLiteral("trim"), 1},
                                               {QStringLiteral("format"), 2},     {QStringLiteral("page"), 0},
                                               {QStringLiteral("pages"), 0},      {QStringLiteral("now"), 0},
                                               {QStringLiteral("sum"), 1}};
        const auto known = arity.constFind(n->name);
        if (known == arity.cend()) {
            // Moves back to the name so that the message points there and not behind the closing
            // bracket.
            m_pos = start;
            return fail(QStringLiteral("没有函数“%1”").arg(name));
        }
        if (int(n->args.size()) != *known) {
            m_pos = start;
            return fail(QStringLiteral("函数“%1”要 %2 个参数").arg(name).arg(*known));
        }
        if (n->name == QLatin1String("pages"))
            m_usesPages = true;
        return n;
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString& m_text;
    int m_pos = 0;
    QString m_error;
    bool m_usesPages = false;
};

// Decides whether + joins or adds. Text made of digits is still text, so "1"+"2" gives 12, while
// "5"*2 has no value because toNumber() refuses text.
bool isText(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QString>() || v.metaType() == QMetaType::fromType<QDate>();
}

QVariant evaluateNode(const Node& n, const ReportExpression::Context& cx)
{
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.value;
    case Node::Kind::Name: {
        if (!cx.data)
            return {};
        // The current row's field takes precedence over a named value of the same name. A negative
        // row means there is no current row, and only the named values are asked.
        if (cx.row >= 0) {
            const QVariant v = cx.data->field(cx.row, n.name);
            if (v.isValid())
                return v;
        }
        return cx.data->named(n.name);
    }
    case Node::Kind::Negate: {
        const auto v = ReportExpression::toNumber(evaluateNode(*n.args[0], cx));
        const auto r = v ? Currency::checkedDifference(Currency(), *v) : std::nullopt;
        return r ? QVariant::fromValue(*r) : QVariant();
    }
    case Node::Kind::Add:
    case Node::Kind::Subtract:
    case Node::Kind::Multiply:
    case Node::Kind::Divide: {
        const QVariant a = evaluateNode(*n.args[0], cx);
        const QVariant b = evaluateNode(*n.args[1], cx);
        if (n.kind == Node::Kind::Add && (isText(a) || isText(b)))
            return ReportExpression::toText(a) + ReportExpression::toText(b);
        const auto x = ReportExpression::toNumber(a);
        const auto y = ReportExpression::toNumber(b);
        if (!x || !y)
            return {};
        // A result past what an amount holds has no value rather than a wrapped one.
        std::optional<Currency> r;
        switch (n.kind) {
        case Node::Kind::Add: r = Currency::checkedSum(*x, *y); break;
        case Node::Kind::Subtract: r = Currency::checkedDifference(*x, *y); break;
        case Node::Kind::Multiply: r = Currency::checkedProduct(*x, *y); break;
        default:
            // With a zero divisor r stays empty, so the division has no value.
            if (!y->isZero())
                r = Currency::checkedMulAddDiv(*x, Currency::fromInt(1), Currency(), *y);
        }
        return r ? QVariant::fromValue(*r) : QVariant();
    }
    case Node::Kind::Call:
        break;
    }
    // These three take no arguments, so they must be handled before the code below reads args[0].
    if (n.name == QLatin1String("page"))
        return cx.page;
    if (n.name == QLatin1String("pages"))
        return cx.pages;
    if (n.name == QLatin1String("now"))
        return ReportExpression::timeText(cx.printTime);
    if (n.name == QLatin1String("sum")) {
        // Over every row of the report wherever it stands, so that a summary can spell the total out
        // (numtomoney(sum(金额))); values that are no number count as nothing, a sum out of range is none.
        Currency total;
        // The copied context replaces the caller's row, and the argument is evaluated anew for
        // each row; this is why sum comes before the shared evaluation of args[0]. An argument
        // that does not depend on the row is added once per row: sum(1) over 3 rows is 3. Without
        // data or rows the result is the starting total, not an invalid value.
        ReportExpression::Context row = cx;
        for (row.row = 0; cx.data && row.row < cx.data->rowCount(); ++row.row) {
            const auto v = ReportExpression::toNumber(evaluateNode(*n.args[0], row));
            const auto next = v ? Currency::checkedSum(total, *v) : total;
            if (!next)
                return {};
            total = *next;
        }
        return QVariant::fromValue(total);
    }
    const QVariant a = evaluateNode(*n.args[0], cx);
    if (n.name == QLatin1String("trim"))
        return ReportExpression::toText(a).trimmed();
    if (n.name == QLatin1String("format"))
        return ReportExpression::toText(a, ReportExpression::toText(evaluateNode(*n.args[1], cx)));
    const auto amount = ReportExpression::toNumber(a); // numtomoney
    if (!amount)
        return numtomoney(a);
    // Rounding comes first, so that 12.004 counts as whole and goes through the integer overload
    // as 12, while 12.5 leaves a remainder and goes through the double one.
    const Currency fen = amount->rounded(2);
    return fen.ticks() % Currency::Scale == 0 ? numtomoney(qint64(fen.ticks() / Currency::Scale))
                                              : numtomoney(fen.toDouble());
}

} // namespace

// On a fault the root is null and the error is set, since each null in the parser comes from
// fail(). evaluate() then gives an invalid value and names() an empty list.
ReportExpression::ReportExpression(const QString& text) : m_text(text)
{
    Parser parser(text);
    m_root = parser.parse();
    m_error = parser.error();
    m_usesPages = parser.usesPages();
}

QStringList ReportExpression::names() const
{
    QStringList found;
    std::vector<const Node*> open;
    if (m_root)
        open.push_back(m_root.get());
    while (!open.empty()) {
        const Node* n = open.back();
        open.pop_back();
        if (n->kind == Node::Kind::Name && !found.contains(n->name))
            found << n->name;
        // Arguments are pushed in reverse so that the leftmost is popped first. Names therefore
        // come out in the order they are first read: a+b*a gives a, b.
        for (auto it = n->args.rbegin(); it != n->args.rend(); ++it)
            open.push_back(it->get());
    }
    return found;
}

QVariant ReportExpression::evaluate(const Context& context) const
{
    return m_root ? evaluateNode(*m_root, context) : QVariant();
}

// Gives a number only for the types listed here and for Currency; text, dates and invalid values
// have none.
std::optional<Currency> ReportExpression::toNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return Currency::fromInt(value.toLongLong());
    case QMetaType::Double:
        // Going through text with four decimals drops binary noise: 0.1+0.2 held as a double
        // becomes 0.3000.
        return Currency::parse(QString::number(value.toDouble(), 'f', 4));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    return std::nullopt;
}

QString ReportExpression::toText(const QVariant& value, const QString& mask)
{
    const auto number = toNumber(value);
    if (number && !mask.isEmpty()) {
        const NumberMask m = NumberMask::fromPattern(mask);
        // A pattern that gives a null mask is ignored, and the value is shown as if no mask had
        // been passed.
        if (!m.isNull())
            return m.format(*number).trimmed();
    }
    // Must precede the integer branch: toNumber() accepts doubles too, and toLongLong() would lose
    // the fraction of 2.5.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble());
    if (number && value.metaType() != QMetaType::fromType<Currency>())
        return QString::number(value.toLongLong());
    return CursorModel::cellText(value, NumberMask());
}

QString ReportExpression::timeText(const QDateTime& time)
{
    // The program speaks Chinese whatever the system's locale: the Chinese platform's short form.
    return QLocale(QLocale::Chinese, QLocale::China).toString(time, QLocale::ShortFormat);
}

} // namespace report
