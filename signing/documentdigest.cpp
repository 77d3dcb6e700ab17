// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentdigest.h"

#include "sodiumready.h"
#include "translate.h"

using quorvale::tr;

// Hashes documents block by block with libsodium's unkeyed generic hash. The constructor starts
// the state, update() feeds it and finish() closes it, after which nothing more may be fed. of()
// and ofPrefix() let a DocumentFile push its blocks into a local digest, and give out the hash
// only when the way the read ended fits what was asked. ofFile() opens the path and leaves the
// rest to of().
DocumentDigest::DocumentDigest()
{
    sodiumReady();
    crypto_generichash_init(&m_state, nullptr, 0, size);
}

void DocumentDigest::update(QByteArrayView bytes)
{
    crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
}

DocumentDigest::Digest DocumentDigest::finish()
{
    Digest digest{};
    crypto_generichash_final(&m_state, digest.data(), size);
    return digest;
}

DocumentDigest::Digest DocumentDigest::peek() const
{
    // Finalizing changes the state, so it is done on a copy and m_state can still be fed.
    crypto_generichash_state copy = m_state;
    Digest digest{};
    crypto_generichash_final(&copy, digest.data(), size);
    sodium_memzero(&copy, sizeof copy);
    return digest;
}

Result<DocumentDigest::Digest> DocumentDigest::ofFile(const QString &path, const CancelToken &cancel)
{
    Result<DocumentFile> file = DocumentFile::open(path);
    if (!file)
        return file.error();
    return of(file.value(), cancel);
}

Result<DocumentDigest::Digest> DocumentDigest::of(const DocumentFile &file, const CancelToken &cancel)
{
    DocumentDigest digest;
    const Result<DocumentFile::End> end
        = file.stream(cancel, [&digest](QByteArrayView block) { digest.update(block); });
    if (!end)
        return end.error();
    // Grew is refused here as well as CutShort.
    if (end.value() != DocumentFile::End::Whole)
        return Error{file.path(), tr("changed while it was read"), ErrorKind::Invalid};
    return digest.finish();
}

Result<DocumentDigest::Digest> DocumentDigest::ofPrefix(const DocumentFile &file, qint64 length,
                                                        const CancelToken &cancel)
{
    DocumentDigest digest;
    const Result<DocumentFile::End> end
        = file.streamRange(0, length, cancel, [&digest](QByteArrayView block) { digest.update(block); });
    if (!end)
        return end.error();
    // Grew is fine here, since only the prefix counts. The length needs its own test because
    // streamRange() cuts the range to size(): with 100 bytes and a length of 150 it would read 100
    // and report Whole.
    if (end.value() == DocumentFile::End::CutShort || length > file.size())
        return Error{file.path(), tr("changed while it was read"), ErrorKind::Invalid};
    return digest.finish();
}
