// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A key and a text from the input: EncryptText and DecryptText keep the
// length and undo each other, and the in-place forms agree with them.
#include "cipher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static QString units(const std::vector<char> &bytes)
{
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto keyUnits = input.ConsumeIntegralInRange<size_t>(1, 100);
    const QString key = units(input.ConsumeBytes<char>(2 * keyUnits));
    if (key.isEmpty())
        return 0; // the configuration refuses an empty key
    const QString text = units(input.ConsumeRemainingBytes<char>());

    const QString encrypted = EncryptText(text, key);
    if (encrypted.size() != text.size() || DecryptText(encrypted, key) != text)
        qFatal("EncryptText and DecryptText do not undo each other");
    QString inPlace = text;
    EncryptInPlace(inPlace, key);
    if (inPlace != encrypted)
        qFatal("EncryptInPlace differs from EncryptText");
    DecryptInPlace(inPlace, key);
    if (inPlace != text)
        qFatal("DecryptInPlace does not undo EncryptInPlace");
    return 0;
}
