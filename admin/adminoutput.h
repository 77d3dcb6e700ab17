// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Exit status of quorvale-admin, for scripts.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitFailure = 1, // the command could not be done; one line on stderr says why
    ExitUsage = 2,   // the command line is wrong
    ExitRenamed = 3, // verify: the signature holds, but for a file by another name
    ExitSignedPrefix = 4 // verify: the signature holds for the document's first part only
};

// Print one line on stdout, or on stderr after "quorvale-admin: ".
void printLine(const QString &line);
void printDiagnostic(const QString &message);
// printDiagnostic(message), for the exit status of a command that failed.
int fail(const QString &message);
// "quorvale-admin: MESSAGE. Try: quorvale-admin help COMMAND" (--help when
// helpCommand is empty), for the exit status of a wrong command line.
int usageError(const QString &message, const QString &helpCommand);
// The exit status once the command is done: a failed write to standard output
// or error makes a success a failure (exit 1), and says so on stderr if it can.
int finish(int exitCode);
