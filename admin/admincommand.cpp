// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "admincommand.h"

#include "cipher.h"
#include "configuration.h"
#include "docfile.h"
#include "passwordhash.h"
#include "passwordinput.h"
#include "translate.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cstdio>
#include <optional>

namespace {

using quorvale::tr;

const QCommandLineOption passwordStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the password from the first line of standard input instead of asking on the "
                   "terminal."));
const QCommandLineOption hashStrengthOption(
    QStringLiteral("hash-strength"),
    QStringLiteral("How costly the stored password hash is to compute: moderate (the default, for "
                   "installations) or minimum (fast; for tests and demonstrations only)."),
    QStringLiteral("moderate|minimum"), QStringLiteral("moderate"));

std::optional<passwordhash::Strength> hashStrength(const QCommandLineParser &parser)
{
    const QString value = parser.value(hashStrengthOption);
    if (value == QLatin1String("moderate"))
        return passwordhash::Strength::Moderate;
    if (value == QLatin1String("minimum"))
        return passwordhash::Strength::Minimum;
    return std::nullopt;
}

// The key in use is 31 characters of digits and lowercase letters.
QString freshKey()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr int keyLength = 31;
    QString key;
    key.reserve(keyLength);
    for (int i = 0; i < keyLength; ++i)
        key.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return key;
}

// The first line of a key file, without its line ending, read as UTF-8.
Result<QString> readKeyFile(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return Error{path, tr("is a folder, not a key file")};
    if (!file.open(QIODevice::ReadOnly))
        return Error{path, file.errorString()};
    QByteArray line = file.readLine();
    if (file.error() != QFileDevice::NoError)
        return Error{path, file.errorString()};
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return Error{path, tr("the first line is empty; the key needs at least one character")};
    return QString::fromUtf8(line);
}

// Loads the configuration and checks the administrator password against it.
Result<Configuration> unlock(const QCommandLineParser &parser, const ConfigurationStore &store,
                             const QString &prompt)
{
    auto loaded = store.load();
    if (!loaded)
        return loaded.error();
    auto typed = PasswordInput(parser.isSet(passwordStdinOption)).read(prompt);
    if (!typed)
        return typed.error();
    QString password = std::move(typed).value();
    if (!passwordhash::verifyAndWipe(loaded.value().passwordHash, password))
        return Error{QString(), tr("wrong administrator password")};
    return loaded;
}

// Asks for a new password and returns the hash to store; the password itself
// is wiped before this returns.
Result<QString> newPasswordHash(const QCommandLineParser &parser, passwordhash::Strength strength)
{
    auto typed = PasswordInput(parser.isSet(passwordStdinOption))
                     .readNew(tr("New administrator password: "), tr("Repeat the new password: "));
    if (!typed)
        return typed.error();
    QString password = std::move(typed).value();
    QString hash = passwordhash::hash(password, strength);
    passwordhash::wipe(password);
    if (hash.isEmpty())
        return Error{QString(), tr("cannot hash the password (out of memory)")};
    return hash;
}

// init ----------------------------------------------------------------------

const QCommandLineOption keyFileOption(
    QStringLiteral("key-file"),
    QStringLiteral("Take the cipher key from the first line of FILE (UTF-8). Without it a fresh random "
                   "key of 31 digits and lowercase letters is made; documents can be exchanged only "
                   "between installations with the same key."),
    QStringLiteral("FILE"));
const QCommandLineOption startFolderOption(
    QStringLiteral("start-folder"),
    QStringLiteral("The folder the file dialogs start in (default: your home folder)."), QStringLiteral("DIR"));
const QCommandLineOption codePageOption(
    QStringLiteral("code-page"),
    QStringLiteral("The single-byte code page of ASCII text files (default: windows-1252)."),
    QStringLiteral("NAME"), QString::fromLatin1(defaultCodePage));
const QCommandLineOption forceOption(QStringLiteral("force"),
                                     QStringLiteral("Replace an existing configuration file."));

void addInitOptions(QCommandLineParser &parser)
{
    parser.addOptions({keyFileOption, startFolderOption, codePageOption, forceOption, passwordStdinOption,
                       hashStrengthOption});
}

