// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ConfigurationStore;
class QCommandLineParser;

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

// "Usage: quorvale-admin [--config FILE] init [options]" and the like.
QString usageLine(const AdminCommand &command);
