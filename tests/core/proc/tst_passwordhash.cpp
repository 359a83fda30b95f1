/*
 * Checks password hashing by plain calls: a text is hashed, then verified against what was typed,
 * and the stored form is examined part by part. The _data slots supply rows to the slot of the
 * same name. A stored text is split at the dollar signs into scheme, cost, salt and digest, and a
 * text in the older Base64 form is accepted too. verifyPassword answers twice, with its result and
 * with a flag saying whether the stored text should be replaced. The cost for new hashes is a
 * setting that outlives the call, so the slot that changes it has to put it back.
 */
#include "core/proc/PasswordHash.h"

#include <QTest>

// Checks only say whether a text matched; no password or stored text is printed on failure.
class tst_PasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void saltDiffers();
    void lowerCost();
    void knownStoredText();
    void olderForm_data();
    void olderForm();
    void malformed_data();
    void malformed();
    void administrator();
};

// Blanks at the ends are dropped on both sides: "  pass word " and "pass word   " both come down
// to "pass word". Blanks inside count, and a password of blanks only equals the empty one.
void tst_PasswordHash::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << "secret" << "secret" << true;
    QTest::newRow("case differs") << "secret" << "Secret" << false;
    QTest::newRow("longer") << "secret" << "secret1" << false;
    QTest::newRow("empty typed") << "secret" << "" << false;
    QTest::newRow("Chinese") << "办公用品" << "办公用品" << true;
    QTest::newRow("blanks around either side") << "  pass word " << "pass word   " << true;
    QTest::newRow("inner blank counts") << "pass word" << "password" << false;
    QTest::newRow("empty operator password") << "" << "  " << true;
    QTest::newRow("empty does not match text") << "" << "x" << false;
}

void tst_PasswordHash::roundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, match);
    const QString stored = hashPassword(password);
    QVERIFY(stored.startsWith(QLatin1String("$pbkdf2-sha256$600000$")));
    // The limit is in UTF-8 bytes. With a 16-byte salt and a 32-byte digest the text takes 22 + 24
    // + 1 + 44 = 91.
    QVERIFY(stored.toUtf8().size() <= 128);
    // Starts as true so that the check below proves verifyPassword clears it, also when the
    // password does not match.
    bool upgrade = true;
    QCOMPARE(verifyPassword(stored, typed, &upgrade), match);
    QVERIFY(!upgrade);
}

void tst_PasswordHash::saltDiffers()
{
    const QString a = hashPassword("secret"), b = hashPassword("secret");
    // The text begins with a dollar sign, so section 0 is empty, 2 is the cost, 3 the salt and 4
    // the digest.
    QVERIFY(a.section(u'$', 3, 3) != b.section(u'$', 3, 3));
    QVERIFY(a.section(u'$', 4, 4) != b.section(u'$', 4, 4));
    QVERIFY(verifyPassword(a, "secret") && verifyPassword(b, "secret"));
}

// New hashes take the set cost and carry it; texts of the default cost keep verifying.
void tst_PasswordHash::lowerCost()
{
    const QString before = hashPassword("secret");
    setPasswordIterations(1000);
    const QString cheap = hashPassword("secret");
    // Put back before the first check, because a failing check leaves the slot at once and later
    // slots would hash at 1000. It also means the cheap text is verified under another setting, so
    // its cost must come from the text.
    setPasswordIterations(600'000);
    QCOMPARE(cheap.section(u'$', 2, 2), QStringLiteral("1000"));
    QVERIFY(verifyPassword(cheap, "secret") && !verifyPassword(cheap, "Secret"));
    QVERIFY(verifyPassword(before, "secret"));
    QVERIFY(hashPassword("secret").startsWith(QLatin1String("$pbkdf2-sha256$600000$")));
}

// Pins the stored form: PBKDF2-HMAC-SHA-256 of the UTF-8 bytes under the stored cost and salt.
// The text was made independently (Python's hashlib) for the password "办公 123".
void tst_PasswordHash::knownStoredText()
{
    const QString stored =
        "$pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$Bl2ONk5j0m4nxmWWTwnyR2O1MjzFwKCk9LJgE7UAJtI=";
    bool upgrade = true;
    QVERIFY(verifyPassword(stored, " 办公 123 ", &upgrade));
    // A cost of 1000, far below the default, is no reason to ask for a new hash.
    QVERIFY(!upgrade);
    QVERIFY(!verifyPassword(stored, "办公123"));
}

// The older form is the Base64 of the password's GBK bytes. Two Chinese characters make 4 bytes
// and padded Base64 in GBK, but 6 bytes and 8 unpadded characters in UTF-8, which must not match.
void tst_PasswordHash::olderForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("match");
    QTest::newRow("ASCII") << "MTIz" << "123" << true;
    QTest::newRow("GBK bytes") << "sOy5qw==" << "办公" << true;
    QTest::newRow("UTF-8 bytes are not the older form") << "5Yqe5YWs" << "办公" << false;
    QTest::newRow("blanks around both") << " MTIz  " << " 123" << true;
    QTest::newRow("wrong password") << "MTIz" << "124" << false;
    QTest::newRow("padding required") << "sOy5qw" << "办公" << false;
    QTest::newRow("empty is the empty password") << "" << "" << true;
    QTest::newRow("empty refuses a password") << "" << "123" << false;
}

