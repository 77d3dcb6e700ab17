// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "docfile.h"
#include "filechecks.h"
#include "plaintextdecoder.h"
#include "regularfile.h"
#include "translate.h"
#include "unicodewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <cstdint>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

using quorvale::tr;

// Creates an empty file where nothing exists yet; O_EXCL semantics, so an
// existing file (or one that appears meanwhile) is never truncated.
Result<void> createIfMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path))
        return Error{path, file.errorString()};
    return {};
}

// Reads the whole file from byte 0 straight into the text, then drops a
// leading mark: removing the first unit of a QString only moves its start,
// and a read that begins at byte 2 takes about 1.4 times as long.
Result<QString> readUnicode(QFile &file, qint64 size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    char *bytes = reinterpret_cast<char *>(text.data());
    const qint64 wanted = qint64(text.size()) * 2;
    qint64 filled = 0;
    while (filled < wanted) {
        const qint64 got = file.read(bytes + filled, wanted - filled);
        if (got < 0)
            return Error{QString(), file.errorString()};
        if (got == 0)
            break; // the file shrank while it was read: keep what was read
        filled += got;
    }
    if (filled < wanted)
        text.truncate(qsizetype(filled / 2));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        auto *units16 = reinterpret_cast<char16_t *>(text.data());
        qFromLittleEndian<char16_t>(units16, text.size(), units16);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

Result<QString> readPlain(QFile &file, qint64 size, const QString &codePage, TextReadNotes *notes)
{
    // The UTF-8 mark says how the file is written, whatever the setting.
    QString encoding = codePage;
    if (size >= 3) {
        char head[3];
        if (file.read(head, 3) != 3)
            return Error{QString(), file.errorString()};
        if (QByteArrayView(head, 3) == QByteArrayView("\xEF\xBB\xBF")) {
            encoding = QStringLiteral("UTF-8");
            size -= 3;
        } else if (!file.seek(0)) {
            return Error{QString(), file.errorString()};
        }
    }
    PlainTextDecoder decoder(encoding);
    if (notes && isSingleByteCodePage(encoding))
        decoder.checkForUtf8();
    Result<QString> text = decoder.decode(file, size);
    if (!text)
        return Error{QString(), text.error().reason};
    if (notes)
        *notes = TextReadNotes{decoder.replaced(), encoding, decoder.looksLikeUtf8()};
    return text;
}

Result<QString> readOpenFile(QFile &file, Encoding encoding, const QString &codePage, TextReadNotes *notes)
{
    const qint64 size = file.size();
    // A plain byte can become one 2-byte unit; a document's bytes are its units.
    const qint64 needed = encoding == Encoding::Unicode ? size : 2 * size;
    if (!filechecks::fitsInMemory(needed))
        return Error{QString(),
                     tr("is too large to open: it needs %1 MiB of memory, and %2 MiB can be had")
                         .arg(needed >> 20)
                         .arg(filechecks::memoryLimit() >> 20),
                     ErrorKind::TooLarge};
    try {
        return encoding == Encoding::Unicode ? readUnicode(file, size) : readPlain(file, size, codePage, notes);
    } catch (const std::bad_alloc &) {
        return Error{QString(), tr("there is not enough memory to open it (%1 bytes)").arg(size), ErrorKind::TooLarge};
    }
}

} // namespace

bool isKnownCodePage(const QString &codePage)
{
    return !codePage.isEmpty() && QStringDecoder(codePage.toLatin1().constData()).isValid();
}

bool isSingleByteCodePage(const QString &codePage)
{
    // UTF-8 also gives 256 units for the 256 bytes: one U+FFFD for each byte
    // it cannot place.
    const QByteArray name = codePage.toLatin1();
    const auto builtIn = QStringConverter::encodingForName(name.constData());
    if (builtIn && *builtIn != QStringConverter::Latin1)
        return false;
    QByteArray bytes(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte)
        bytes[byte] = char(byte);
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    return decoder.isValid() && QString(decoder.decode(bytes)).size() == 256;
}

void setPlainTextSliceForTests(qsizetype bytes)
{
    PlainTextDecoder::setSliceBytes(bytes);
}

Result<QString> ReadTextFile(const QString &path, Encoding encoding, const QString &codePage, TextReadNotes *notes)
{
    if (notes)
        *notes = TextReadNotes{};
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    // A bad setting is found before anything is created on disk.
    if (encoding == Encoding::Ascii && !isKnownCodePage(codePage))
        return Error{path, tr("unknown code page \"%1\"").arg(codePage), ErrorKind::Invalid};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    if (auto created = createIfMissing(path); !created)
        return created.error();

    QFile file;
    if (auto opened = regularfile::open(file, path); !opened)
        return opened.error();
    Result<QString> text = readOpenFile(file, encoding, codePage, notes);
    if (!text)
        return Error{path, text.error().reason, text.error().kind};
    return text;
}

Result<UnicodeDocument> OpenUnicodeDocument(const QString &path)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    if (auto created = createIfMissing(path); !created)
        return created.error();
    Result<std::shared_ptr<UnicodeFile>> opened = UnicodeFile::open(path);
    if (!opened)
        return opened.error();
    return UnicodeDocument(std::move(opened).value());
}

namespace {

Result<void> writeUnicode(const QString &path, const unicodewriter::UnitSource &source)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    const Result<filechecks::WriteTarget> target = filechecks::inspectWriteTarget(path);
    if (!target)
        return target.error();
    // Several names for one file: replacing it would part them.
    if (target.value().exists && target.value().links > 1)
        return unicodewriter::writeInPlace(path, source, target.value());
    return unicodewriter::writeAtomically(path, source, target.value());
}

} // namespace

Result<void> WriteUnicodeFile(const QString &path, QStringView text)
{
    unicodewriter::UnitSource source;
    source.text = text;
    return writeUnicode(path, source);
}

Result<void> WriteUnicodeFile(const QString &path, const UnicodeDocument &document)
{
    const std::shared_ptr<const UnicodeFile> &file = document.file();
    const bool ownFile = file && (file->path() == path || file->isFileAt(path));
    // What another program made of the file since it was opened stays.
    if (ownFile) {
        if (Result<void> still = file->checkStillAt(path); !still)
            return still.error();
    }
    auto reading = std::make_shared<UnicodeDocument>(document);
    unicodewriter::UnitSource source;
    source.size = document.size();
    source.read = [reading](qint64 at, char16_t *out, qsizetype n) { return reading->read(at, out, n); };
    // Written over in place, the file would no longer hold what is shown.
    if (ownFile) {
        source.readFromCopy = [reading](const QString &copyPath) -> Result<void> {
            Result<std::shared_ptr<UnicodeFile>> copy = reading->file()->openCopy(copyPath);
            if (!copy)
                return copy.error();
            *reading = UnicodeDocument(std::move(copy).value(), reading->transform());
            return {};
        };
    }
    return writeUnicode(path, source);
}

Result<qint64> FileSize(const QString &path)
{
    // std::filesystem keeps the system's reason (ENOENT, ENOTDIR, EACCES, ...).
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (error)
        return Error{path, QString::fromStdString(error.message())};
    if (std::filesystem::is_directory(status))
        return Error{path, tr("is a folder, not a file")};
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error)
        return Error{path, QString::fromStdString(error.message())};
    return qint64(size);
}
