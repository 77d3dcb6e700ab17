// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "growingsigner.h"

#include "adminoutput.h"
#include "documentfile.h"
#include "signedlength.h"
#include "systemerror.h"
#include "translate.h"
#include "verifier.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <limits>

#include <sys/stat.h>

using quorvale::tr;

GrowingSigner::GrowingSigner(const SecretKey &key, const QString &document, int intervalSeconds)
    : m_key(key), m_path(document),
      m_intervalMs(int(qMin<qint64>(qint64(intervalSeconds) * 1000, std::numeric_limits<int>::max())))
{
}

Result<void> GrowingSigner::appended()
{
    if (auto hashed = catchUp(); !hashed)
        return hashed;
    return signIfDue();
}

Result<void> GrowingSigner::signIfDue()
{
    if (!m_waiting || !m_next.hasExpired())
        return {};
    return signNow();
}

int GrowingSigner::msUntilDue() const
{
    if (!m_waiting)
        return -1;
    return int(qMax<qint64>(m_next.remainingTime(), 0));
}

Result<void> GrowingSigner::finish()
{
    if (auto hashed = catchUp(); !hashed)
        return hashed;
    if (auto signedNow = signNow(); !signedNow)
        return signedNow;
    printLine(tr("%1: signature written").arg(verifier::signaturePathFor(m_path)));
    return {};
}

void GrowingSigner::restart()
{
    m_digest = DocumentDigest();
    m_hashed = 0;
}

// Hashes the bytes the document gained since the last call: all of it the
// first time, or when it is another file or shorter than what was hashed.
Result<void> GrowingSigner::catchUp()
{
    struct stat named {};
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        return quorvale::systemError(m_path, errno);
    if (named.st_dev != m_device || named.st_ino != m_inode || named.st_size < m_hashed) {
        restart();
        m_device = named.st_dev;
        m_inode = named.st_ino;
    }
    const Result<DocumentFile> file = DocumentFile::open(m_path);
    if (!file)
        return file.error();
    if (file.value().size() < m_hashed)
        restart(); // cut short between the look and the open
    const auto end = file.value().streamRange(m_hashed, file.value().size(), {},
                                              [this](QByteArrayView block) { m_digest.update(block); });
    if (!end)
        return end.error();
    if (end.value() == DocumentFile::End::CutShort) { // cut while it was read: the next call starts anew
        restart();
        m_inode = 0;
        m_waiting = false;
        return {};
    }
    m_waiting = m_waiting || file.value().size() > m_hashed;
    m_hashed = file.value().size();
    return {};
}

// Signs the bytes hashed so far, through a new DOC.minisig put in place whole.
Result<void> GrowingSigner::signNow()
{
    const QByteArray comment = signedlength::withLength(
        SecretKey::defaultTrustedComment(m_path, QDateTime::currentDateTimeUtc()), m_hashed);
    const SignatureFile signature = m_key.signDigest(m_digest.peek(), comment);
    if (auto written = signature.write(verifier::signaturePathFor(m_path)); !written)
        return written;
    m_waiting = false;
    m_next.setRemainingTime(m_intervalMs);
    return {};
}
