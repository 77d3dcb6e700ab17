// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docfile.h"
#include "plaintextdecoder.h"
#include "result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A text that comes in pieces, as from a pipe, decoded exactly as ReadTextFile
// decodes the same bytes in a file: the UTF-8 mark at the start, a character
// or a UTF-16 unit cut between two pieces, bytes the code page cannot map.
class PlainTextStream {
public:
    PlainTextStream(Encoding encoding, const QString &codePage);

    // The text of the next piece, as far as it can be decoded yet.
    Result<QString> decode(QByteArrayView bytes);
    // The end of the input: the text of what was held back.
    Result<QString> finish();

    // What decoding met so far (ASCII only).
    TextReadNotes notes() const;

private:
    Result<QString> start();
    QString decodeUnicode(QByteArrayView bytes);

    Encoding m_encoding;
    QString m_codePage;
    // The first bytes of ASCII input, until it is known whether they are the UTF-8 mark.
    QByteArray m_head;
    std::optional<PlainTextDecoder> m_decoder;
    QString m_decoderEncoding;
    // UNICODE input: a byte of a unit cut in two, and whether the first unit has come.
    QByteArray m_oddByte;
    bool m_started = false;
};
