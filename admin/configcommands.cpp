// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configcommands.h"

#include "adminoutput.h"
#include "adminpassword.h"
#include "configuration.h"
#include "configurationfile.h"
#include "docfile.h"
#include "passwordhash.h"
#include "passwordinput.h"
#include "publickey.h"
#include "translate.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <sodium.h>

#include <optional>

using quorvale::tr;

namespace {

// Creates the configuration file, changes its password hash and reports what is in effect. The
// helpers hand errors up as Result values, and the run functions turn them into one line on stderr
// and exit status 1; a bad --hash-strength gives status 2 instead. init and passwd do their checks
// before asking for a new password, and write to the store only as the last step that can fail.
// check only loads and prints. The option objects are shared by the function that registers them
// and the code that later looks up their values in the parser.
const QCommandLineOption hashStrengthOption(
    QStringLiteral("hash-strength"),
    QStringLiteral("How costly the stored password hash is to compute: moderate (the default, for "
                   "installations) or minimum (fast; for tests and demonstrations only)."),
    QStringLiteral("moderate|minimum"), QStringLiteral("moderate"));

// Without the option the parser supplies its default, "moderate". The match is exact, so "Minimum"
// or an empty value gives nullopt, which callers report as a usage error.
std::optional<passwordhash::Strength> hashStrength(const QCommandLineParser &parser)
{
    const QString value = parser.value(hashStrengthOption);
    if (value == QLatin1String("moderate"))
        return passwordhash::Strength::Moderate;
    if (value == QLatin1String("minimum"))
        return passwordhash::Strength::Minimum;
    return std::nullopt;
}

// Asks for a new password and returns the hash to store; the password itself
// is wiped before this returns.
Result<QString> newPasswordHash(const QCommandLineParser &parser, passwordhash::Strength strength)
{
    auto typed = PasswordInput(parser.isSet(passwordStdinOption()))
                     .readNew(tr("New administrator password: "), tr("Repeat the new password: "));
    if (!typed)
        return typed.error();
    // Moved out so that wipe() clears the password itself; wiping a shared QString copy would
    // detach it and leave the original text in memory.
    QString password = std::move(typed).value();
    QString hash = passwordhash::hash(password, strength);
    passwordhash::wipe(password);
    // Tested only after the wipe, so the password is cleared on the failing path too. An empty
    // hash is how failure shows, and it must not reach the configuration.
    if (hash.isEmpty())
        return Error{QString(), tr("cannot hash the password (out of memory)")};
    return hash;
}

} // namespace

// init ----------------------------------------------------------------------

namespace {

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

// The key in use is 31 characters of digits and lowercase letters.
QString freshKey()
{
    static constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    static constexpr int keyLength = 31;
    QString key;
    key.reserve(keyLength);
    // sizeof counts the terminating NUL, so 37 - 1 = 36 and the index runs from 0 to 35.
    // randombytes_uniform() picks each index with equal chance, which a plain remainder of a
    // random number would not.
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
    // A key file with Windows line ends leaves a carriage return here: "abc\r\n" must give the key
    // "abc", or it would differ from the same key saved with Unix line ends.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return Error{path, tr("the first line is empty; the key needs at least one character")};
    // Stateless makes a sequence cut off at the end of the line an error, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so the type is spelled out:
    // with auto, hasError() would be asked before anything was decoded.
    QString key = utf8(line);
    if (utf8.hasError())
        return Error{path, tr("the first line is not UTF-8 text, and the key would not be the one written "
                              "there; save the key file as UTF-8")};
    return key;
}

// The cipher key: from --key-file, else a fresh one.
Result<QString> cipherKey(const QCommandLineParser &parser)
{
    if (parser.isSet(keyFileOption))
        return readKeyFile(parser.value(keyFileOption));
    return freshKey();
}

// The start folder, absolute and clean: --start-folder, else the home folder.
Result<QString> startFolder(const QCommandLineParser &parser)
{
    // An explicitly empty --start-folder counts as set, so it is refused below and does not fall
    // back to the home folder.
    const QString folder = parser.isSet(startFolderOption) ? parser.value(startFolderOption) : QDir::homePath();
    if (folder.isEmpty())
        return Error{QString(), tr("--start-folder needs a folder")};
    // Relative folders are resolved against the current directory now, as later programs may start
    // elsewhere: run in /srv, "docs/../logs/" is stored as /srv/logs.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The configuration init writes, but for its password hash.
Result<Configuration> initialConfiguration(const QCommandLineParser &parser)
{
    Configuration configuration;
    auto key = cipherKey(parser);
    if (!key)
        return key.error();
    configuration.key = std::move(key).value();
    auto folder = startFolder(parser);
    if (!folder)
        return folder.error();
    configuration.startFolder = std::move(folder).value();
    configuration.codePage = parser.value(codePageOption);
    // Checked before the password is asked, so a mistyped name costs no typing and is never saved.
    if (!isKnownCodePage(configuration.codePage))
        return Error{QString(), tr("\"%1\" is not a code page known here (for example %2)")
                                    .arg(configuration.codePage, QString::fromLatin1(defaultCodePage))};
    return configuration;
}

} // namespace

void addInitOptions(QCommandLineParser &parser)
{
    parser.addOptions({keyFileOption, startFolderOption, codePageOption, forceOption, passwordStdinOption(),
                       hashStrengthOption});
}

// The cheap refusals come first: strength, existing file, then key, folder and code page. Only
// then is the password asked and hashed, and the file written once all values are complete.
int runInit(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto strength = hashStrength(parser);
    if (!strength)
        return usageError(tr("--hash-strength takes moderate or minimum"), QStringLiteral("init"));

    const QString target = store.writableFile();
    if (QFileInfo::exists(target) && !parser.isSet(forceOption))
        return fail(tr("%1: a configuration exists already; add --force to replace it").arg(target));

    auto initial = initialConfiguration(parser);
    if (!initial)
        return fail(initial.error().message());
    Configuration configuration = std::move(initial).value();
    auto hash = newPasswordHash(parser, *strength);
    if (!hash)
        return fail(hash.error().message());
    configuration.passwordHash = std::move(hash).value();

    if (auto saved = store.save(configuration); !saved)
        return fail(saved.error().message());
    printLine(tr("%1: configuration written").arg(target));
    // Only a warning, given after the save: the folder may be made later, and the exit status
    // stays 0.
    if (!QFileInfo(configuration.startFolder).isDir())
        printLine(tr("warning: the start folder %1 does not exist").arg(configuration.startFolder));
    return ExitSuccess;
}

// passwd --------------------------------------------------------------------

namespace {

// Has the same name as passwordStdinOption(), since the shared helpers look the option up by name;
// only the help differs, as passwd reads two lines.
const QCommandLineOption passwdStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the current password from the first line of standard input and the new one "
                   "from the second, instead of asking on the terminal."));

} // namespace

