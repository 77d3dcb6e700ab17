// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The 8 random bytes that name a key pair in every key and signature file.
// Shown, as minisign shows it, as the bytes read as a little-endian 64-bit
// number in 16 upper-case hex digits.
class KeyId {
public:
    static constexpr std::size_t size = 8;

    KeyId() = default;
    explicit KeyId(const unsigned char *bytes);

    static KeyId random();

    const unsigned char *data() const { return m_bytes.data(); }
    QString toHex() const;

    friend bool operator==(const KeyId &, const KeyId &) = default;

private:
    std::array<unsigned char, size> m_bytes{};
};
