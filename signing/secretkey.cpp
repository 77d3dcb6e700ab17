// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "secretkey.h"

#include "minisignformat.h"
#include "pendingfile.h"
#include "smallfile.h"
#include "translate.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>

using quorvale::tr;

namespace {

// Creates secret keys, reads and writes them in minisign's file format, and signs with them. Both
// ways use one 158-byte line laid out by the offsets below. Reading decodes it into guarded
// memory, checks the header, decrypts in place if needed, and accepts the secret only after the
// checksum and the public half hold. Writing fills the same fields, computes the checksum and then
// encrypts. Signing hashes the document first and signs the hash, then adds a second signature
// through SignatureFile.
constexpr char scryptAlgorithm[] = "Sc";
// Two plain bytes with no terminator, so it may only be compared by length, not used as a string.
constexpr char noKdf[] = {0, 0};
constexpr char checksumAlgorithm[] = "B2";
constexpr std::size_t saltSize = crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
constexpr std::size_t checksumSize = 32;
constexpr std::size_t secretSize = crypto_sign_SECRETKEYBYTES;

// Offsets in the decoded file line.
constexpr std::size_t kdfAt = 2;
constexpr std::size_t checksumAlgorithmAt = 4;
constexpr std::size_t saltAt = 6;
// The fields follow without gaps: salt at 6, opslimit at 6 + 32 = 38, memlimit at 46, key id at
// 54, secret at 62, checksum at 126, end at 158.
constexpr std::size_t opslimitAt = saltAt + saltSize;
constexpr std::size_t memlimitAt = opslimitAt + 8;
constexpr std::size_t keyIdAt = memlimitAt + 8;
constexpr std::size_t secretAt = keyIdAt + KeyId::size;
constexpr std::size_t checksumAt = secretAt + secretSize;
constexpr std::size_t fileBytes = checksumAt + checksumSize;
// From the key id to the end, 158 - 54 = 104 bytes. What stands before it stays in clear, because
// the salt and the costs are needed to derive the stream.
constexpr std::size_t encryptedBytes = fileBytes - keyIdAt;

// The sizes come from libsodium but the file format is fixed, so a mismatch has to stop the build.
static_assert(saltSize == 32 && secretSize == 64 && fileBytes == 158);

// Hashes "Ed", the key id and the secret, in this order, which is part of the format. Writing and
// checking both use it; out must have room for 32 bytes.
void checksum(const KeyId &keyId, const unsigned char *secret, unsigned char *out)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, checksumSize);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(minisignformat::legacyAlgorithm),
                              minisignformat::algorithmSize);
    crypto_generichash_update(&state, keyId.data(), KeyId::size);
    crypto_generichash_update(&state, secret, secretSize);
    crypto_generichash_final(&state, out, checksumSize);
    // The state has taken in the secret, so it does not stay on the stack.
    sodium_memzero(&state, sizeof state);
}

// XORs the encrypted part of a file line with the password's scrypt stream.
bool applyKdf(unsigned char *line, const SecureBytes &password)
{
    // Kept in guarded memory: this stream together with the file would give the secret.
    SecureBytes stream(encryptedBytes);
    if (!stream.isValid())
        return false;
    // The costs and the salt come from the line itself, so they must be in place before the call,
    // and reading derives the same stream as writing did.
    const quint64 opslimit = qFromLittleEndian<quint64>(line + opslimitAt);
    const quint64 memlimit = qFromLittleEndian<quint64>(line + memlimitAt);
    if (crypto_pwhash_scryptsalsa208sha256(stream.data(), encryptedBytes,
                                           reinterpret_cast<const char *>(password.data()), password.size(),
                                           line + saltAt, opslimit, size_t(memlimit))
        != 0)
        return false;
    // XOR undoes itself, so one function encrypts and decrypts: 0x5A with stream byte 0x0F gives
    // 0x55, and 0x55 with 0x0F gives 0x5A again. A wrong password does not fail here; it leaves
    // garbage for checkedSecret() to find.
    for (std::size_t i = 0; i < encryptedBytes; ++i)
        line[keyIdAt + i] ^= stream.data()[i];
    return true;
}

