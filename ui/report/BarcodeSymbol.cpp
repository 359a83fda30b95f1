/*
 * Turns a code into a grid of dark and light modules with ZXing and draws it with its text
 * underneath. paint calls encode, which has holds test the code against its symbology first; a
 * code that fails there, or makes ZXing throw, comes back as a null symbol and is written as plain
 * text. The grid has no margin of its own: paint sets the quiet zones aside and gives paintModules
 * the area left for the modules.
 */
#include "ui/report/BarcodeSymbol.h"

#include "ui/report/TextFit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <stdexcept>

namespace report {

namespace {

// Light modules kept clear on each side of a symbol, as the scanners need.
constexpr int LinearQuietZone = 11;
constexpr int MatrixQuietZone = 4;

bool allDigits(const QString& code, int count)
{
    if (code.size() != count)
        return false;
    // Compared with the ASCII digits, since QChar::isDigit would also accept the digits of other
    // scripts, which validCheckDigit cannot turn into numbers by subtracting '0'.
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool printableAscii(const QString& code)
{
    for (QChar c : code)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Code 128 is limited in characters but a QR code in UTF-8 bytes, so a common Chinese character
// uses three of the 1000. For the EAN codes allDigits has to come first, because validCheckDigit
// needs a non-empty string of digits.
bool holds(Symbology symbology, const QString& code)
{
    switch (symbology) {
    case Symbology::Ean13:
        return allDigits(code, 13) && BarcodeSymbol::validCheckDigit(code);
    case Symbology::Ean8:
        return allDigits(code, 8) && BarcodeSymbol::validCheckDigit(code);
    case Symbology::Code128:
        return code.size() <= 80 && printableAscii(code);
    case Symbology::QrCode:
        return code.toUtf8().size() <= 1000;
    }
    return false;
}

ZXing::BarcodeFormat formatOf(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
        return ZXing::BarcodeFormat::EAN13;
    case Symbology::Ean8:
        return ZXing::BarcodeFormat::EAN8;
    case Symbology::Code128:
        return ZXing::BarcodeFormat::Code128;
    case Symbology::QrCode:
        return ZXing::BarcodeFormat::QRCode;
    }
    return ZXing::BarcodeFormat::None;
}

} // namespace

bool BarcodeSymbol::validCheckDigit(const QString& digits)
{
    // The weights 3 and 1 alternate from the digit left of the check digit.
    int sum = 0;
    for (qsizetype i = digits.size() - 2, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += (digits.at(i).unicode() - '0') * int(weight);
    // For 96385074 the sum is 21 + 0 + 15 + 8 + 9 + 6 + 27 = 86, so the check digit must be 10 - 6
    // = 4. The outer % 10 turns 10 into 0 when the sum ends in 0.
    return (10 - sum % 10) % 10 == digits.back().unicode() - '0';
}

QString BarcodeSymbol::symbologyName(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
        return QStringLiteral("EAN-13");
    case Symbology::Ean8:
        return QStringLiteral("EAN-8");
    case Symbology::Code128:
        return QStringLiteral("Code 128");
    case Symbology::QrCode:
        return QStringLiteral("QR 码");
    }
    return {};
}

BarcodeSymbol BarcodeSymbol::encode(Symbology symbology, const QString& code)
{
    BarcodeSymbol symbol;
    if (code.isEmpty() || !holds(symbology, code))
        return symbol;
    try {
        ZXing::MultiFormatWriter writer(formatOf(symbology));
        // paint adds the quiet zones itself; a margin here would count them twice.
        writer.setMargin(0);
        if (symbology == Symbology::QrCode)
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        // A requested size of 0 by 0 leaves one bit per module, which the scaling in paintModules
        // relies on.
        const ZXing::BitMatrix bits = writer.encode(code.toStdString(), 0, 0);
        symbol.m_matrix = symbology == Symbology::QrCode;
        symbol.m_width = bits.width();
        // The rows of a linear code are alike, so one is kept and paintModules stretches it over
        // the full height.
        symbol.m_height = symbol.m_matrix ? bits.height() : 1;
        symbol.m_modules.resize(size_t(symbol.m_width) * size_t(symbol.m_height));
        for (int y = 0; y < symbol.m_height; ++y)
            for (int x = 0; x < symbol.m_width; ++x)
                symbol.m_modules[size_t(y) * size_t(symbol.m_width) + size_t(x)] = bits.get(x, y);
    } catch (const std::exception&) {
        // A fresh symbol, because the one being filled may already have a width and would then not
        // count as null.
        return BarcodeSymbol();
    }
    return symbol;
}

// Divides by the width and height, so the symbol must not be null.
void BarcodeSymbol::paintModules(QPainter& painter, const QRectF& area) const
{
    const qreal mx = area.width() / m_width;
    const qreal my = area.height() / m_height;
    // One rectangle per run of dark modules in a row: bars stay whole, and a page holds few objects.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            // Dark modules 3, 4 and 5 give one rectangle from 3 * mx that is 3 * mx wide, and the
            // scan goes on at 6.
            int end = x;
            while (end < m_width && dark(end, y))
                ++end;
            painter.fillRect(QRectF(area.left() + x * mx, area.top() + y * my, (end - x) * mx, my), Qt::black);
            x = end;
        }
}

void BarcodeSymbol::paint(QPainter& painter, const QRectF& box, Symbology symbology, const QString& code,
                          const QFont& font)
{
    if (code.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    const BarcodeSymbol symbol = encode(symbology, code);
    // The rectangle is widened by as much as the scale narrows it: at scale 0.5 a width of 100
    // becomes 200 and covers 100 when drawn. The translation and scale stay on the painter until
    // restore, so the text must be drawn last.
    const auto writeText = [&](const QRectF& where, int alignment) {
        const TextFit fit = TextFit::into(code, metrics, where.width(), false);
        painter.translate(where.topLeft());
        painter.scale(fit.scale, 1);
        painter.drawText(QRectF(0, 0, where.width() / fit.scale, where.height()), alignment | Qt::TextSingleLine,
                         fit.text);
    };
    if (symbol.isNull()) {
        writeText(box, Qt::AlignLeft | Qt::AlignVCenter);
        painter.restore();
        return;
    }
    // The text gets at most a third of the box, so that a large font cannot crowd out the symbol.
    const qreal textHeight = std::min(metrics.height(), box.height() / 3);
    const QRectF room(box.left(), box.top(), box.width(), box.height() - textHeight);
    QRectF area;
    if (symbol.isMatrix()) {
        // A QR symbol of 21 modules counts as 29 here; in a room 290 wide and high a module is 10,
        // the side 210 and the margin 40.
        const int modules = symbol.width() + 2 * MatrixQuietZone;
        const qreal module = std::min(room.width(), room.height()) / modules;
        const qreal side = symbol.width() * module;
        area = QRectF(room.center().x() - side / 2, room.top() + MatrixQuietZone * module, side, side);
    } else {
        // An EAN-13 symbol has 95 modules, 117 with its quiet zones; in a room 234 wide a module
        // is 2 and the bars start 22 from the left.
        const qreal module = room.width() / (symbol.width() + 2 * LinearQuietZone);
        area = QRectF(room.left() + LinearQuietZone * module, room.top(), symbol.width() * module, room.height());
    }
    symbol.paintModules(painter, area);
    writeText(QRectF(box.left(), area.bottom(), box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop);
    painter.restore();
}

} // namespace report
