// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "utf8check.h"

#include <QString>
#include <QStringDecoder>

class QIODevice;

// Decodes a plain text file in slices, so no single decoder call meets more
// input than it can take (the ICU decoders return nothing for 512 MiB at
// once), and counts the bytes it had to replace by U+FFFD.
class PlainTextDecoder {
public:
    // encoding: a name the decoder knows, or "UTF-8" for a file with the mark.
    explicit PlainTextDecoder(const QString &encoding);

    // Reads up to size bytes from device, in slices of sliceBytes(), and
    // decodes them. A device that ends early gives the text read so far.
    Result<QString> decode(QIODevice &device, qint64 size);

    // Input that comes in pieces, as from a pipe: the text of each piece as far
    // as it is decoded, then at the end the rest. Together they are the text
    // decode() gives for all the bytes at once.
    Result<QString> decodePiece(QByteArrayView bytes);
    Result<QString> endOfPieces();

    qsizetype replaced() const { return m_replaced; }
    // Also follows whether the bytes read are UTF-8 with more than ASCII in it.
    void checkForUtf8() { m_checkUtf8 = true; }
    bool looksLikeUtf8() const { return m_checkUtf8 && m_utf8Check.isMultiByteUtf8(); }

    static qsizetype sliceBytes();
    static void setSliceBytes(qsizetype bytes); // tests only; 0 restores the default

private:
    class CountingDecoder : public QStringDecoder {
    public:
        using QStringDecoder::QStringDecoder;
        qsizetype invalid() const { return state.invalidChars; }
        qsizetype pendingBytes() const { return state.remainingChars; }
        void finish() { state.flags |= QStringConverter::Flag::Stateless; }
        // Forgets a character begun at the end of the input, to be given
        // again whole; returns how many bytes it had.
        qsizetype dropPending()
        {
            const qsizetype pending = state.remainingChars;
            if (pending != 0)
                state.clear();
            return pending;
        }
    };

    Result<void> decodeSlice(QByteArrayView bytes, QString &text, qsizetype &at);
    void finish(QString &text, qsizetype &at);

    QString m_encoding;
    bool m_utf8;
    CountingDecoder m_decoder;
    qsizetype m_replaced = 0;
    QByteArray m_carried; // a character cut off by the end of a piece
    bool m_checkUtf8 = false;
    Utf8Check m_utf8Check;
};
