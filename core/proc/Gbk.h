#pragma once

#include <QByteArray>
#include <QString>

// Text is stored as UTF-8 but measured, cut and ordered by its GBK (code page 936) bytes:
// a Chinese character counts two bytes. Characters outside GBK count with their GB18030 width.
namespace Gbk {

QByteArray encode(QStringView text);
QString decode(const QByteArray& bytes);
int width(QStringView text);
// The longest head of `text` that fits in `bytes` bytes, never splitting a character.
QString left(const QString& text, int bytes);
// Byte order of the GBK forms; with ignoreTrailingBlanks, "ab " equals "ab".
int compare(QStringView a, QStringView b, bool ignoreTrailingBlanks = false);

} // namespace Gbk
