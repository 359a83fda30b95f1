#pragma once

#include <QString>

// The stored password text of operators and of the administrator.
//
// Hash form, written here: "$pbkdf2-sha256$<iterations>$<salt>$<digest>", PBKDF2-HMAC-SHA-256 over the
// password's UTF-8 bytes with a fresh 16-byte random salt, salt and 32-byte digest in standard Base64;
// 91 characters in all. Older form, found in existing data: the Base64 of the password's GBK bytes.
//
// Passwords are taken without leading and trailing blanks, as typed into the boxes. Neither the
// password nor any part of a stored text is ever logged or shown.

// The hash form of `password`, the empty password included (an operator may have one).
QString hashPassword(const QString& password);

// The cost of the hash forms made from now on (600,000 unless set). The stored form carries its cost, so
// texts of any cost keep verifying; tests lower it, since every hash takes a noticeable time at the default.
void setPasswordIterations(int iterations);

// The administrator's stored text: the empty text for an empty password, which means there is none
// and the program starts without a login; the hash form otherwise.
QString adminPasswordText(const QString& password);

// False when the administrator's stored text says there is no password (empty or only blanks).
bool adminHasPassword(const QString& stored);

// Whether `typed` is the password of `stored`. A stored text beginning with "$" is checked against its
// own scheme, cost and salt; any other (the empty text included) as the older Base64 form. Malformed
// hash forms match nothing. `needsUpgrade` is set when a match was against the older form, which the
// caller then replaces by the hash form (adminPasswordText for the administrator).
bool verifyPassword(const QString& stored, const QString& typed, bool* needsUpgrade = nullptr);
