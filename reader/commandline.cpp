// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "quorvale_version.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

// The same objects are registered by describe() and queried by parseCommandLine(), so the names
// are spelled only once.
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Show the version."));

// Sets up the parser for parsing and for the help text alike, so an option added here is both
// accepted and, unless hidden, listed.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Reads the log documents an organisation publishes encrypted (UNICODE documents,\n"
                       "*.uni): FILE is opened and decrypted at start, as Open UNICODE (Ctrl+U) does."));
    // Qt's window options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Under the long-option mode -h and -v still match by name, but -hv is read as one unknown
    // option, not as both.
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "style", "stylesheet",
                             "display", "geometry", "qwindowgeometry", "qwindowtitle", "qwindowicon", "session"}) {
        // The value name makes the option take the next word: without it, the offscreen of
        // -platform offscreen would count as FILE.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Kept out of the loop because it takes no value; the word after it stays a positional
    // argument.
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A UNICODE document to open."),
                                 QStringLiteral("[FILE]"));
}

void print(std::FILE *stream, const QString &text)
{
    // The text may hold words from the command line; fputs() prints a % in them as it stands.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    CommandLine line;
    // parse() only reports failure, where process() would print and exit itself. Checked first, so
    // an unknown option wins over --help, while --help wins over --version and over too many
    // files.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::WrongUsage;
        line.error = parser.errorText();
        return line;
    }
    if (parser.isSet(helpOption)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(versionOption)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.action = CommandLine::Action::WrongUsage;
        line.error = QStringLiteral("One file at most, not %1.").arg(files.size());
        return line;
    }
    // An empty argument is refused here because an empty CommandLine::file means that no document
    // was given.
    if (!files.isEmpty() && files.constFirst().isEmpty()) {
        line.action = CommandLine::Action::WrongUsage;
        line.error = QStringLiteral("The file name is empty.");
        return line;
    }
    // value(0) yields an empty string for an empty list, and action keeps its default, Run.
    line.file = files.value(0);
    return line;
}

int answerCommandLine(const CommandLine &line)
{
    // CommandLine carries no parser, so a new one is described; helpText() needs the options but
    // no parsed arguments.
    QCommandLineParser parser;
    describe(parser);
    switch (line.action) {
    case CommandLine::Action::Version:
        print(stdout, QStringLiteral("quorvale %1\n").arg(QString::fromLatin1(quorvale::version::text)));
        return 0;
    case CommandLine::Action::Help:
        print(stdout, parser.helpText());
        return 0;
    case CommandLine::Action::WrongUsage:
        print(stderr, QStringLiteral("quorvale: %1\n\n").arg(line.error) + parser.helpText());
        return 2;
    // Prints nothing and returns 0, the same status as help, so a caller has to look at action to
    // tell them apart.
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}