// Decodes the key line of a secret key file's contents straight into
// guarded memory; errors name path.
Result<SecureBytes> decodeKeyLine(QByteArrayView contents, const QString &path)
{
    const QByteArrayList lines = minisignformat::splitLines(contents);
    const auto notAKey = Error{path, tr("is not a secret key file (an untrusted comment, then the key)")};
    if (lines.size() < 2 || !minisignformat::afterPrefix(lines.at(0), minisignformat::untrustedPrefix))
        return notAKey;
    const QByteArray &keyLine = lines.at(1);
    // Three bytes more than a valid line needs, so one that is slightly too long can still decode
    // and is then refused by its length.
    SecureBytes line(fileBytes + 3);
    if (!line.isValid())
        return Error{path, tr("out of memory")};
    size_t length = 0;
    const char *end = nullptr;
    // With an end pointer given, the decoder may stop early and still report success, so the end
    // must be that of the line. When the alphabet test fails the decoder is not run and length
    // stays 0.
    const bool decoded = minisignformat::isBase64Text(keyLine)
        && sodium_base642bin(line.data(), line.size(), keyLine.constData(), size_t(keyLine.size()),
                                           nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL)
            == 0
        && end == keyLine.constData() + keyLine.size();
    // splitLines() made this copy of the key, so it is wiped here, before either return. The cast
    // keeps it in place: a non-const data() could detach and wipe a new copy instead.
    sodium_memzero(const_cast<char *>(keyLine.constData()), size_t(keyLine.size()));
    if (!decoded || length != fileBytes)
        return notAKey;
    line.shrink(fileBytes);
    return line;
}

// What the decoded line's header says before anything is derived: whether the
// key is encrypted. Refuses other algorithms, and costs above minisign's own
// strongest, which could take minutes and gigabytes.
Result<bool> checkHeader(const unsigned char *line, const QString &path)
{
    if (std::memcmp(line, minisignformat::legacyAlgorithm, 2) != 0
        || std::memcmp(line + checksumAlgorithmAt, checksumAlgorithm, 2) != 0)
        return Error{path, tr("is not an Ed25519 secret key with a BLAKE2b checksum")};
    // Without encryption the cost fields are not looked at.
    if (std::memcmp(line + kdfAt, noKdf, 2) == 0)
        return false;
    if (std::memcmp(line + kdfAt, scryptAlgorithm, 2) != 0)
        return Error{path, tr("is encrypted in a way this program does not know")};
    const quint64 opslimit = qFromLittleEndian<quint64>(line + opslimitAt);
    const quint64 memlimit = qFromLittleEndian<quint64>(line + memlimitAt);
    const SecretKey::KdfLimits strongest = SecretKey::KdfLimits::sensitive();
    // Both numbers come from the file and go straight to scrypt in applyKdf(), so they have to be
    // bounded before it runs.
    if (opslimit > strongest.opslimit || memlimit > strongest.memlimit)
        return Error{path,
                     tr("asks for a password derivation costlier than minisign's strongest (scrypt with "
                        "opslimit %1 and %2 MiB of memory, where at most %3 and %4 MiB are used), so it is "
                        "not tried")
                         .arg(opslimit)
                         .arg(memlimit >> 20)
                         .arg(strongest.opslimit)
                         .arg(strongest.memlimit >> 20),
                     ErrorKind::Invalid};
    return true;
}

// The secret key of a decoded (and decrypted) line once its checksum and its
// public half hold, or why not.
Result<SecureBytes> checkedSecret(const unsigned char *bytes, bool encrypted, const QString &path)
{
    unsigned char expected[checksumSize];
    checksum(KeyId(bytes + keyIdAt), bytes + secretAt, expected);
    // minisign leaves the checksum of an unencrypted key zero.
    const bool zeroChecksum = !encrypted && sodium_is_zero(bytes + checksumAt, checksumSize);
    // Only an unencrypted key may have a zero checksum; after decryption the checksum must match
    // in full. The comparison takes the same time wherever the bytes differ.
    const bool matches = zeroChecksum || sodium_memcmp(expected, bytes + checksumAt, checksumSize) == 0;
    sodium_memzero(expected, sizeof expected);
    // With an encrypted key, damage in the encrypted part looks just like a wrong password and
    // gets the same message.
    if (!matches)
        return Error{path, encrypted ? tr("wrong password for the secret key") : tr("the secret key is damaged")};

    // The stored public half must be the one the seed gives (minisign leaves
    // an unencrypted key without a checksum).
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    SecureBytes secret(secretSize);
    if (!secret.isValid())
        return Error{path, tr("out of memory")};
    // An Ed25519 secret key in libsodium is the 32-byte seed followed by the 32-byte public key.
    // This reads the seed alone and rebuilds all 64 bytes, so the comparison below in effect tests
    // the stored public half. Signing uses that half, and a wrong one would give signatures that
    // do not verify.
    crypto_sign_seed_keypair(publicKey, secret.data(), bytes + secretAt);
    if (sodium_memcmp(secret.data(), bytes + secretAt, secretSize) != 0)
        return Error{path, tr("the secret key is damaged")};
    return secret;
}

} // namespace

SecretKey::KdfLimits SecretKey::KdfLimits::sensitive()
{
    return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE, crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE};
}

SecretKey::KdfLimits SecretKey::KdfLimits::minimum()
{
    return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_MIN, crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_MIN};
}

