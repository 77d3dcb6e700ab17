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
// ASCII file: 8-bit text in a single-byte code page; every byte gives one unit.

enum class Encoding { Ascii, Unicode };

// The code page ASCII files are read in unless the configuration names another.
inline constexpr char defaultCodePage[] = "windows-1252";

// True when codePage names a single-byte code page the decoder knows.
bool isKnownCodePage(const QString &codePage);

// Reads the whole file. A path where nothing exists is first created as an
// empty file (its folder must exist), so the result is then an empty document.
Result<QString> ReadTextFile(const QString &path, Encoding encoding,
                             const QString &codePage = QString::fromLatin1(defaultCodePage));

// A UNICODE file as a document read from its file through a transform
// (UnicodeDocument), after the same first steps as ReadTextFile: a missing
// file is created empty, a folder or a special file is refused.
Result<UnicodeDocument> OpenUnicodeDocument(const QString &path);

// Writes text as a UNICODE file, atomically: on any failure an existing file at
// path is left untouched and nothing half-written remains.
Result<void> WriteUnicodeFile(const QString &path, QStringView text);

// The size of the file in bytes.
Result<qint64> FileSize(const QString &path);
