// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// `quorvale [options] [FILE]`. Parsing needs no application object, so
// --help and --version can answer before anything looks for a display.
struct CommandLine {
    enum class Action { Run, Help, Version, WrongUsage };
    Action action = Action::Run;
    QString file; // the document to open at start; empty for none
    QString error; // what was wrong, for WrongUsage
};

// arguments as main() has them, the program's name first. Qt's own window
// options (-platform, -style, -display, ...) are let through for QApplication.
CommandLine parseCommandLine(const QStringList &arguments);

// Prints the help or the version on standard output, or the error and the
// usage on standard error; returns the exit status (0, or 2 for wrong usage).
// Needs a QCoreApplication.
int answerCommandLine(const CommandLine &line);
