// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input as a file, read as UNICODE and as ASCII: whole units after a
// leading FF FE in the one, a unit a byte in the other.
#include "docfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input"));
    QFile file(path);
    const auto length = qint64(size);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), length) != length)
        qFatal("cannot write %s", qPrintable(path));
    file.close();

    const qint64 mark = size >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 1 : 0;
    const auto unicode = ReadTextFile(path, Encoding::Unicode);
    if (!unicode || unicode.value().size() != length / 2 - mark)
        qFatal("UNICODE read: %s", qPrintable(unicode ? QStringLiteral("wrong length") : unicode.error().message()));
    const auto ascii = ReadTextFile(path, Encoding::Ascii);
    if (!ascii || ascii.value().size() != length)
        qFatal("ASCII read: %s", qPrintable(ascii ? QStringLiteral("wrong length") : ascii.error().message()));
    return 0;
}
