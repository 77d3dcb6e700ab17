// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyid.h"

#include <sodium.h>

#include <algorithm>

// Copies, draws and prints key ids; the pointer given here must have 8 readable bytes.
KeyId::KeyId(const unsigned char *bytes)
{
    std::copy_n(bytes, size, m_bytes.begin());
}

KeyId KeyId::random()
{
    KeyId id;
    randombytes_buf(id.m_bytes.data(), size);
    return id;
}

QString KeyId::toHex() const
{
    QString text;
    // Last byte first: 01 02 03 04 05 06 07 08 shows as 0807060504030201.
    for (auto byte = m_bytes.crbegin(); byte != m_bytes.crend(); ++byte)
        text += QStringLiteral("%1").arg(uint(*byte), 2, 16, QLatin1Char('0'));
    return text.toUpper();
}
