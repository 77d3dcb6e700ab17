// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentdigest.h"
#include "result.h"
#include "secretkey.h"

#include <QDeadlineTimer>
#include <QString>

#include <sys/types.h>

// encrypt --append --sign: signs a document as it grows. It keeps the running
// hash of the bytes signed so far, so each signature costs only the bytes
// appended since; a document the name no longer names, or one cut shorter, is
// hashed anew from its start. Every signature records how many bytes it covers
// (the whole file at signing time) in its trusted comment's "size:" field.
class GrowingSigner {
public:
    // intervalSeconds: the least time between two signatures (0: after every append).
    GrowingSigner(const SecretKey &key, const QString &document, int intervalSeconds);

    // After an append: hashes what it added, and signs when the interval has passed.
    Result<void> appended();
    // While no append comes: signs what waits unsigned once the interval has passed.
    Result<void> signIfDue();
    // Milliseconds until signIfDue() has work; -1 when nothing waits unsigned.
    int msUntilDue() const;
    // At the end: signs the document as it stands, and says where.
    Result<void> finish();

private:
    Result<void> catchUp();
    Result<void> signNow();
    void restart();

    const SecretKey &m_key;
    QString m_path;
    int m_intervalMs;
    DocumentDigest m_digest;
    qint64 m_hashed = 0;    // bytes of the document m_digest has had
    dev_t m_device = 0;     // and the file they came from
    ino_t m_inode = 0;
    bool m_waiting = false; // hashed bytes no signature covers yet
    QDeadlineTimer m_next;  // the earliest time for the next signature
};
