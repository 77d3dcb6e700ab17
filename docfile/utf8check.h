// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

// Follows bytes given in pieces of any size and tells whether all of them
// together are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF, no character cut off at the end) with at least one character of
// more than one byte: a text a single-byte code page would show wrongly.
// Runs of ASCII are skipped 32 bytes at a time; once the bytes are known not
// to be UTF-8, the rest is not looked at.
class Utf8Check {
public:
    void add(QByteArrayView bytes);
    bool isMultiByteUtf8() const { return m_valid && m_multiByte && m_pending == 0; }

private:
    static const char *skipAscii(const char *at, const char *end);
    void addByte(unsigned char byte);

    bool m_valid = true;
    bool m_multiByte = false;
    int m_pending = 0;           // continuation bytes still due
    unsigned char m_low = 0x80;  // the range the next continuation byte must lie in
    unsigned char m_high = 0xBF;
};
