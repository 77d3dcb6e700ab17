// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminoutput.h"

#include "filechecks.h"

#include <cerrno>
#include <cstdio>

namespace {

// The reason the first failed write to standard output or error failed; 0 while none has.
int outputError = 0;

void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
        && std::fflush(stream) == 0;
    if (!written && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

} // namespace

void printLine(const QString &line)
{
    writeLine(stdout, line);
}

void printDiagnostic(const QString &message)
{
    writeLine(stderr, QStringLiteral("quorvale-admin: ") + message);
}

int fail(const QString &message)
{
    printDiagnostic(message);
    return ExitFailure;
}

int usageError(const QString &message, const QString &helpCommand)
{
    const QString help = helpCommand.isEmpty() ? QStringLiteral("quorvale-admin --help")
                                               : QStringLiteral("quorvale-admin help ") + helpCommand;
    printDiagnostic(QStringLiteral("%1. Try: %2").arg(message, help));
    return ExitUsage;
}

int finish(int exitCode)
{
    if (outputError == 0)
        return exitCode;
    // Standard error may still work when standard output failed.
    const int reason = outputError;
    printDiagnostic(QStringLiteral("cannot write the output: %1").arg(filechecks::systemReason(reason)));
    return exitCode == ExitSuccess ? ExitFailure : exitCode;
}
