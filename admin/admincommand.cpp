// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "admincommand.h"

#include "cipher.h"
#include "configuration.h"
#include "configurationfile.h"
#include "docfile.h"
#include "filechecks.h"
#include "passwordhash.h"
#include "passwordinput.h"
#include "signingcommands.h"
#include "pipeline.h"
#include "translate.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

void writeLine(std::FILE *stream, const QString &line);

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

// The first line of a key file, without its line ending, read as UTF-8. Only a
// small regular file is read, so a FIFO or a device cannot hang the tool.
Result<QString> readKeyFile(const QString &path)
{
    if (QFileInfo(path).isDir())
        return Error{path, tr("is a folder, not a key file")};
    auto read = configurationfile::readRegularFile(path);
    if (!read)
        return read.error();
    const QByteArray &bytes = read.value().bytes;
    QByteArray line = bytes.left(bytes.indexOf('\n'));
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return Error{path, tr("the first line is empty; the key needs at least one character")};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString key = utf8(line);
    if (utf8.hasError())
        return Error{path, tr("the first line is not UTF-8 text, and the key would not be the one written "
                              "there; save the key file as UTF-8")};
    return key;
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
    QStringLiteral("The code page of ASCII text files, such as UTF-8 (default: windows-1252)."),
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
        return fail(tr("\"%1\" is not a code page known here (for example %2)")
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

    auto unlocked = unlock(parser, store, tr("Current administrator password: "));
    if (!unlocked)
        return fail(unlocked.error().message());
    // A hash in another file (the installation's, which holds it) is not the one passwd writes.
    const QString source = unlocked.value().passwordHashSource;
    if (source != store.writableFile())
        return fail(tr("%1: the password hash in use is set here; change it with: quorvale-admin --config %1 "
                       "passwd").arg(source));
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
const QCommandLineOption readCodePageOption(
    QStringLiteral("code-page"),
    QStringLiteral("Read IN in code page NAME (such as UTF-8) instead of the configured one."),
    QStringLiteral("NAME"));

const QCommandLineOption textOption(
    QStringLiteral("text"),
    QStringLiteral("Write OUT as UTF-8 text with the document's own line ends, not as a UNICODE document."));

void addEncryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The text file to encrypt; - reads standard input."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The UNICODE document to write; - writes standard output."));
    parser.addOptions({asciiOption, unicodeOption, readCodePageOption, passwordStdinOption, signOption(),
                       secretKeyOption()});
}

void addDecryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"),
                                 QStringLiteral("The UNICODE document to decrypt; - reads standard input."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The UNICODE document (or with --text, the text) to write; - writes "
                                                "standard output."));
    parser.addOptions({textOption, passwordStdinOption});
}

// Whether the command line gives option; unlike isSet(), quiet about an
// option this command's parser does not know (decrypt has no --code-page).
bool given(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.optionNames().contains(option.names().constFirst());
}

int transformFile(const QCommandLineParser &parser, const ConfigurationStore &store, Encoding encoding,
                  void (*transformInPlace)(QString &, QStringView))
{
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    // Reading would create a missing file; a typing mistake must not do that.
    if (!pipeline::isStandardStream(in) && !QFileInfo::exists(in))
        return fail(tr("%1: no such file").arg(in));

    // With --password-stdin and - as IN, the password is standard input's first
    // line and IN the rest: the password is read first, byte by byte.
    auto unlocked = unlock(parser, store, tr("Administrator password: "));
    if (!unlocked)
        return fail(unlocked.error().message());
    const Configuration &configuration = unlocked.value();
    auto signingKey = signingKeyFor(parser, configuration, parser.isSet(passwordStdinOption), out);
    if (!signingKey)
        return fail(signingKey.error().message());

    const QString codePage = given(parser, readCodePageOption) ? parser.value(readCodePageOption)
                                                               : configuration.codePage;
    TextReadNotes notes;
    auto read = pipeline::readText(in, encoding, codePage, &notes);
    if (!read)
        return fail(read.error().message());
    if (notes.replaced > 0)
        writeLine(stderr, QStringLiteral("quorvale-admin: ")
                              + tr("%1: %2 bytes not valid in %3 were replaced by U+FFFD")
                                    .arg(in)
                                    .arg(notes.replaced)
                                    .arg(notes.encoding));
    // In place: a large document is held once, not twice.
    QString text = std::move(read).value();
    transformInPlace(text, configuration.key);
    const auto written = given(parser, textOption) ? pipeline::writeUtf8(out, text) : pipeline::writeDocument(out, text);
    if (!written)
        return fail(written.error().message());
    if (auto signature = signWritten(signingKey.value(), out); !signature)
        return fail(signature.error().message());
    return ExitSuccess;
}

int runEncrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    if (parser.isSet(asciiOption) && parser.isSet(unicodeOption))
        return usageError(tr("give --ascii or --unicode, not both"), QStringLiteral("encrypt"));
    if (parser.isSet(readCodePageOption) && !isKnownCodePage(parser.value(readCodePageOption)))
        return usageError(tr("\"%1\" is not a code page known here").arg(parser.value(readCodePageOption)),
                          QStringLiteral("encrypt"));
    return transformFile(parser, store, parser.isSet(unicodeOption) ? Encoding::Unicode : Encoding::Ascii,
                         EncryptInPlace);
}

int runDecrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    return transformFile(parser, store, Encoding::Unicode, DecryptInPlace);
}

// cat -----------------------------------------------------------------------

void addCatOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"),
                                 QStringLiteral("A UNICODE document to show; - reads standard input."),
                                 QStringLiteral("DOC..."));
}

// As a reader sees documents in the window: decrypted, no password asked.
int runCat(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto loaded = store.load();
    if (!loaded)
        return fail(loaded.error().message());
    for (const QString &document : parser.positionalArguments()) {
        if (!pipeline::isStandardStream(document) && !QFileInfo::exists(document))
            return fail(tr("%1: no such file").arg(document));
        auto read = pipeline::readText(document, Encoding::Unicode, loaded.value().codePage);
        if (!read)
            return fail(read.error().message());
        QString text = std::move(read).value();
        DecryptInPlace(text, loaded.value().key);
        if (auto written = pipeline::writeUtf8(QStringLiteral("-"), text); !written)
            return fail(written.error().message());
    }
    return ExitSuccess;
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
    printSigningSettings(c);
    for (const QString &warning : c.warnings)
        printLine(tr("warning: %1").arg(warning));
    printLine(tr("configuration is valid"));
    return ExitSuccess;
}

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

const QList<AdminCommand> &adminCommands()
{
    static const QList<AdminCommand> commands = QList<AdminCommand>{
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
                        "document. Asks for the administrator password and refuses a wrong one. IN or\n"
                        "OUT may be -, standard input or output; a document is not written to a terminal.\n"
                        "With --password-stdin and - as IN, the first line of standard input is the\n"
                        "password."),
         QStringLiteral("IN OUT"), 2, addEncryptOptions, runEncrypt},
        {QStringLiteral("decrypt"), QStringLiteral("Decrypt a UNICODE document into a UNICODE document."),
         QStringLiteral("Reads the UNICODE document IN, decrypts it with the configured key and writes\n"
                        "OUT as a UNICODE document, or with --text as UTF-8 text. Asks for the\n"
                        "administrator password and refuses a wrong one. IN or OUT may be -, standard\n"
                        "input or output; a UNICODE document is not written to a terminal. With\n"
                        "--password-stdin and - as IN, the first line of standard input is the password."),
         QStringLiteral("IN OUT"), 2, addDecryptOptions, runDecrypt},
        {QStringLiteral("cat"), QStringLiteral("Show documents as text on standard output."),
         QStringLiteral("Reads each UNICODE document (- is standard input), decrypts it with the\n"
                        "configured key and writes its text to standard output as UTF-8, with the\n"
                        "document's own line ends, for pipes such as: quorvale-admin cat doc.uni |\n"
                        "grep ERROR. Needs no password: reading a document in the window needs none."),
         QStringLiteral("DOC..."), -1, addCatOptions, runCat},
        {QStringLiteral("check"), QStringLiteral("Validate the configuration and show where each value comes from."),
         QStringLiteral("Reads and validates the configuration and prints which file each value comes\n"
                        "from. The key and the password hash are never printed."),
         QString(), 0, addCheckOptions, runCheck},
    } + signingCommands();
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

int finish(int exitCode)
{
    if (outputError == 0)
        return exitCode;
    // Standard error may still work when standard output failed.
    const int reason = outputError;
    writeLine(stderr, QStringLiteral("quorvale-admin: cannot write the output: %1")
                          .arg(filechecks::systemReason(reason)));
    return exitCode == ExitSuccess ? ExitFailure : exitCode;
}
