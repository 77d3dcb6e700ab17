// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "utf8check.h"

#include <cstdint>
#include <cstring>

void Utf8Check::add(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (m_valid && at != end) {
        if (m_pending == 0)
            at = skipAscii(at, end);
        if (at != end)
            addByte(static_cast<unsigned char>(*at++));
    }
}

// Past whole blocks of 32 ASCII bytes, the OR of four 8-byte words telling
// whether any has its top bit set; then past single ones.
const char *Utf8Check::skipAscii(const char *at, const char *end)
{
    constexpr std::uint64_t high = 0x8080808080808080u;
    while (end - at >= 32) {
        std::uint64_t words[4];
        std::memcpy(words, at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & high) != 0)
            break;
        at += 32;
    }
    while (at != end && static_cast<unsigned char>(*at) < 0x80)
        ++at;
    return at;
}

// Well-formed sequences as the Unicode standard's table 3-7 lists them.
void Utf8Check::addByte(unsigned char byte)
{
    if (m_pending > 0) {
        m_valid = byte >= m_low && byte <= m_high;
        --m_pending;
        m_low = 0x80;
        m_high = 0xBF;
        return;
    }
    if (byte < 0x80)
        return;
    m_multiByte = true;
    if (byte >= 0xC2 && byte <= 0xDF) {
        m_pending = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_pending = 2;
        m_low = byte == 0xE0 ? 0xA0 : 0x80; // not overlong
        m_high = byte == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        m_pending = 3;
        m_low = byte == 0xF0 ? 0x90 : 0x80;  // not overlong
        m_high = byte == 0xF4 ? 0x8F : 0xBF; // not past U+10FFFF
    } else {
        m_valid = false; // a continuation byte out of place, C0, C1, F5 to FF
    }
}
