/*
 * Turns UTF-8 bytes into UTF-16 units in one pass and gives up with -1 at the first sequence that
 * is truncated, overlong, a surrogate or past U+10FFFF; units written before that stay in the
 * output.
 */
#include "core/proc/Utf8.h"

qsizetype decodeUtf8(const unsigned char* in, qsizetype size, char16_t* out)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned lead = in[i];
        if (lead < 0x80) {
            out[n++] = char16_t(lead);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return -1;
        }
        // A sequence cut off by the end of the input is refused before its missing bytes are read.
        if (i + extra >= size)
            return -1;
        for (int k = 1; k <= extra; ++k) {
            const unsigned next = in[i + k];
            if ((next & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Smallest code point per count of continuation bytes: C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        if (cp >= 0x10000) {
            out[n++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(cp);
        }
        i += extra + 1;
    }
    return n;
}
