#include "core/proc/TOPY.h"

#include "core/proc/Gbk.h"

#include <array>

namespace {

struct Threshold
{
    quint16 code;
    char letter;
};

// Highest first: a code takes the letter of the first threshold it reaches.
constexpr Threshold Thresholds[] = {
    {0xD4D1, 'Z'}, {0xD1BE, 'Y'}, {0xCFA6, 'X'}, {0xCDDB, 'W'}, {0xCBFB, 'T'}, {0xC8F6, 'S'},
    {0xC8BB, 'R'}, {0xC6DF, 'Q'}, {0xC5BF, 'P'}, {0xC5B6, 'O'}, {0xC4C3, 'N'}, {0xC2E8, 'M'},
    {0xC0AA, 'L'}, {0xBFA7, 'K'}, {0xBCA5, 'J'}, {0xB9FE, 'H'}, {0xB8C2, 'G'}, {0xB7A2, 'F'},
    {0xB6EF, 'E'}, {0xB4EE, 'D'}, {0xB2C1, 'C'}, {0xB0CB, 'B'}, {0xB0A2, 'A'},
};

char letterOf(quint16 code)
{
    for (const Threshold& t : Thresholds)
        if (code >= t.code)
            return t.letter;
    return 0;
}

using Initials = std::array<char, 0x10000>;

// The letter of every character of the basic plane, 0 where it passes through. Built once from the GBK
// form of the whole plane, so that filters calling TOPY per row and keystroke never convert text.
const Initials& initials()
{
    static const Initials table = [] {
        Initials t{};
        QString plane;
        plane.reserve(0x10000);
        for (char32_t u = 0x80; u <= 0xFFFF; ++u)
            if (!QChar::isSurrogate(u))
                plane.append(QChar(u));
        const QByteArray bytes = Gbk::encode(plane);
        qsizetype at = 0;
        for (const QChar c : std::as_const(plane)) {
            const uchar lead = uchar(bytes[at]);
            const uchar next = at + 1 < bytes.size() ? uchar(bytes[at + 1]) : 0;
            // GB18030 marks its four-byte characters with a digit as the second byte.
            const qsizetype length = lead < 0x80 ? 1 : (next >= '0' && next <= '9' ? 4 : 2);
            if (length == 2)
                t[c.unicode()] = letterOf(quint16(lead << 8 | next));
            at += length;
        }
        return t;
    }();
    return table;
}

} // namespace

QString TOPY(const QVariant& as_data)
{
    const QString text = as_data.toString();
    const Initials& table = initials();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !table[text[i].unicode()])
        ++i;
    if (i == n)
        return text;
    QString result = text;
    QChar* out = result.data();
    for (; i < n; ++i)
        if (const char letter = table[text[i].unicode()])
            out[i] = QLatin1Char(letter);
    return result;
}
