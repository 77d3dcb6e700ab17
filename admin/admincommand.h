// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class ConfigurationStore;
class QCommandLineParser;

// Exit status of quorvale-admin, for scripts.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitFailure = 1, // the command could not be done; one line on stderr says why
    ExitUsage = 2    // the command line is wrong
};

// AdminCommand::argumentCount of a command that takes one argument or more.
inline constexpr int oneOrMoreArguments = -1;

// One command of quorvale-admin: its help, its options and what it does.
// main() parses the global options, picks the command by name, lets it add its
// options to a fresh parser, checks the number of arguments and runs it.
struct AdminCommand {
    QString name;
    QString summary;     // one line, for the list of commands
    QString description; // the command's help text
    QString arguments;   // the arguments' syntax in the usage line, e.g. "IN OUT"
    int argumentCount;   // -1: one or more
    void (*addOptions)(QCommandLineParser &parser);
    int (*run)(const QCommandLineParser &parser, const ConfigurationStore &store);
};

const QList<AdminCommand> &adminCommands();

// "Usage: quorvale-admin [--config FILE] init [options]" and the like.
QString usageLine(const AdminCommand &command);

// Print one line on stdout or stderr ("quorvale-admin: " leads on stderr).
void printLine(const QString &line);
int fail(const QString &message);
int usageError(const QString &message, const QString &helpCommand);
// The exit status once the command is done: a failed write to standard output
// or error makes a success a failure (exit 1), and says so on stderr if it can.
int finish(int exitCode);
