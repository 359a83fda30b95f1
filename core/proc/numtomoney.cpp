/*
 * Spells an amount of money in Chinese capital numerals. The value goes to decimal text, then to a
 * whole number of fen, then to numerals, so rounding and splitting work on decimal digits and
 * integers, not on floating point. The sign is taken from the text at the end. Null, types that
 * are not plain numbers (text included) and amounts of 10^16 yuan or more give the not-a-number
 * message.
 */
#include "core/proc/numtomoney.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 YuanLimit = 10'000'000'000'000'000LL; // 10^16: 16 integer digits

const QString NotANumber = QStringLiteral("不是数值！");
constexpr char16_t Numerals[] = u"零壹贰叁肆伍陆柒捌玖";

// The exact decimal text of a plain number; doubles through their shortest round-trip form, so that
// 1.005 is rounded as the 1.005 it was written as, not as the binary 1.00499999...
std::optional<QString> decimalText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= double(YuanLimit))
            return std::nullopt;
        // The shortest fixed form of a double below 10^16 has at most 16 + 1 + 330 characters.
        char buffer[400];
        // A float is formatted as a float: widened to double first, 0.1 would come out as
        // 0.10000000149...
        const std::to_chars_result r =
            v.typeId() == QMetaType::Float
                ? std::to_chars(buffer, buffer + sizeof buffer, v.toFloat(), std::chars_format::fixed)
                : std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
        if (r.ec != std::errc())
            return std::nullopt;
        return QString::fromLatin1(buffer, r.ptr - buffer);
    }
    default:
        return std::nullopt;
    }
}

// Fen of the magnitude of `text`, rounded half away from zero; nullopt at 10^16 yuan or more.
std::optional<qint64> roundedFen(QStringView text)
{
    if (text.startsWith(u'-'))
        text = text.sliced(1);
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    qint64 yuan = 0;
    for (const QChar c : whole) {
        yuan = yuan * 10 + (c.unicode() - '0');
        // Tested after each digit, so the next multiplication cannot overflow.
        if (yuan >= YuanLimit)
            return std::nullopt;
    }
    // Missing places read as 0: the fraction of 12.5 gives 5, 0, 0.
    const auto digit = [&](int i) { return i < fraction.size() ? fraction[i].unicode() - '0' : 0; };
    // The third decimal alone decides the rounding: 1.005 gives 100 + 0 + 0 + 1 = 101.
    const qint64 fen = yuan * 100 + digit(0) * 10 + digit(1) + (digit(2) >= 5 ? 1 : 0);
    // Rounding can carry 9999999999999999.995 up to the limit.
    if (fen >= YuanLimit * 100)
        return std::nullopt;
    return fen;
}

// Writes each digit with its unit, zeros included, and then tidies the zeros: 10203 first reads
// 壹万零仟贰佰零拾叁 and ends as 壹万零贰佰零叁元. Zero gives an empty text without 元, so an amount below one yuan
// starts with its jiao.
QString capitalYuan(qint64 yuan)
{
    const QString digits = QString::number(yuan);
    QString s;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype p = digits.size() - i;
        s += QChar(Numerals[digits[i].unicode() - '0']);
        switch (p % 4) {
        case 2:
            s += u'拾';
            break;
        case 3:
            s += u'佰';
            break;
        case 0:
            s += u'仟';
            break;
        }
        if (p == 9)
            s += u'亿';
        else if (p == 5 || p == 13)
            s += u'万';
    }

    if (s.endsWith(u'零'))
        s.chop(1);
    // The units go first, so that neighbouring zeros touch and can be merged before 零 is dropped
    // in front of 万 and 亿: 100000 runs 壹拾零万零零零, 壹拾零万零, 壹拾万零, 壹拾万.
    s.replace(QStringLiteral("零仟"), QStringLiteral("零"));
    s.replace(QStringLiteral("零佰"), QStringLiteral("零"));
    s.replace(QStringLiteral("零拾"), QStringLiteral("零"));
    // A ten-thousands group of zeros after 亿 keeps only its 零, else 100000000 would read 壹亿万.
    static const QRegularExpression emptyWan(QStringLiteral("亿零+万"));
    s.replace(emptyWan, QStringLiteral("亿零"));
    static const QRegularExpression zeros(QStringLiteral("零+"));
    s.replace(zeros, QStringLiteral("零"));
    s.replace(QStringLiteral("零万"), QStringLiteral("万"));
    s.replace(QStringLiteral("零亿"), QStringLiteral("亿"));
    if (s.endsWith(u'零'))
        s.chop(1);
    if (!s.isEmpty())
        s += u'元';
    return s;
}

} // namespace

QString numtomoney(const QVariant& nmoney)
{
    if (nmoney.isNull())
        return NotANumber;
    const std::optional<QString> text = decimalText(nmoney);
    if (!text)
        return NotANumber;
    const std::optional<qint64> fen = roundedFen(*text);
    if (!fen)
        return NotANumber;

    QString s = capitalYuan(*fen / 100);
    const int jiao = int(*fen / 10 % 10), cents = int(*fen % 10);
    s += QChar(Numerals[jiao]);
    if (jiao)
        s += u'角';
    s += QChar(Numerals[cents]);
    if (cents)
        s += u'分';
    // Removes at most the two zeros just added: 12.30 ends in 叁角 and 5.00 in 伍元, while 0.05 stays
    // 零伍分.
    for (int k = 0; k < 2 && s.endsWith(u'零'); ++k)
        s.chop(1);
    // Decided after rounding: -0.004 is 0 fen and gets no sign, -1.005 becomes 负壹元零壹分.
    if (*fen != 0 && text->startsWith(u'-'))
        s.prepend(u'负');
    return s;
}
