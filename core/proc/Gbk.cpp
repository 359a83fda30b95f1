/*
 * Measures, cuts and compares text by its encoded bytes. Width, left and compare take the bytes of
 * non-ASCII text from encode, so they agree on how much room a character needs.
 */
#include "core/proc/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace Gbk {

namespace {

QStringEncoder& encoder()
{
    thread_local QStringEncoder e("GB18030", QStringConverter::Flag::Stateless);
    return e;
}

QStringView withoutTrailingBlanks(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.first(n);
}

} // namespace

QByteArray encode(QStringView text)
{
    return encoder().encode(text);
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder d("GB18030", QStringConverter::Flag::Stateless);
    return d.decode(bytes);
}

int width(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        // The first non-ASCII character sends the whole rest through the encoder in one
        // conversion.
        if (c < 0x80)
            ++n;
        else
            return n + int(encode(text.sliced(i)).size());
    }
    return n;
}

QString left(const QString& text, int bytes)
{
    if (bytes <= 0)
        return QString();
    if (width(text) <= bytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and taken as one unit, so a cut cannot fall between its
        // halves: "a" and a four-byte character cut to 3 bytes leave "a".
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int w = text[i].unicode() < 0x80 ? 1 : int(encode(QStringView(text).sliced(i, len)).size());
        if (used + w > bytes)
            break;
        used += w;
        i += len;
    }
    return text.left(i);
}

int compare(QStringView a, QStringView b, bool ignoreTrailingBlanks)
{
    if (ignoreTrailingBlanks) {
        a = withoutTrailingBlanks(a);
        b = withoutTrailingBlanks(b);
    }
    const QByteArray x = encode(a), y = encode(b);
    // Bytes are compared over the common length first; if those are equal the shorter text sorts
    // first, as "ab" before "abc".
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

} // namespace Gbk
