// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later

// quorvale-admin: the administrator's tool for scripts and cron jobs. It sets
// up a configuration, encrypts, decrypts and shows documents, and signs and
// verifies them, without the window.
//   quorvale-admin [--config FILE] COMMAND [options] [arguments]
// Exit status: 0 done, 1 failed (one line on stderr), 2 wrong command line.

#include "admincommand.h"
#include "adminoutput.h"
#include "commandtable.h"
#include "configuration.h"
#include "filechecks.h"
#include "quorvale_version.h"

#include <QByteArrayView>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <sodium.h>

namespace {

const QCommandLineOption configOption(
    QStringLiteral("config"),
    QStringLiteral("Use exactly this configuration file. Default: the installation's file "
                   "($XDG_CONFIG_DIRS, /etc/xdg)/Quorvale/quorvale.conf overridden by the user's "
                   "($XDG_CONFIG_HOME, ~/.config)/Quorvale/quorvale.conf, which is the one written."),
    QStringLiteral("FILE"));

// Only -h and --help: QCommandLineParser's own help option adds --help-all,
// which lists Qt's options, of no use here.
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Show this help."));

// A parser's error text ends with a full stop; usageError adds its own.
QString withoutFullStop(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// QCommandLineParser's help, with a usage line that names the command.
QString helpText(const QCommandLineParser &parser, const QString &usage)
{
    QString text = parser.helpText();
    const qsizetype endOfUsage = text.indexOf(QLatin1Char('\n'));
    return usage + text.mid(endOfUsage);
}

QString globalHelp(const QCommandLineParser &parser)
{
    QString commands = QStringLiteral("\nCommands:\n");
    for (const AdminCommand &command : adminCommands())
        commands += QStringLiteral("  %1%2\n").arg(command.name.leftJustified(9), command.summary);
    commands += QStringLiteral("  help     Show the help of a command: quorvale-admin help COMMAND.\n");
    return helpText(parser, QStringLiteral("Usage: quorvale-admin [--config FILE] COMMAND [options]")) + commands;
}

// A parser holding the command's own options, and --config, which may also
// follow the command's name.
void setUpCommandParser(QCommandLineParser &parser, const AdminCommand &command)
{
    parser.setApplicationDescription(command.description);
    parser.addOption(helpOption);
    parser.addOption(configOption);
    command.addOptions(parser);
}

QString commandHelp(const AdminCommand &command)
{
    QCommandLineParser parser;
    setUpCommandParser(parser, command);
    return helpText(parser, usageLine(command));
}

// Prints a help text and ends the program with success.
int showHelp(const QString &help)
{
    printLine(help.endsWith(QLatin1Char('\n')) ? help.chopped(1) : help);
    return ExitSuccess;
}

int unknownCommand(const QString &name)
{
    return usageError(QStringLiteral("unknown command \"%1\"").arg(name), QString());
}

// --help COMMAND.
int showCommandHelp(const QString &name)
{
    const AdminCommand *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    return showHelp(commandHelp(*command));
}

// What is wrong with the number of arguments given to command; empty when nothing is.
QString argumentCountError(const AdminCommand &command, qsizetype given)
{
    if (command.argumentCount < 0)
        return given == 0 ? QStringLiteral("%1 takes one or more arguments (%2)").arg(command.name, command.arguments)
                          : QString();
    if (given == command.argumentCount)
        return QString();
    if (command.argumentCount == 0)
        return QStringLiteral("%1 takes no arguments").arg(command.name);
    return QStringLiteral("%1 takes %2 arguments (%3), not %4")
        .arg(command.name)
        .arg(command.argumentCount)
        .arg(command.arguments)
        .arg(given);
}

int runCommand(const AdminCommand &command, const QStringList &arguments, const QString &globalConfig)
{
    QCommandLineParser parser;
    setUpCommandParser(parser, command);
    if (!parser.parse(QStringList{QStringLiteral("quorvale-admin")} + arguments))
        return usageError(withoutFullStop(parser.errorText()), command.name);
    if (parser.isSet(helpOption))
        return showHelp(helpText(parser, usageLine(command)));
    if (const QString wrong = argumentCountError(command, parser.positionalArguments().size()); !wrong.isEmpty())
        return usageError(wrong, command.name);

    const QString configFile = parser.isSet(configOption) ? parser.value(configOption) : globalConfig;
    if (parser.isSet(configOption) && configFile.isEmpty())
        return usageError(QStringLiteral("--config needs a file name"), command.name);
    const ConfigurationStore store = configFile.isEmpty() ? ConfigurationStore() : ConfigurationStore(configFile);
    return command.run(parser, store);
}

// Global options end at the command's name; the rest belongs to the command.
void setUpGlobalParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("The administrator's tool of Quorvale: sets up the configuration, encrypts,\n"
                       "decrypts and shows log documents, and signs and verifies them, from scripts."));
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOption(helpOption);
    parser.addVersionOption();
    parser.addOption(configOption);
}

// "help" alone, or "help COMMAND".
int runHelp(const QCommandLineParser &parser, const QStringList &words)
{
    if (words.size() == 1)
        return showHelp(globalHelp(parser));
    const AdminCommand *command = words.size() == 2 ? findCommand(words.at(1)) : nullptr;
    if (!command)
        return usageError(QStringLiteral("help takes one command: init, passwd, encrypt, decrypt, cat, check, keygen, sign or verify"),
                          QString());
    return showHelp(commandHelp(*command));
}

// An argument the system holds in bytes that are not valid UTF-8 reaches the
// program with U+FFFD in their place: the file of that name is another one.
// Refused in the words a document's name gets in the window.
int refuseNamesNotUtf8(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        QByteArrayView argument(argv[i]);
        if (argument.startsWith("--") && argument.contains('='))
            argument = argument.sliced(argument.indexOf('=') + 1);
        if (auto usable = filechecks::checkNameBytes(argument); !usable)
            return fail(usable.error().message());
    }
    return ExitSuccess;
}

int execute()
{
    if (sodium_init() < 0)
        return fail(QStringLiteral("cannot initialise libsodium"));

    QCommandLineParser parser;
    setUpGlobalParser(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(withoutFullStop(parser.errorText()), QString());
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(QStringLiteral("quorvale-admin %1").arg(QCoreApplication::applicationVersion()));
        return ExitSuccess;
    }

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return parser.isSet(helpOption) ? showHelp(globalHelp(parser))
                                        : usageError(QStringLiteral("no command given"), QString());
    if (parser.isSet(configOption) && parser.value(configOption).isEmpty())
        return usageError(QStringLiteral("--config needs a file name"), QString());

    const QString name = words.first();
    if (parser.isSet(helpOption))
        return showCommandHelp(name);
    if (name == QLatin1String("help"))
        return runHelp(parser, words);
    const AdminCommand *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    return runCommand(*command, words.mid(1), parser.value(configOption));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvale-admin"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(quorvale::version::text));
    if (const int refused = refuseNamesNotUtf8(argc, argv); refused != ExitSuccess)
        return finish(refused);
    return finish(execute());
}
