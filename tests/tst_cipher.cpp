// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"

#include <QRandomGenerator>
#include <QTest>

class tst_Cipher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownVectors_data();
    void knownVectors();
    void roundTrip_data();
    void roundTrip();
    void randomBuffers();
    void keyPositionWraps();
    void sameTransformTwiceIsNotIdentity();
    void emptyKeyInReleaseBuild();
};

void tst_Cipher::knownVectors_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("encrypted");

    // Worked by hand: position i pairs with key unit (i mod L) + 1, so with key
    // "kq" the first unit meets 'q' (0x71), the second 'k' (0x6B).
    // 'A' 0x0041 -> swap 0x4100 ^ 0x0071 = 0x4171; 'B' 0x0042 -> 0x4200 ^ 0x006B = 0x426B.
    QTest::newRow("two-unit key starts at its second unit")
        << QStringLiteral("ABA") << QStringLiteral("kq") << units({0x4171, 0x426B, 0x4171});
    // One-unit key: every position meets it. 'x' 0x0078 ^ ... -> 0x7800 ^ 0x0061 = 0x7861.
    QTest::newRow("one-unit key") << QStringLiteral("xx") << QStringLiteral("a") << units({0x7861, 0x7861});
    // Three-unit key "abc": positions 1,2,3,4 use 'b','c','a','b'. CR LF are ordinary units.
    QTest::newRow("CR LF with three-unit key")
        << units({0x000D, 0x000A, 0x000D, 0x000A}) << QStringLiteral("abc")
        << units({0x0D62, 0x0A63, 0x0D61, 0x0A62});
    // A plaintext unit equal to the byte-swapped key unit encrypts to 0.
    QTest::newRow("unit equal to swapped key gives 0")
        << units({0x6100}) << QStringLiteral("a") << units({0x0000});
    // A non-ASCII key unit: high byte of the key meets the plaintext's low byte.
    QTest::newRow("key unit above 255")
        << units({0x1234}) << units({0xABCD}) << units({0x3412 ^ 0xABCD});
    QTest::newRow("surrogates transformed one by one")
        << units({0xD83D, 0xDE00}) << QStringLiteral("k")
        << units({char16_t(0x3DD8 ^ 0x006B), char16_t(0x00DE ^ 0x006B)});
    QTest::newRow("empty text") << QString() << QStringLiteral("key") << QString();
}

void tst_Cipher::knownVectors()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(QString, encrypted);

    QCOMPARE(EncryptText(plain, key), encrypted);
    QCOMPARE(DecryptText(encrypted, key), plain);
}

void tst_Cipher::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    addAwkwardTexts();
}

void tst_Cipher::roundTrip()
{
    QFETCH(QString, text);
    const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");

    const QString encrypted = EncryptText(text, key);
    QCOMPARE(encrypted.size(), text.size());
    if (!text.isEmpty())
        QVERIFY(encrypted != text);
    QCOMPARE(DecryptText(encrypted, key), text);
    QCOMPARE(EncryptText(DecryptText(text, key), key), text);

    // In place gives the same units, and leaves other holders of a shared buffer alone.
    const QString original(text.constData(), text.size()); // a deep copy
    QString inPlace = text;
    EncryptInPlace(inPlace, key);
    QCOMPARE(inPlace, encrypted);
    QCOMPARE(text, original);
    DecryptInPlace(inPlace, key);
    QCOMPARE(inPlace, text);
}

void tst_Cipher::randomBuffers()
{
    // Random units and key lengths around the internal key-stream period, so
    // the chunk boundaries of the vectorised loop are crossed at odd places.
    QRandomGenerator rng(20261222);
    for (qsizetype keyLength : {1, 2, 31, 4095, 4096, 4097, 10000}) {
        QString key(keyLength, Qt::Uninitialized);
        for (QChar &c : key)
            c = QChar(char16_t(rng.bounded(1, 0x10000)));
        QString text(3 * 4096 + 17, Qt::Uninitialized);
        for (QChar &c : text)
            c = QChar(char16_t(rng.bounded(0, 0x10000)));

        const QString encrypted = EncryptText(text, key);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char16_t q = key[(i + 1) % keyLength].unicode();
            const char16_t expected = char16_t(((c << 8) | (c >> 8)) ^ q);
            if (encrypted[i].unicode() != expected)
                QFAIL(qPrintable(QStringLiteral("key length %1, position %2").arg(keyLength).arg(i)));
        }
        QCOMPARE(DecryptText(encrypted, key), text);
    }
}

void tst_Cipher::keyPositionWraps()
{
    const QString key = QStringLiteral("k3y");
    const QString text = QStringLiteral("aaaaaaa");
    const QString encrypted = EncryptText(text, key);
    for (qsizetype i = 0; i + key.size() < text.size(); ++i)
        QCOMPARE(encrypted[i], encrypted[i + key.size()]);
    QVERIFY(encrypted[0] != encrypted[1]);
}

void tst_Cipher::sameTransformTwiceIsNotIdentity()
{
    const QString text = QStringLiteral("log line");
    const QString key = QStringLiteral("abc");
    QVERIFY(EncryptText(EncryptText(text, key), key) != text);
    QVERIFY(DecryptText(DecryptText(text, key), key) != text);
}

// An empty key asserts in a debug build; a release build must not hand back
// the output buffer's uninitialised memory, but the text as it was.
void tst_Cipher::emptyKeyInReleaseBuild()
{
#ifndef QT_NO_DEBUG
    QSKIP("an empty key asserts in a debug build");
#else
    const QString text = QStringLiteral("log line ").repeated(4096);
    QCOMPARE(EncryptText(text, QString()), text);
    QCOMPARE(DecryptText(text, QString()), text);
    QString inPlace = text;
    EncryptInPlace(inPlace, QString());
    QCOMPARE(inPlace, text);
#endif
}

QTEST_APPLESS_MAIN(tst_Cipher)
#include "tst_cipher.moc"