void tst_PasswordHash::olderForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, match);
    // Starts as the opposite of what is expected, so a flag left unwritten fails. Only a matching
    // older text asks for replacement.
    bool upgrade = !match;
    QCOMPARE(verifyPassword(stored, typed, &upgrade), match);
    QCOMPARE(upgrade, match);
}

// Salt and digest are those of knownStoredText, and malformed() types its password, so a refusal
// comes from the damaged part and not from a wrong password.
void tst_PasswordHash::malformed_data()
{
    const QString salt = "AAECAwQFBgcICQoLDA0ODw==";
    const QString digest = "Bl2ONk5j0m4nxmWWTwnyR2O1MjzFwKCk9LJgE7UAJtI=";
    QTest::addColumn<QString>("stored");
    QTest::newRow("dollar only") << "$";
    QTest::newRow("empty parts") << "$$$$";
    QTest::newRow("unknown scheme") << "$pbkdf2-sha1$1000$" + salt + "$" + digest;
    QTest::newRow("too few parts") << "$pbkdf2-sha256$1000$" + salt;
    QTest::newRow("extra part") << "$pbkdf2-sha256$1000$" + salt + "$" + digest + "$";
    QTest::newRow("cost not a number") << "$pbkdf2-sha256$many$" + salt + "$" + digest;
    QTest::newRow("cost zero") << "$pbkdf2-sha256$0$" + salt + "$" + digest;
    QTest::newRow("cost negative") << "$pbkdf2-sha256$-5$" + salt + "$" + digest;
    QTest::newRow("cost beyond reason") << "$pbkdf2-sha256$2000000000$" + salt + "$" + digest;
    // Does not fit in 32 bits, unlike the row above, so it tests the number parsing and not just
    // the upper bound.
    QTest::newRow("cost overflowing") << "$pbkdf2-sha256$99999999999999$" + salt + "$" + digest;
    QTest::newRow("salt not Base64") << "$pbkdf2-sha256$1000$!!!!$" + digest;
    QTest::newRow("salt too short") << "$pbkdf2-sha256$1000$AAECAw==$" + digest;
    QTest::newRow("digest truncated") << "$pbkdf2-sha256$1000$" + salt + "$Bl2ONk5j0m4n";
    // As long as a real digest, 44 characters, so only the alphabet is wrong.
    QTest::newRow("digest not Base64") << "$pbkdf2-sha256$1000$" + salt + "$" + QString(44, u'办');
}

void tst_PasswordHash::malformed()
{
    QFETCH(QString, stored);
    bool upgrade = true;
    QVERIFY(!verifyPassword(stored, "办公 123", &upgrade));
    QVERIFY(!upgrade);
}

// No password is stored as an empty text, and blanks alone count as none.
void tst_PasswordHash::administrator()
{
    QVERIFY(adminPasswordText("").isEmpty());
    QVERIFY(adminPasswordText("   ").isEmpty());
    QVERIFY(!adminHasPassword(""));
    QVERIFY(!adminHasPassword("  "));

    const QString stored = adminPasswordText(" admin1 ");
    QVERIFY(adminHasPassword(stored));
    QVERIFY(verifyPassword(stored, "admin1"));
}

QTEST_APPLESS_MAIN(tst_PasswordHash)
#include "tst_passwordhash.moc"
