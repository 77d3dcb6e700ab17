// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "publickey.h"

#include "minisignformat.h"
#include "smallfile.h"
#include "translate.h"

#include <QFileInfo>

#include <algorithm>

using quorvale::tr;

namespace {

// Turns public keys into minisign's text form and back. Reading narrows step by step: fromFile()
// fetches the contents, fromContents() takes the second line, and fromLine() decodes and checks
// it. Writing goes the other way, with line() wrapped by fileContents() and stored by writeFile().
// The inner readers know no path and leave it empty in their errors; fromFile() fills it in.
constexpr qsizetype lineBytes = minisignformat::algorithmSize + KeyId::size + PublicKey::keySize;

} // namespace

PublicKey::PublicKey(const KeyId &keyId, const unsigned char *key) : m_keyId(keyId)
{
    std::copy_n(key, keySize, m_key.begin());
}

Result<PublicKey> PublicKey::fromLine(const QByteArray &line)
{
    const auto bytes = minisignformat::decodeBase64(line.trimmed());
    if (!bytes)
        return Error{QString(), tr("the public key is not base64")};
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42, or 56 base64 characters. The exact
    // size must hold before the raw pointer below reads at fixed offsets.
    if (bytes->size() != lineBytes)
        return Error{QString(), tr("the public key has %1 bytes, not %2").arg(bytes->size()).arg(lineBytes)};
    if (!bytes->startsWith(minisignformat::legacyAlgorithm))
        return Error{QString(), tr("the public key is not an Ed25519 key (it does not begin with \"Ed\")")};
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes->constData()) + minisignformat::algorithmSize;
    return PublicKey(KeyId(raw), raw + KeyId::size);
}

Result<PublicKey> PublicKey::fromFile(const QString &path)
{
    auto contents = smallfile::readKey(path, smallfile::Guard::PublicKey);
    if (!contents)
        return contents.error();
    auto key = fromContents(contents.value());
    if (!key)
        return Error{path, key.error().reason};
    return key;
}

Result<PublicKey> PublicKey::fromContents(QByteArrayView contents)
{
    const QByteArrayList lines = minisignformat::splitLines(contents);
    if (lines.size() < 2 || !minisignformat::afterPrefix(lines.at(0), minisignformat::untrustedPrefix))
        return Error{QString(), tr("is not a public key file (an untrusted comment, then the key)")};
    return fromLine(lines.at(1));
}

Result<PublicKey> PublicKey::fromLineOrFile(const QString &lineOrPath)
{
    // The key line is tried first, so a text that is a valid key is never looked up as a file
    // name. If it fails, its reason is kept for the last message, which covers both attempts.
    auto key = fromLine(lineOrPath.toUtf8());
    if (key)
        return key;
    if (QFileInfo::exists(lineOrPath))
        return fromFile(lineOrPath);
    return Error{lineOrPath, tr("is neither a public key line (%1) nor a file").arg(key.error().reason)};
}

QByteArray PublicKey::line() const
{
    // Built from a C string, so it holds the two letters without the terminating zero.
    QByteArray bytes(minisignformat::legacyAlgorithm);
    bytes.append(reinterpret_cast<const char *>(m_keyId.data()), KeyId::size);
    bytes.append(reinterpret_cast<const char *>(m_key.data()), keySize);
    return minisignformat::encodeBase64(bytes);
}

QByteArray PublicKey::fileContents() const
{
    return QByteArray(minisignformat::untrustedPrefix) + "minisign public key " + m_keyId.toHex().toLatin1()
        + '\n' + line() + '\n';
}

Result<void> PublicKey::writeFile(const QString &path) const
{
    return smallfile::write(path, fileContents(), smallfile::readByAll);
}
