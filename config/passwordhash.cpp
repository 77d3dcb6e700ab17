// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordhash.h"

#include <QByteArray>

#include <sodium.h>

namespace passwordhash {

namespace {

// sodium_init() is safe to call repeatedly, but once is enough; a static
// local makes the first call thread-safe.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void wipeBytes(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size() + bytes.data_ptr().freeSpaceAtEnd()));
    bytes.truncate(0);
}

} // namespace

QString hash(const QString &password, Strength strength)
{
    if (!sodiumReady())
        return QString();
    const bool moderate = strength == Strength::Moderate;
    const unsigned long long opsLimit = moderate ? crypto_pwhash_argon2id_OPSLIMIT_MODERATE
                                                 : crypto_pwhash_argon2id_OPSLIMIT_MIN;
    const size_t memLimit = moderate ? crypto_pwhash_argon2id_MEMLIMIT_MODERATE
                                     : crypto_pwhash_argon2id_MEMLIMIT_MIN;

    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), opsLimit,
                                         memLimit, crypto_pwhash_ALG_ARGON2ID13);
    wipeBytes(utf8);
    if (rc != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool isValidHash(const QString &hash)
{
    if (!sodiumReady() || hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    for (QChar c : hash) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    // -1 means libsodium cannot parse the string as one of its password hashes;
    // 0 or 1 only say whether its limits match the ones asked about.
    const QByteArray latin1 = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(latin1.constData(),
                                          crypto_pwhash_argon2id_OPSLIMIT_MODERATE,
                                          crypto_pwhash_argon2id_MEMLIMIT_MODERATE)
        != -1;
}

bool verifyAndWipe(const QString &hash, QString &typed)
{
    bool match = false;
    if (sodiumReady() && isValidHash(hash)) {
        const QByteArray stored = hash.toLatin1();
        QByteArray utf8 = typed.toUtf8();
        match = crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size()))
            == 0;
        wipeBytes(utf8);
    }
    wipe(typed);
    return match;
}

void wipe(QString &secret)
{
    if (!secret.isEmpty()) {
        // data() detaches a shared string first, so only this string's own
        // copy is overwritten; other owners of a shared buffer keep their text.
        // The spare room after the text is wiped too: it may hold characters
        // that an earlier edit removed.
        QChar *units = secret.data();
        const qsizetype count = secret.size() + secret.data_ptr().freeSpaceAtEnd();
        sodium_memzero(units, size_t(count) * sizeof(QChar));
    }
    // truncate keeps the (now zeroed) buffer until the string is destroyed.
    secret.truncate(0);
}

} // namespace passwordhash
