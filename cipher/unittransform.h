// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Any sequence of EncryptText and DecryptText with one key, as one per-unit
// transform: each of them is out = byteswap(c) XOR k(q) for the position's key
// unit q, so a sequence of them is out = [byteswap](c) XOR (a·q XOR b·byteswap(q)).
// Three bits say which; adding a step is O(1) and never touches the text.
// Unit m of a text (from 0) meets key unit (m + 1) mod L, as in the cipher.
class UnitTransform {
public:
    UnitTransform() = default;

    bool isIdentity() const { return !m_swap && !m_a && !m_b; }
    // The key of every step; the first step sets it and later ones must
    // give the same (the configuration has one key).
    void encrypt(QStringView key);
    void decrypt(QStringView key);

    // Transforms n units from in to out (which may be in); in[0] is unit
    // `first` of the text.
    void apply(const char16_t *in, char16_t *out, qsizetype n, qint64 first) const;
    // One unit at position `at`.
    char16_t unit(char16_t stored, qint64 at) const;

    friend bool operator==(const UnitTransform &x, const UnitTransform &y)
    {
        return x.m_swap == y.m_swap && x.m_a == y.m_a && x.m_b == y.m_b && (x.isIdentity() || x.m_key == y.m_key);
    }

private:
    void setKey(QStringView key);
    void makeStream();

    bool m_swap = false;
    bool m_a = false; // XOR the key unit
    bool m_b = false; // XOR the byte-swapped key unit
    QString m_key;
    // Mask for text position m at m_stream[m mod period], period a multiple of
    // the key length long enough for the loop to run in long stretches.
    std::vector<char16_t> m_stream;
};
