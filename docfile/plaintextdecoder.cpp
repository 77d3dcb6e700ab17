// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaintextdecoder.h"
#include "translate.h"

#include <QIODevice>

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype defaultSliceBytes = qsizetype(16) << 20;
qsizetype sliceSetting = 0;

using quorvale::tr;

qsizetype replacementsIn(QStringView text)
{
    return std::count(text.begin(), text.end(), QChar(QChar::ReplacementCharacter));
}

} // namespace

qsizetype PlainTextDecoder::sliceBytes()
{
    return sliceSetting > 0 ? sliceSetting : defaultSliceBytes;
}

void PlainTextDecoder::setSliceBytes(qsizetype bytes)
{
    sliceSetting = std::max<qsizetype>(0, bytes);
}

// The caller has dropped a leading UTF-8 mark: a U+FEFF after it is text.
PlainTextDecoder::PlainTextDecoder(const QString &encoding)
    : m_encoding(encoding),
      m_utf8(QStringConverter::encodingForName(encoding.toLatin1().constData()) == QStringConverter::Utf8),
      m_decoder(encoding.toLatin1().constData(), QStringConverter::Flag::ConvertInitialBom)
{
}

Result<QString> PlainTextDecoder::decode(QIODevice &device, qint64 size)
{
    if (!m_decoder.isValid())
        return Error{QString(), tr("unknown code page \"%1\"").arg(m_encoding)};
    // Every encoding known here gives at most one unit a byte, except where
    // requiredSpace() says otherwise; the text grows then.
    QString text(qsizetype(size), Qt::Uninitialized);
    qsizetype at = 0;
    // Qt's UTF-8 decoder, resuming a character cut by a slice, swallows a
    // byte that does not continue it: such a character goes whole into the
    // next slice instead (at most 3 bytes).
    constexpr qsizetype maxCarried = 3;
    QByteArray slice(std::min<qint64>(size, sliceBytes()) + maxCarried, Qt::Uninitialized);
    qsizetype carried = 0;
    for (qint64 left = size; left > 0;) {
        const qint64 got = device.read(slice.data() + carried, std::min<qint64>(left, slice.size() - maxCarried));
        if (got < 0)
            return Error{QString(), device.errorString()};
        if (got == 0)
            break; // the file shrank while it was read: keep what was read
        left -= got;
        if (m_checkUtf8)
            m_utf8Check.add(QByteArrayView(slice.constData() + carried, qsizetype(got)));
        const qsizetype bytes = carried + qsizetype(got);
        if (auto decoded = decodeSlice(QByteArrayView(slice.constData(), bytes), text, at); !decoded)
            return decoded.error();
        carried = m_utf8 && left > 0 ? m_decoder.dropPending() : 0;
        std::copy_n(slice.constData() + bytes - carried, carried, slice.data());
    }
    if (carried > 0) { // the file shrank: the cut character goes to finish()
        if (auto decoded = decodeSlice(QByteArrayView(slice.constData(), carried), text, at); !decoded)
            return decoded.error();
    }
    finish(text, at);
    text.truncate(at);
    return text;
}

Result<QString> PlainTextDecoder::decodePiece(QByteArrayView bytes)
{
    if (!m_decoder.isValid())
        return Error{QString(), tr("unknown code page \"%1\"").arg(m_encoding)};
    m_carried.append(bytes);
    QString text;
    qsizetype at = 0;
    if (auto decoded = decodeSlice(m_carried, text, at); !decoded)
        return decoded.error();
    // As between the slices of decode(): a cut UTF-8 character is given again whole.
    m_carried = m_carried.right(m_utf8 ? m_decoder.dropPending() : 0);
    text.truncate(at);
    return text;
}

Result<QString> PlainTextDecoder::endOfPieces()
{
    if (!m_decoder.isValid())
        return Error{QString(), tr("unknown code page \"%1\"").arg(m_encoding)};
    QString text;
    qsizetype at = 0;
    // A character cut off by the end of the input goes to finish().
    if (auto decoded = decodeSlice(std::exchange(m_carried, QByteArray()), text, at); !decoded)
        return decoded.error();
    finish(text, at);
    text.truncate(at);
    return text;
}

Result<void> PlainTextDecoder::decodeSlice(QByteArrayView bytes, QString &text, qsizetype &at)
{
    const qsizetype needed = m_decoder.requiredSpace(bytes.size());
    if (at + needed > text.size())
        text.resize(at + needed);
    const qsizetype invalidBefore = m_decoder.invalid();
    QChar *begin = text.data() + at;
    QChar *end = m_decoder.appendToBuffer(begin, bytes);
    const qsizetype produced = end - begin;
    const qsizetype invalid = m_decoder.invalid() - invalidBefore;
    // Every byte the decoder could not map is a U+FFFD in its output; one
    // that gave up on its input reports invalid bytes without them, or
    // returns nothing for more bytes than a pending character can hold.
    if (invalid > replacementsIn(QStringView(begin, produced)) || (produced == 0 && bytes.size() > 16))
        return Error{QString(), tr("the text could not be decoded as %1").arg(m_encoding)};
    m_replaced += invalid;
    at += produced;
    return {};
}

void PlainTextDecoder::finish(QString &text, qsizetype &at)
{
    // A character cut off by the end of the file: the built-in UTF-8 decoder
    // keeps its bytes pending, ICU counts them once asked to flush.
    // Each of its bytes becomes one U+FFFD, as a decoder without state has it.
    const qsizetype invalidBefore = m_decoder.invalid();
    const qsizetype pending = m_decoder.pendingBytes();
    m_decoder.finish();
    // decode() converts only once its result is taken as a QString.
    const QString flushed = m_decoder.decode(QByteArrayView("", 0));
    const qsizetype cut = std::max(pending, m_decoder.invalid() - invalidBefore);
    if (cut == 0)
        return;
    if (at + cut > text.size())
        text.resize(at + cut);
    std::fill_n(text.data() + at, cut, QChar(QChar::ReplacementCharacter));
    at += cut;
    m_replaced += cut;
}
