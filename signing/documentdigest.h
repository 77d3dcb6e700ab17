// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentfile.h"
#include "result.h"

#include <QByteArrayView>
#include <QString>

#include <sodium.h>

#include <array>

// The BLAKE2b-512 hash of a document file, which an "ED" signature signs.
// Fed in blocks, so a document of any size is hashed without holding it.
class DocumentDigest {
public:
    static constexpr std::size_t size = 64;
    using Digest = std::array<unsigned char, size>;

    DocumentDigest();
    void update(QByteArrayView bytes);
    Digest finish();
    // The digest of what was fed so far, from a copy of the state: the
    // stream goes on, so a growing document costs only its new bytes.
    Digest peek() const;

    // Reads the regular file at path in blocks and hashes it; a folder, FIFO
    // or device is refused without blocking on it. Between blocks it gives up
    // once cancel is cancelled (a check nobody waits for any more).
    static Result<Digest> ofFile(const QString &path, const CancelToken &cancel = {});
    // The same over a file already open. A file cut short or grown while it
    // was read is refused (Invalid): its hash would be of no one version.
    static Result<Digest> of(const DocumentFile &file, const CancelToken &cancel = {});
    // The hash of the file's first length bytes (at most its size at the
    // open); a file cut shorter meanwhile is refused (Invalid).
    static Result<Digest> ofPrefix(const DocumentFile &file, qint64 length, const CancelToken &cancel = {});

private:
    crypto_generichash_state m_state;
};