int runInit(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto strength = hashStrength(parser);
    if (!strength)
        return usageError(tr("--hash-strength takes moderate or minimum"), QStringLiteral("init"));

    const QString target = store.writableFile();
    if (QFileInfo::exists(target) && !parser.isSet(forceOption))
        return fail(tr("%1: a configuration exists already; add --force to replace it").arg(target));

    Configuration configuration;
    if (parser.isSet(keyFileOption)) {
        auto key = readKeyFile(parser.value(keyFileOption));
        if (!key)
            return fail(key.error().message());
        configuration.key = std::move(key).value();
    } else {
        configuration.key = freshKey();
    }

    const QString folder = parser.isSet(startFolderOption) ? parser.value(startFolderOption) : QDir::homePath();
    if (folder.isEmpty())
        return fail(tr("--start-folder needs a folder"));
    configuration.startFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

    configuration.codePage = parser.value(codePageOption);
    if (!isKnownCodePage(configuration.codePage))
        return fail(tr("\"%1\" is not a single-byte code page known here (for example %2)")
                        .arg(configuration.codePage, QString::fromLatin1(defaultCodePage)));

    auto hash = newPasswordHash(parser, *strength);
    if (!hash)
        return fail(hash.error().message());
    configuration.passwordHash = std::move(hash).value();

    if (auto saved = store.save(configuration); !saved)
        return fail(saved.error().message());
    printLine(tr("%1: configuration written").arg(target));
    if (!QFileInfo(configuration.startFolder).isDir())
        printLine(tr("warning: the start folder %1 does not exist").arg(configuration.startFolder));
    return ExitSuccess;
}

// passwd --------------------------------------------------------------------

const QCommandLineOption passwdStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the current password from the first line of standard input and the new one "
                   "from the second, instead of asking on the terminal."));

void addPasswdOptions(QCommandLineParser &parser)
{
    parser.addOptions({passwdStdinOption, hashStrengthOption});
}

int runPasswd(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto strength = hashStrength(parser);
    if (!strength)
        return usageError(tr("--hash-strength takes moderate or minimum"), QStringLiteral("passwd"));

    if (auto unlocked = unlock(parser, store, tr("Current administrator password: ")); !unlocked)
        return fail(unlocked.error().message());
    auto hash = newPasswordHash(parser, *strength);
    if (!hash)
        return fail(hash.error().message());
    if (auto saved = store.savePasswordHash(hash.value()); !saved)
        return fail(saved.error().message());
    printLine(tr("%1: administrator password changed").arg(store.writableFile()));
    return ExitSuccess;
}

// encrypt, decrypt ----------------------------------------------------------

const QCommandLineOption asciiOption(
    QStringLiteral("ascii"),
    QStringLiteral("IN is 8-bit text in the configured code page (the default)."));
const QCommandLineOption unicodeOption(QStringLiteral("unicode"),
                                       QStringLiteral("IN is a UNICODE document (UTF-16LE)."));

void addEncryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The text file to encrypt."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The UNICODE document to write."));
    parser.addOptions({asciiOption, unicodeOption, passwordStdinOption});
}

void addDecryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The UNICODE document to decrypt."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The UNICODE document to write."));
    parser.addOption(passwordStdinOption);
}

int transformFile(const QCommandLineParser &parser, const ConfigurationStore &store, Encoding encoding,
                  void (*transformInPlace)(QString &, QStringView))
{
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    // Reading would create a missing file; a typing mistake must not do that.
    if (!QFileInfo::exists(in))
        return fail(tr("%1: no such file").arg(in));

    auto unlocked = unlock(parser, store, tr("Administrator password: "));
    if (!unlocked)
        return fail(unlocked.error().message());
    const Configuration &configuration = unlocked.value();

    auto read = ReadTextFile(in, encoding, configuration.codePage);
    if (!read)
        return fail(read.error().message());
    // In place: a large document is held once, not twice.
    QString text = std::move(read).value();
    transformInPlace(text, configuration.key);
    if (auto written = WriteUnicodeFile(out, text); !written)
        return fail(written.error().message());
    return ExitSuccess;
}

int runEncrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    if (parser.isSet(asciiOption) && parser.isSet(unicodeOption))
        return usageError(tr("give --ascii or --unicode, not both"), QStringLiteral("encrypt"));
    return transformFile(parser, store, parser.isSet(unicodeOption) ? Encoding::Unicode : Encoding::Ascii,
                         EncryptInPlace);
}

int runDecrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    return transformFile(parser, store, Encoding::Unicode, DecryptInPlace);
}

// check ---------------------------------------------------------------------

void addCheckOptions(QCommandLineParser &) {}

QString from(const QString &source)
{
    return source.isEmpty() ? tr("built-in default") : tr("from %1").arg(source);
}

int runCheck(const QCommandLineParser &, const ConfigurationStore &store)
{
    auto loaded = store.load();
    if (!loaded)
        return fail(loaded.error().message());
    const Configuration &c = loaded.value();
    for (const QString &file : store.files())
        printLine(tr("file %1 (%2)").arg(file, QFileInfo::exists(file) ? tr("read") : tr("absent")));
    printLine(tr("cipher/key: set, %1 characters, %2").arg(c.key.size()).arg(from(c.keySource)));
    printLine(tr("admin/passwordHash: set, %1").arg(from(c.passwordHashSource)));
    printLine(tr("files/startFolder: %1, %2").arg(c.startFolder, from(c.startFolderSource)));
    printLine(tr("files/codePage: %1, %2").arg(c.codePage, from(c.codePageSource)));
    for (const QString &warning : c.warnings)
        printLine(tr("warning: %1").arg(warning));
    printLine(tr("configuration is valid"));
    return ExitSuccess;
}

void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

const QList<AdminCommand> &adminCommands()
{
    static const QList<AdminCommand> commands{
        {QStringLiteral("init"), QStringLiteral("Write a new configuration: key, password, start folder."),
         QStringLiteral("Writes a configuration file: the cipher key, the administrator password (kept\n"
                        "only as a salted argon2id hash), the start folder and the code page of ASCII\n"
                        "files. The password is asked twice without echo, or read from standard input\n"
                        "with --password-stdin. An existing file is kept unless --force is given. The\n"
                        "file gets mode 0600 (0644 for an installation file under XDG_CONFIG_DIRS)."),
         QString(), 0, addInitOptions, runInit},
        {QStringLiteral("passwd"), QStringLiteral("Change the administrator password."),
         QStringLiteral("Asks for the current administrator password, then for the new one twice, and\n"
                        "writes the new password's hash to the configuration file."),
         QString(), 0, addPasswdOptions, runPasswd},
        {QStringLiteral("encrypt"), QStringLiteral("Encrypt a text file into a UNICODE document."),
         QStringLiteral("Reads IN (8-bit text in the configured code page, or with --unicode a UNICODE\n"
                        "document), encrypts it with the configured key and writes OUT as a UNICODE\n"
                        "document. Asks for the administrator password and refuses a wrong one."),
         QStringLiteral("IN OUT"), 2, addEncryptOptions, runEncrypt},
        {QStringLiteral("decrypt"), QStringLiteral("Decrypt a UNICODE document into a UNICODE document."),
         QStringLiteral("Reads the UNICODE document IN, decrypts it with the configured key and writes\n"
                        "OUT as a UNICODE document. Asks for the administrator password and refuses a\n"
                        "wrong one."),
         QStringLiteral("IN OUT"), 2, addDecryptOptions, runDecrypt},
        {QStringLiteral("check"), QStringLiteral("Validate the configuration and show where each value comes from."),
         QStringLiteral("Reads and validates the configuration and prints which file each value comes\n"
                        "from. The key and the password hash are never printed."),
         QString(), 0, addCheckOptions, runCheck},
    };
    return commands;
}

QString usageLine(const AdminCommand &command)
{
    QString line = QStringLiteral("Usage: quorvale-admin [--config FILE] %1 [options]").arg(command.name);
    if (!command.arguments.isEmpty())
        line += QLatin1Char(' ') + command.arguments;
    return line;
}

void printLine(const QString &line)
{
    writeLine(stdout, line);
}

int fail(const QString &message)
{
    writeLine(stderr, QStringLiteral("quorvale-admin: ") + message);
    return ExitFailure;
}

int usageError(const QString &message, const QString &helpCommand)
{
    const QString help = helpCommand.isEmpty() ? QStringLiteral("quorvale-admin --help")
                                               : QStringLiteral("quorvale-admin help ") + helpCommand;
    writeLine(stderr, QStringLiteral("quorvale-admin: %1. Try: %2").arg(message, help));
    return ExitUsage;
}
