// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "unicodedocument.h"

#include <QString>
#include <QStringView>

// Document files. A document (DocumentBuffer) is a QString used as a plain
// sequence of 16-bit units: 0 and unpaired surrogates are ordinary values.
//
// UNICODE file: FF FE, then every unit low byte first; nothing else. A file of
// n units is 2 + 2n bytes. Reading skips a leading FF FE, reads a file without
// one from byte 0, and drops an odd trailing byte (only whole units are kept).
// ASCII file: plain text in a code page (windows-1252 unless set), or in UTF-8
// where the file starts with the UTF-8 mark (the mark is dropped).

enum class Encoding { Ascii, Unicode };

// The code page ASCII files are read in unless the configuration names another.
inline constexpr char defaultCodePage[] = "windows-1252";

// True when codePage names an encoding the decoder knows (ICU's names and aliases).
bool isKnownCodePage(const QString &codePage);

// True when codePage gives one character for every byte (windows-1252,
// ISO-8859-x, KOI8-R, ...), not for sequences of them (UTF-8, Shift_JIS, ...).
bool isSingleByteCodePage(const QString &codePage);

// What an ASCII read met on the way.
struct TextReadNotes {
    qsizetype replaced = 0; // bytes the code page does not map, now U+FFFD
    QString encoding;       // the encoding the text was read in
    // The bytes, read in a single-byte code page, are well-formed UTF-8 with
    // more than ASCII in it: most likely a UTF-8 file without its mark.
    bool utf8 = false;
};

// Reads the whole file. A path where nothing exists is first created as an
// empty file (its folder must exist), so the result is then an empty document.
// Only regular files are read, without blocking on anything else; a file
// larger than memory can hold is refused. notes, when given, is filled in.
Result<QString> ReadTextFile(const QString &path, Encoding encoding,
                             const QString &codePage = QString::fromLatin1(defaultCodePage),
                             TextReadNotes *notes = nullptr);

// A UNICODE file as a document read from its file through a transform
// (UnicodeDocument), after the same first steps as ReadTextFile: a missing
// file is created empty, a folder or a special file is refused.
Result<UnicodeDocument> OpenUnicodeDocument(const QString &path);

// Writes text as a UNICODE file. Only a regular file or a new name is
// written; a folder, a device, a FIFO or a link to another program's open
// file (/dev/stdout) is refused. A file is replaced atomically, keeping its
// owner, group and mode; a file with several hard links, or in a folder that
// takes no new file, is written in place after a copy of it is kept. On any
// failure the old contents stay and the reason is the system's.
Result<void> WriteUnicodeFile(const QString &path, QStringView text);
// The same for a document's units as shown, streamed a block at a time; path
// may be the document's own file (an atomic save leaves the old file to the
// document's descriptor; a save in place reads from the copy it keeps).
// Units that no longer read as opened fail it (ErrorKind::Changed), and so
// does the document's own file once it changed on disk after it was opened.
Result<void> WriteUnicodeFile(const QString &path, const UnicodeDocument &document);

// Plain text is decoded in slices of this many bytes; 0 restores the default.
void setPlainTextSliceForTests(qsizetype bytes);

// The size of the file in bytes.
Result<qint64> FileSize(const QString &path);
