// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentdigest.h"

#include "regularfile.h"
#include "sodiumready.h"
#include "translate.h"

#include <QFile>

#include <memory>

using quorvale::tr;

namespace {

// Large enough that the read calls cost nothing beside the hash.
constexpr qint64 blockSize = 1 << 20;

} // namespace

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

Result<DocumentDigest::Digest> DocumentDigest::ofFile(const QString &path, const CancelToken &cancel)
{
    QFile file;
    if (auto opened = regularfile::open(file, path); !opened) {
        Error error = opened.error();
        if (error.kind == ErrorKind::NotFound)
            error.reason = tr("no such file");
        else if (error.kind == ErrorKind::NotRegular)
            error.reason = tr("is not a regular file");
        return error;
    }
    const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    DocumentDigest digest;
    for (;;) {
        if (cancel.isCancelled())
            return Error{path, tr("the check was stopped"), ErrorKind::Cancelled};
        const qint64 got = file.read(block.get(), blockSize);
        if (got < 0)
            return Error{path, file.errorString()};
        if (got == 0)
            break;
        digest.update(QByteArrayView(block.get(), got));
    }
    return digest.finish();
}
