// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input as a file, read as UNICODE and as ASCII: whole units after a
// leading FF FE in the one, a unit a byte in the other (windows-1252), and
// as UTF-8 where the file starts with the UTF-8 mark. The ASCII read is done
// twice, the second time in slices of 3 bytes so characters fall across them.
// The UNICODE read the window does (OpenUnicodeDocument) gives the same units.
#include "docfile.h"
#include "unicodedocument.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

static Result<QString> readAscii(const QString &path, qsizetype sliceBytes)
{
    setPlainTextSliceForTests(sliceBytes);
    return ReadTextFile(path, Encoding::Ascii);
}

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
    // The window's UNICODE read: the same units whole, and in reads of 5
    // units every 2 through blocks of 3 units, 2 of them cached.
    const auto document = OpenUnicodeDocument(path);
    if (!document || document.value().text() != unicode.value())
        qFatal("UNICODE document: %s",
               qPrintable(document ? QStringLiteral("other units") : document.error().message()));
    const auto small = UnicodeFile::open(path, 3, 2);
    if (!small)
        qFatal("UNICODE file: %s", qPrintable(small.error().message()));
    const UnicodeDocument blocks(small.value());
    for (qint64 at = 0; at < blocks.size(); at += 2) {
        const auto n = qsizetype(std::min<qint64>(5, blocks.size() - at));
        if (blocks.text(at, n) != QStringView(unicode.value()).mid(qsizetype(at), n))
            qFatal("UNICODE file: other units at %lld in blocks of 3", static_cast<long long>(at));
    }

    const bool utf8 = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    // One decoder call over the rest; a second mark is text (fromUtf8 would drop it).
    QStringDecoder whole(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString expected = utf8 ? QString(whole.decode(QByteArrayView(data + 3, length - 3))) : QString();
    for (const qsizetype slice : {0, 3}) { // the default, then 3 bytes
        const auto ascii = readAscii(path, slice);
        if (!ascii || (utf8 ? ascii.value() != expected : ascii.value().size() != length))
            qFatal("ASCII read in %s slices: %s", slice ? "3-byte" : "default",
                   qPrintable(ascii ? QStringLiteral("wrong text") : ascii.error().message()));
    }
    return 0;
}