Result<SecretKey> SecretKey::generate()
{
    SecureBytes secret(secretSize);
    if (!secret.isValid())
        return Error{QString(), tr("out of memory")};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // The public key is dropped here because publicKey() can take it from the secret at any time.
    crypto_sign_keypair(publicKey, secret.data());
    return SecretKey(KeyId::random(), std::move(secret));
}

// Needs no password, since the answer lies in the clear header. The checksum is not tested, so a
// result does not mean that the key can be read.
Result<bool> SecretKey::isEncrypted(const QString &path)
{
    auto contents = smallfile::readKey(path, smallfile::Guard::SecretKey);
    if (!contents)
        return contents.error();
    QByteArray text = std::move(contents).value();
    auto line = decodeKeyLine(text, path);
    // Wiped before the result is looked at, so a line that failed to decode leaves no key text in
    // this buffer either.
    sodium_memzero(text.data(), size_t(text.size()));
    if (!line)
        return line.error();
    return checkHeader(line.value().data(), path);
}

Result<bool> SecretKey::contentsEncrypted(QByteArrayView contents)
{
    auto line = decodeKeyLine(contents, QString());
    if (!line)
        return line.error();
    return checkHeader(line.value().data(), QString());
}

Result<SecretKey> SecretKey::readFile(const QString &path, const SecureBytes &password)
{
    auto contents = smallfile::readKey(path, smallfile::Guard::SecretKey);
    if (!contents)
        return contents.error();
    QByteArray text = std::move(contents).value();
    // The result is held until the text has been wiped, on success and on failure alike.
    auto key = decode(text, password, path);
    sodium_memzero(text.data(), size_t(text.size()));
    return key;
}

Result<SecretKey> SecretKey::parse(QByteArrayView contents, const SecureBytes &password)
{
    return decode(contents, password, QString());
}

// The steps depend on each other: the header must be accepted before its costs are used, and the
// line decrypted before the checksum means anything. Every failure returns before a SecretKey
// exists.
Result<SecretKey> SecretKey::decode(QByteArrayView contents, const SecureBytes &password, const QString &path)
{
    auto decoded = decodeKeyLine(contents, path);
    if (!decoded)
        return decoded.error();
    SecureBytes line = std::move(decoded).value();
    unsigned char *bytes = line.data();
    const Result<bool> encrypted = checkHeader(bytes, path);
    if (!encrypted)
        return encrypted.error();
    // For an unencrypted key the password is ignored, and the line is left as decoded.
    if (encrypted.value() && !applyKdf(bytes, password))
        return Error{path, tr("cannot derive the key from the password (out of memory?)")};
    auto secret = checkedSecret(bytes, encrypted.value(), path);
    if (!secret)
        return secret.error();
    // The key id lies in the encrypted part, so it is taken from the line only now, after
    // applyKdf() has changed it in place.
    return SecretKey(KeyId(bytes + keyIdAt), std::move(secret).value());
}

// Builds the whole line in guarded memory and encrypts it there; only the encrypted form goes into
// the returned text. Limits above KdfLimits::sensitive() would give a file that checkHeader()
// refuses to read.
Result<QByteArray> SecretKey::fileContents(const SecureBytes &password, KdfLimits limits) const
{
    if (password.size() == 0)
        return Error{QString(), tr("an empty password does not protect the secret key")};
    SecureBytes line(fileBytes);
    if (!line.isValid())
        return Error{QString(), tr("out of memory")};
    unsigned char *bytes = line.data();
    std::memcpy(bytes, minisignformat::legacyAlgorithm, 2);
    std::memcpy(bytes + kdfAt, scryptAlgorithm, 2);
    std::memcpy(bytes + checksumAlgorithmAt, checksumAlgorithm, 2);
    // A new salt for each call gives a new stream, even for the same key and password. Two texts
    // made with one stream would show the XOR of their contents.
    randombytes_buf(bytes + saltAt, saltSize);
    qToLittleEndian<quint64>(limits.opslimit, bytes + opslimitAt);
    qToLittleEndian<quint64>(limits.memlimit, bytes + memlimitAt);
    std::memcpy(bytes + keyIdAt, m_keyId.data(), KeyId::size);
    std::memcpy(bytes + secretAt, m_secret.data(), secretSize);
    // Computed over the plain secret and before applyKdf(), which encrypts the checksum along with
    // it.
    checksum(m_keyId, m_secret.data(), bytes + checksumAt);
    if (!applyKdf(bytes, password))
        return Error{QString(), tr("cannot derive the key from the password (out of memory?)")};
    // 158 bytes become 53 groups of four, 212 characters with one padding sign at the end.
    return minisignformat::untrustedPrefix + QByteArray("minisign encrypted secret key\n")
           + minisignformat::encodeBase64(QByteArrayView(bytes, qsizetype(fileBytes))) + '\n';
}

