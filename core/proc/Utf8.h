#pragma once

#include <QtGlobal>

// Decodes well-formed UTF-8 into `out`, which has room for `size` units (UTF-16 never takes more units than
// the UTF-8 has bytes): the number of units written, or -1 at the first malformed sequence, which the caller
// then decodes the way Qt does.
qsizetype decodeUtf8(const unsigned char* in, qsizetype size, char16_t* out);
