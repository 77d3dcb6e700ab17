// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "docfile.h"
#include "result.h"

#include <QString>
#include <QStringView>

#include <functional>

// IN and OUT of quorvale-admin's commands: a file, or "-" for standard input
// and standard output, so that documents can go through pipes.
namespace pipeline {

inline bool isStandardStream(const QString &name)
{
    return name == QLatin1String("-");
}

// Reads a text file, or standard input for "-". Standard input is first copied
// into a private temporary file, so it is read by exactly the rules of files.
Result<QString> readText(const QString &in, Encoding encoding, const QString &codePage, TextReadNotes *notes = nullptr);

// Reads standard input as it comes and gives its text, decoded exactly as
// readText decodes all of it, to take in whole lines: those that have come, as
// soon as no more input waits and at least once a second while it keeps
// coming; at the end the rest, with a last line that has no line end (take is
// then called even with no text). Stops at take's first failure.
// While input is quiet and no lines wait, quiet.idle runs whenever
// quiet.waitMs() (-1: never) milliseconds pass without input; its failure stops too.
struct Quiet {
    std::function<int()> waitMs;
    std::function<Result<void>()> idle;
};
Result<void> followText(Encoding encoding, const QString &codePage, TextReadNotes *notes,
                        const std::function<Result<void>(QStringView)> &take, const Quiet &quiet = {});

// Writes text as a UNICODE document into the file out, or to standard output
// for "-", which is refused when it is a terminal: the document is binary.
Result<void> writeDocument(const QString &out, QStringView text);

// Writes text as UTF-8 (line ends as they are; a lone surrogate becomes
// U+FFFD) into the file out, atomically, or to standard output for "-".
Result<void> writeUtf8(const QString &out, QStringView text);

} // namespace pipeline
