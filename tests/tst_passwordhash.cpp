// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordhash.h"

#include <QTest>

// The administrator password's hash: what it accepts, and that wiping a
// password leaves nothing of it in memory.
class tst_PasswordHash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void verify_data();
    void verify();
    void isValidHash_data();
    void isValidHash();
    void moderateHashUsesModerateLimits();
    void wipeOverwritesTheBuffer();
    void wipeLeavesOtherCopiesAlone();

private:
    QString m_hash; // of "Secret", with the minimum limits
};

void tst_PasswordHash::initTestCase()
{
    // Qt Test runs initTestCase() before the data functions, so isValidHash_data() can build its
    // rows from this hash. The minimum limits keep hashing cheap.
    m_hash = passwordhash::hash(QStringLiteral("Secret"), passwordhash::Strength::Minimum);
    QVERIFY(m_hash.startsWith(QLatin1String("$argon2id$")));
}

void tst_PasswordHash::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right") << QStringLiteral("Secret") << QStringLiteral("Secret") << true;
    QTest::newRow("other case") << QStringLiteral("Secret") << QStringLiteral("secret") << false;
    // This row and the next differ from the password only at its end, so neither trimming spaces
    // nor comparing just a beginning would pass.
    QTest::newRow("trailing space") << QStringLiteral("Secret") << QStringLiteral("Secret ") << false;
    QTest::newRow("prefix") << QStringLiteral("Secret") << QStringLiteral("Secre") << false;
    QTest::newRow("empty typed") << QStringLiteral("Secret") << QString() << false;
    QTest::newRow("non-ASCII right")
        << QString::fromUtf8("p\xC3\xA4ssw\xC3\xB6rd \xE2\x82\xAC") << QString::fromUtf8("p\xC3\xA4ssw\xC3\xB6rd \xE2\x82\xAC")
        << true;
    // The stored password has an umlaut where the typed one has a plain a. The two must not be
    // treated as equal.
    QTest::newRow("non-ASCII other letter")
        << QString::fromUtf8("p\xC3\xA4ssw\xC3\xB6rd") << QString::fromUtf8("passw\xC3\xB6rd") << false;
}

void tst_PasswordHash::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    const QString hash = passwordhash::hash(password, passwordhash::Strength::Minimum);
    QVERIFY(passwordhash::isValidHash(hash));
    QVERIFY(!hash.contains(password));
    QCOMPARE(passwordhash::verifyAndWipe(hash, typed), accepted);
    // Holds for every row: what was typed is wiped after a wrong password as well as after the
    // right one.
    QVERIFY(typed.isEmpty());
}

void tst_PasswordHash::isValidHash_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<bool>("valid");

    QTest::newRow("made by hash()") << m_hash << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("clear text") << QStringLiteral("Secret") << false;
    QTest::newRow("truncated") << m_hash.chopped(10) << false;
    QTest::newRow("trailing newline") << m_hash + QLatin1Char('\n') << false;
    // replace() changes the string it is called on, so it works on a copy and m_hash stays as it
    // is for the other tests.
    QTest::newRow("unknown algorithm") << QString(m_hash).replace(QLatin1String("argon2id"), QLatin1String("argon9"))
                                       << false;
}

void tst_PasswordHash::isValidHash()
{
    QFETCH(QString, hash);
    QFETCH(bool, valid);
    QCOMPARE(passwordhash::isValidHash(hash), valid);
}

// What installations get: libsodium's MODERATE limits (256 MiB, 3 passes).
void tst_PasswordHash::moderateHashUsesModerateLimits()
{
    const QString hash = passwordhash::hash(QStringLiteral("Secret"));
    // Called without a strength, hash() must use the moderate one. Argon2 writes m in KiB, so
    // 262144 is 256 MiB, and t=3 is the three passes.
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$v=19$m=262144,t=3,p=1$")), qPrintable(hash));
    QString typed = QStringLiteral("Secret");
    QVERIFY(passwordhash::verifyAndWipe(hash, typed));
}

void tst_PasswordHash::wipeOverwritesTheBuffer()
{
    // The spare room after a shortened text still holds the removed part.
    QString secret = QString::fromUtf8("Secretpassword");
    secret.chop(8);
    // constData() does not detach, so this is the address of the buffer itself. It is taken after
    // chop(), just before the wipe.
    const char16_t *units = reinterpret_cast<const char16_t *>(secret.constData());
    passwordhash::wipe(secret);
    QVERIFY(secret.isEmpty());
    // Has to hold before the units are read: it shows that the wipe kept the buffer, so the old
    // address still points to live memory.
    QCOMPARE(reinterpret_cast<const char16_t *>(secret.constData()), units); // still this string's buffer
    // All 14 units of "Secretpassword" are read, not just the 6 left after chop(8), so the removed
    // "password" must be zero too.
    for (int i = 0; i < 14; ++i)
        QCOMPARE(units[i], char16_t(0));

    QString typed = QString::fromUtf8("Secret");
    const char16_t *typedUnits = reinterpret_cast<const char16_t *>(typed.constData());
    // The same check by way of verifyAndWipe(): the typed text must be overwritten in its own
    // buffer, not merely replaced by an empty string.
    QVERIFY(passwordhash::verifyAndWipe(m_hash, typed));
    QCOMPARE(reinterpret_cast<const char16_t *>(typed.constData()), typedUnits);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(typedUnits[i], char16_t(0));
}

void tst_PasswordHash::wipeLeavesOtherCopiesAlone()
{
    QString secret = QString::fromUtf8("Secret");
    // Qt strings share their data until one is changed. Zeroing the shared buffer in place would
    // destroy this copy as well, so wipe() may only let go of it.
    const QString copy = secret; // shares the buffer
    passwordhash::wipe(secret);
    QVERIFY(secret.isEmpty());
    QCOMPARE(copy, QStringLiteral("Secret"));

    // Writing to this data could crash the program, so wipe() has to empty the string without
    // touching it.
    QString literal = QStringLiteral("Secret"); // read-only static data
    passwordhash::wipe(literal);
    QVERIFY(literal.isEmpty());
}

QTEST_GUILESS_MAIN(tst_PasswordHash)
#include "tst_passwordhash.moc"
