// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaintextstream.h"
#include "translate.h"

#include <QtEndian>

#include <utility>

namespace {

using quorvale::tr;

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

} // namespace

PlainTextStream::PlainTextStream(Encoding encoding, const QString &codePage)
    : m_encoding(encoding),
      m_codePage(codePage)
{
}

Result<QString> PlainTextStream::decode(QByteArrayView bytes)
{
    if (m_encoding == Encoding::Unicode)
        return decodeUnicode(bytes);
    if (m_decoder)
        return m_decoder->decodePiece(bytes);
    // Bytes that may yet become the mark wait for the rest of it.
    m_head.append(bytes);
    if (m_head.size() < utf8Mark.size() && utf8Mark.startsWith(m_head))
        return QString();
    return start();
}

Result<QString> PlainTextStream::finish()
{
    if (m_encoding == Encoding::Unicode) {
        m_oddByte.clear(); // an odd last byte is no unit
        return QString();
    }
    QString text;
    if (!m_decoder) {
        auto head = start();
        if (!head)
            return head;
        text = std::move(head).value();
    }
    auto rest = m_decoder->endOfPieces();
    if (!rest)
        return rest;
    return text + rest.value();
}

TextReadNotes PlainTextStream::notes() const
{
    return TextReadNotes{m_decoder ? m_decoder->replaced() : 0, m_decoderEncoding};
}

// The first bytes have come, or the input ended before three did: the mark,
// if they begin with it, says the text is UTF-8, whatever the code page.
Result<QString> PlainTextStream::start()
{
    if (!isKnownCodePage(m_codePage))
        return Error{QString(), tr("unknown code page \"%1\"").arg(m_codePage)};
    const bool marked = m_head.startsWith(utf8Mark);
    m_decoderEncoding = marked ? QStringLiteral("UTF-8") : m_codePage;
    m_decoder.emplace(m_decoderEncoding);
    const QByteArray head = std::exchange(m_head, QByteArray());
    return m_decoder->decodePiece(QByteArrayView(head).sliced(marked ? utf8Mark.size() : 0));
}

QString PlainTextStream::decodeUnicode(QByteArrayView bytes)
{
    QByteArray input = std::exchange(m_oddByte, QByteArray());
    input.append(bytes);
    const qsizetype units = input.size() / 2;
    if (input.size() % 2 != 0)
        m_oddByte = input.right(1);
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(input.constData(), units, text.data());
    // A leading FF FE is the mark, not text, as in a file.
    if (!m_started && units > 0) {
        m_started = true;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    return text;
}