void addPasswdOptions(QCommandLineParser &parser)
{
    parser.addOptions({passwdStdinOption, hashStrengthOption});
}

int runPasswd(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto strength = hashStrength(parser);
    if (!strength)
        return usageError(tr("--hash-strength takes moderate or minimum"), QStringLiteral("passwd"));

    // The current password is checked before the new one is asked, so a wrong one ends the command
    // with nothing changed. This order also fixes which line of standard input is which.
    auto unlocked = unlockConfiguration(parser, store, tr("Current administrator password: "));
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
    // Passes on the hash alone, not the loaded configuration, whose values may come from several
    // files.
    if (auto saved = store.savePasswordHash(hash.value()); !saved)
        return fail(saved.error().message());
    printLine(tr("%1: administrator password changed").arg(store.writableFile()));
    return ExitSuccess;
}

// check ---------------------------------------------------------------------

namespace {

// An empty source means that no file set the value.
QString from(const QString &source)
{
    return source.isEmpty() ? tr("built-in default") : tr("from %1").arg(source);
}

// The lines for the two [signing] settings: value (the public key's id, the
// secret key file's path) and the file it comes from.
void printSigningSettings(const Configuration &c)
{
    // Unlike from(), this has no wording for a default: an unset signing setting is reported as
    // "not set" before its source is looked at.
    auto fromFile = [](const QString &source) { return tr("from %1").arg(source); };
    if (c.signingPublicKey.isEmpty())
        printLine(tr("signing/publicKey: not set; documents' signatures are not checked"));
    else
        printLine(tr("signing/publicKey: key id %1, %2")
                      .arg(PublicKey::fromLine(c.signingPublicKey.toLatin1()).value().keyId().toHex(),
                           fromFile(c.signingPublicKeySource)));
    if (c.secretKeyFile.isEmpty())
        printLine(tr("signing/secretKeyFile: not set; saves are not signed"));
    else
        printLine(tr("signing/secretKeyFile: %1, %2").arg(c.secretKeyFile, fromFile(c.secretKeyFileSource)));
}

} // namespace

// Takes no options, but the command table needs a function to point to.
void addCheckOptions(QCommandLineParser &) {}

int runCheck(const QCommandLineParser &, const ConfigurationStore &store)
{
    auto loaded = store.load();
    if (!loaded)
        return fail(loaded.error().message());
    const Configuration &c = loaded.value();
    for (const QString &file : store.files())
        printLine(tr("file %1 (%2)").arg(file, QFileInfo::exists(file) ? tr("read") : tr("absent")));
    // Gives the key's length, never the key; one made by init shows 31.
    printLine(tr("cipher/key: set, %1 characters, %2").arg(c.key.size()).arg(from(c.keySource)));
    printLine(tr("admin/passwordHash: set, %1").arg(from(c.passwordHashSource)));
    printLine(tr("files/startFolder: %1, %2").arg(c.startFolder, from(c.startFolderSource)));
    printLine(tr("files/codePage: %1, %2").arg(c.codePage, from(c.codePageSource)));
    printSigningSettings(c);
    if (c.highlights.empty())
        printLine(tr("highlight: the built-in log-level rules only"));
    else
        printLine(tr("highlight: %1 rules, then the built-in ones, %2")
                      .arg(c.highlights.size())
                      .arg(from(c.highlightsSource)));
    // Warnings do not make the configuration invalid: the closing line and exit status 0 follow
    // them.
    for (const QString &warning : c.warnings)
        printLine(tr("warning: %1").arg(warning));
    printLine(tr("configuration is valid"));
    return ExitSuccess;
}