Result<void> SecretKey::writeFile(const QString &path, const SecureBytes &password, KdfLimits limits) const
{
    auto contents = fileContents(password, limits);
    // fileContents() knows no path, so its reason is given one here.
    if (!contents)
        return Error{path, contents.error().reason};
    return smallfile::write(path, contents.value(), smallfile::ownerOnly);
}

// Both files are written and synced beside their places first, so a full disk
// changes neither. Then the public key goes in, then the secret key: should
// that last step fail, the old public key is put back, and an old secret key
// is never replaced by one whose public key was not written.
Result<void> SecretKey::writeFiles(const QString &secretPath, const QString &publicPath, const SecureBytes &password,
                                   KdfLimits limits) const
{
    // Stays empty when there was no public key file, which decides below between writing the old
    // one back and removing the new one. Reading it comes first, so an old file that cannot be
    // read stops the work before anything is written.
    std::optional<QByteArray> oldPublic;
    if (QFileInfo::exists(publicPath)) {
        auto old = smallfile::read(publicPath);
        if (!old)
            return old.error();
        oldPublic = std::move(old).value();
    }
    auto contents = fileContents(password, limits);
    if (!contents)
        return Error{secretPath, contents.error().reason};
    auto secretFile = PendingFile::write(secretPath, contents.value(), smallfile::ownerOnly);
    if (!secretFile)
        return secretFile.error();
    // If this fails, the return also drops secretFile, and its temporary file goes with it.
    auto publicFile = PendingFile::write(publicPath, publicKey().fileContents(), smallfile::readByAll);
    if (!publicFile)
        return publicFile.error();
    // On failure neither place has changed, since the secret key is still pending.
    if (auto committed = std::move(publicFile).value().commit(); !committed)
        return committed;
    if (auto committed = std::move(secretFile).value().commit(); !committed) {
        // Undoes the public key's commit: the old contents are written back, or the new file is
        // removed if there was none before.
        const bool putBack = oldPublic ? smallfile::write(publicPath, *oldPublic, smallfile::readByAll).ok()
                                       : QFile::remove(publicPath);
        // Now the two files no longer belong together, so the message names the public key file as
        // well as the first failure.
        if (!putBack)
            return Error{secretPath, tr("%1; %2 holds the new public key, which the secret key there does not match")
                                         .arg(committed.error().reason, publicPath)};
        return committed;
    }
    return {};
}

PublicKey SecretKey::publicKey() const
{
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    // Copies the public half stored in the secret key, which checkedSecret() has compared with the
    // seed for keys that were read.
    crypto_sign_ed25519_sk_to_pk(key, m_secret.data());
    return PublicKey(m_keyId, key);
}

SignatureFile::Signature SecretKey::signBytes(const unsigned char *bytes, std::size_t size) const
{
    SignatureFile::Signature signature{};
    // The length pointer may be null because an Ed25519 signature has a fixed size of 64 bytes.
    crypto_sign_detached(signature.data(), nullptr, bytes, size, m_secret.data());
    return signature;
}

// Does not check the trusted comment, as signFile() does before calling it; other callers must
// have done so.
SignatureFile SecretKey::signDigest(const DocumentDigest::Digest &digest, const QByteArray &trustedComment,
                                    const QByteArray &untrustedComment) const
{
    SignatureFile file;
    file.algorithm = SignatureFile::Algorithm::Prehashed;
    file.keyId = m_keyId;
    file.untrustedComment = untrustedComment;
    file.trustedComment = trustedComment;
    file.signature = signBytes(digest.data(), digest.size());
    // In minisign's format the global signature covers the first signature and the trusted
    // comment, so both must be set before this call.
    const QByteArray covered = file.globallySigned();
    file.globalSignature = signBytes(reinterpret_cast<const unsigned char *>(covered.constData()),
                                     std::size_t(covered.size()));
    return file;
}

Result<SignatureFile> SecretKey::signFile(const QString &path, const QByteArray &trustedComment) const
{
    // Checked before the document is read, so a bad comment does not cost the hashing of a large
    // file.
    if (auto comment = SignatureFile::checkTrustedComment(trustedComment); !comment)
        return Error{path, comment.error().reason, comment.error().kind};
    auto digest = DocumentDigest::ofFile(path);
    if (!digest)
        return digest.error();
    return signDigest(digest.value(), trustedComment);
}

// Only the file name goes in, not its folder, with tabs between the fields: "/docs/a.txt" at the
// epoch gives "timestamp:0", "file:a.txt" and "hashed".
QByteArray SecretKey::defaultTrustedComment(const QString &path, const QDateTime &when)
{
    return "timestamp:" + QByteArray::number(when.toSecsSinceEpoch()) + "\tfile:" + QFileInfo(path).fileName().toUtf8()
        + "\thashed";
}

QByteArray SecretKey::defaultUntrustedComment()
{
    return QByteArrayLiteral("signature from Quorvale secret key");
}
