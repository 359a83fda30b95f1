/*
 * Makes salted PBKDF2 texts from passwords and checks typed passwords against stored ones. Making
 * and checking share digestOf, and both trim blanks first, so the same typed password leads to the
 * same digest. verifyPassword picks the form by the first character of the stored text. The only
 * changeable state is newHashIterations, which affects texts made later; checking takes the cost
 * from the text itself.
 */
#include "core/proc/PasswordHash.h"

#include "core/proc/WithoutBlanks.h"

#include "core/proc/Gbk.h"
#include "core/proc/ProgramError.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <optional>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int DefaultIterations = 600'000;
int newHashIterations = DefaultIterations;
constexpr int SaltBytes = 16;
constexpr int DigestBytes = 32;
// A stored cost above this is taken as damage rather than spent: it could hold the login for minutes.
constexpr int MaxIterations = 10'000'000;


QByteArray digestOf(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray bytes = password.toUtf8();
    QByteArray digest(DigestBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), DigestBytes,
                                     reinterpret_cast<unsigned char*>(digest.data()));
    // Wiped before the result is looked at, so the throwing path leaves no password bytes in this
    // buffer either.
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    if (ok != 1)
        throw ProgramError(ProgramError::Unexpected, QStringLiteral("密码摘要计算失败。"));
    return digest;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both;
    // its time does not depend on where they differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

std::optional<QByteArray> fromBase64(const QString& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool verifyHashForm(const QString& stored, const QString& password)
{
    const QStringList parts = stored.split(u'$');
    // A leading "$" makes the first part empty: "$a$b$c$d" splits into five parts.
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const std::optional<QByteArray> salt = fromBase64(parts[3]);
    const std::optional<QByteArray> digest = fromBase64(parts[4]);
    // A longer salt is accepted, but the digest must have exactly the length digestOf produces.
    if (!salt || salt->size() < SaltBytes || !digest || digest->size() != DigestBytes)
        return false;
    return sameBytes(digestOf(password, *salt, iterations), *digest);
}

} // namespace

QString hashPassword(const QString& password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        throw ProgramError(ProgramError::Unexpected, QStringLiteral("无法取得随机数。"));
    const QByteArray digest = digestOf(withoutBlanks(password), salt, newHashIterations);
    // At the default cost the lengths are 1+13+1+6+1+24+1+44 = 91 characters.
    return QLatin1Char('$') + Scheme + QLatin1Char('$') + QString::number(newHashIterations) + QLatin1Char('$') +
           QLatin1StringView(salt.toBase64()) + QLatin1Char('$') + QLatin1StringView(digest.toBase64());
}

void setPasswordIterations(int count)
{
    // Kept within what verifyHashForm accepts, or new texts would never verify; 0 becomes 1.
    newHashIterations = std::clamp(count, 1, MaxIterations);
}

QString adminPasswordText(const QString& password)
{
    return withoutBlanks(password).isEmpty() ? QString() : hashPassword(password);
}

bool adminHasPassword(const QString& stored)
{
    return !withoutBlanks(stored).isEmpty();
}

bool verifyPassword(const QString& stored, const QString& typed, bool* needsUpgrade)
{
    // Cleared first, so the hash-form path returns with it false.
    if (needsUpgrade)
        *needsUpgrade = false;
    const QString text = withoutBlanks(stored);
    const QString password = withoutBlanks(typed);
    if (text.startsWith(u'$'))
        return verifyHashForm(text, password);
    // The typed password is encoded instead of the stored text being decoded, so a stored text
    // that is not Base64 simply fails to match.
    const bool match = sameBytes(text.toUtf8(), Gbk::encode(password).toBase64());
    if (needsUpgrade)
        *needsUpgrade = match;
    return match;
}
