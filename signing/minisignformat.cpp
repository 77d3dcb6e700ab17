// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "minisignformat.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace minisignformat {

QByteArrayList splitLines(QByteArrayView contents)
{
    QByteArrayList lines;
    qsizetype start = 0;
    while (start < contents.size()) {
        qsizetype end = contents.indexOf('\n', start);
        if (end < 0)
            end = contents.size();
        QByteArrayView line = contents.sliced(start, end - start);
        // Every CR before the line end goes, so a line reads back the same once written.
        while (line.endsWith('\r'))
            line.chop(1);
        lines << line.toByteArray();
        start = end + 1;
    }
    return lines;
}

bool isBase64Text(QByteArrayView text)
{
    // libsodium's decoder reads a byte with its high bit set as the character
    // without it, so one text would have many spellings: check the alphabet first.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=';
    });
}

std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    if (!isBase64Text(text))
        return std::nullopt;
    QByteArray bytes(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), size_t(bytes.size()), text.data(),
                          size_t(text.size()), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    bytes.truncate(qsizetype(length));
    return bytes;
}

QByteArray encodeBase64(QByteArrayView bytes)
{
    QByteArray text(qsizetype(sodium_base64_encoded_len(size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL)),
                    Qt::Uninitialized);
    sodium_bin2base64(text.data(), size_t(text.size()), reinterpret_cast<const unsigned char *>(bytes.data()),
                      size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    text.chop(1); // the terminating 0
    return text;
}

std::optional<QByteArray> afterPrefix(const QByteArray &line, const char *prefix)
{
    const auto length = qsizetype(std::strlen(prefix));
    if (!line.startsWith(QByteArrayView(prefix, length)))
        return std::nullopt;
    return line.mid(length);
}

} // namespace minisignformat
