// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "signingcommands.h"

#include "adminoutput.h"
#include "cipher.h"
#include "configuration.h"
#include "filechecks.h"
#include "passwordinput.h"
#include "pipeline.h"
#include "publickey.h"
#include "signedlength.h"
#include "signingsupport.h"
#include "translate.h"
#include "verifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <optional>

using quorvale::tr;

namespace {

// Shared by keygen and sign. Its text needs no default path, so it can be built during static
// initialization, before the application object exists; verifyKeyOption cannot.
const QCommandLineOption passwordStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the secret key's password from the first line of standard input instead of "
                   "asking on the terminal."));

} // namespace

// keygen --------------------------------------------------------------------

namespace {

const QCommandLineOption publicKeyFileOption(
    QStringLiteral("public-key"),
    QStringLiteral("Where to write the public key file (default: beside the secret key, ending in .pub)."),
    QStringLiteral("FILE"));
const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("Replace existing key files."));
const QCommandLineOption kdfStrengthOption(
    QStringLiteral("kdf-strength"),
    QStringLiteral("How costly the secret key's password is to try: sensitive (the default, as minisign: "
                   "scrypt with 1 GiB) or minimum (fast; for tests and demonstrations only)."),
    QStringLiteral("sensitive|minimum"), QStringLiteral("sensitive"));

// The secret key file to write, as an absolute path.
QString secretKeyFileFor(const QCommandLineParser &parser)
{
    // The default does not depend on the configuration, which keygen does not load. The absolute
    // path also gives prepareKeyFiles the folder to make and the messages a full name.
    const QString file = parser.isSet(secretKeyOption()) ? parser.value(secretKeyOption()) : defaultSecretKeyFile();
    return QFileInfo(file).absoluteFilePath();
}

// --public-key, else the secret key file's name with .pub in place of .key.
QString publicKeyFileFor(const QCommandLineParser &parser, const QString &secretFile)
{
    // An empty --public-key counts as not given. With the secret key in /k/signing.key the result
    // is then /k/signing.pub.
    const QString file = parser.value(publicKeyFileOption);
    return file.isEmpty() ? publicKeyFileBeside(secretFile) : file;
}

// Refuses to replace a key file without --force, or to write both keys into
// one file (by one name, or two for it), and makes the secret key's folder.
Result<void> prepareKeyFiles(const QCommandLineParser &parser, const QString &secretFile, const QString &publicFile)
{
    // Comes first because --force must not get past it: the second key written would replace the
    // first.
    if (filechecks::sameFile(secretFile, publicFile))
        return Error{QString(), tr("%1 and %2 are one file: the secret key and the public key need a file each")
                                    .arg(secretFile, publicFile)};
    // Both files are checked before the folder is made, so a refusal leaves the disk as it was.
    for (const QString &file : {secretFile, publicFile}) {
        if (QFileInfo(file).exists() && !parser.isSet(forceOption))
            return Error{QString(), tr("%1: exists already; add --force to replace it").arg(file)};
    }
    const QString folder = QFileInfo(secretFile).absolutePath();
    // mkpath also succeeds when the folder exists already, so only a real failure ends up here.
    if (!QDir().mkpath(folder))
        return Error{QString(), tr("%1: cannot create the folder").arg(folder)};
    return {};
}

} // namespace

void addKeygenOptions(QCommandLineParser &parser)
{
    // The secret key option is built anew under the same names, because here it says where to
    // write and not what to sign with. The parser looks options up by name, so
    // isSet(secretKeyOption()) and value(secretKeyOption()) still find it.
    parser.addOptions(
        {QCommandLineOption(
             secretKeyOption().names(),
             QStringLiteral("Where to write the secret key file (default: %1).").arg(defaultSecretKeyFile()),
             QStringLiteral("FILE")),
         publicKeyFileOption, forceOption, passwordStdinOption, kdfStrengthOption});
}

// Settles everything that can be refused from the command line and the disk before it asks for a
// password. The key pair is generated after that and stays in memory until writeFiles, so a failed
// or mismatched password leaves no key file behind.
int runKeygen(const QCommandLineParser &parser, const ConfigurationStore &)
{
    const QString strength = parser.value(kdfStrengthOption);
    // Past this check strength is one of two words, so the choice of limits below can treat
    // whatever is not minimum as sensitive. Without the option, its default value passes here.
    if (strength != QLatin1String("sensitive") && strength != QLatin1String("minimum"))
        return usageError(tr("--kdf-strength takes sensitive or minimum"), QStringLiteral("keygen"));
    const QString secretFile = secretKeyFileFor(parser);
    const QString publicFile = publicKeyFileFor(parser, secretFile);
    if (auto prepared = prepareKeyFiles(parser, secretFile, publicFile); !prepared)
        return fail(prepared.error().message());

    // readNew gives a QString, which securePassword turns into SecureBytes and wipes, so no plain
    // string is left for this method to clean up.
    auto password = securePassword(PasswordInput(parser.isSet(passwordStdinOption))
                                       .readNew(tr("Password for the new secret key: "), tr("Repeat the password: ")));
    if (!password)
        return fail(password.error().message());
    auto key = SecretKey::generate();
    if (!key)
        return fail(key.error().message());
    const auto limits = strength == QLatin1String("minimum") ? SecretKey::KdfLimits::minimum()
                                                             : SecretKey::KdfLimits::sensitive();
    if (auto written = key.value().writeFiles(secretFile, publicFile, password.value(), limits); !written)
        return fail(written.error().message());
    printLine(tr("%1: secret key written (mode 0600, encrypted with its password)").arg(secretFile));
    printLine(tr("%1: public key written").arg(publicFile));
    printLine(tr("Put this line into the [signing] section of every reader's installation file:"));
    // The same line that verifyKeyFor later takes from the configuration as signingPublicKey.
    printLine(QStringLiteral("publicKey=") + QString::fromLatin1(key.value().publicKey().line()));
    return ExitSuccess;
}

// sign ----------------------------------------------------------------------

namespace {

const QCommandLineOption trustedCommentOption(
    QStringLiteral("trusted-comment"),
    QStringLiteral("The signed comment (one line; default: timestamp:SECONDS<TAB>file:NAME<TAB>hashed, as "
                   "minisign writes it)."),
    QStringLiteral("TEXT"));

} // namespace

void addSignOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"), QStringLiteral("The documents to sign, one or more."),
                                 QStringLiteral("DOC..."));
    parser.addOptions({secretKeyOption(), trustedCommentOption, passwordStdinOption});
}

// Works in two passes over the documents: one that only checks, then one that signs. The key is
// unlocked between them, so the password is asked for once however many documents there are, and
// not at all if one of them is refused.
int runSign(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    std::optional<Configuration> configuration;
    // With --secret-key the configuration is not loaded, so one that is missing or broken cannot
    // stop the signing. unlockSecretKey then gets a null pointer, which it accepts because the
    // option takes precedence.
    if (!parser.isSet(secretKeyOption())) {
        auto loaded = store.load();
        if (!loaded)
            return fail(loaded.error().message());
        configuration = std::move(loaded).value();
    }
    const QString comment = parser.value(trustedCommentOption);
    const QStringList documents = parser.positionalArguments();
    // With three documents of which the last does not exist, none gets signed; checking inside the
    // signing loop would leave two new signatures. A folder is refused too, since isFile is false
    // for it.
    for (const QString &document : documents) {
        if (!QFileInfo(document).isFile())
            return fail(tr("%1: no such file").arg(document));
        // Checked for each document because the default comment, used when none is given, is made
        // from the document's name.
        if (auto signable = checkTrustedComment(document, comment); !signable)
            return fail(signable.error().message());
    }
    auto key = unlockSecretKey(parser, configuration ? &*configuration : nullptr, parser.isSet(passwordStdinOption));
    if (!key)
        return fail(key.error().message());
    // Stops at the first failure. Signatures written before it stay in place.
    for (const QString &document : documents) {
        if (auto signedDocument = signDocument(key.value(), document, comment); !signedDocument)
            return fail(signedDocument.error().message());
    }
    return ExitSuccess;
}

// verify --------------------------------------------------------------------

namespace {

// Made once the application is, for the default file's path.
const QCommandLineOption &verifyKeyOption()
{
    // Built on the first call, since defaultPublicKeyFile must not run during static
    // initialization. Later calls return the same object.
    static const QCommandLineOption option(
        QStringLiteral("public-key"),
        QStringLiteral("The public key: its base64 line or a public key file (default: [signing] publicKey of "
                       "the configuration, else %1 when it is there).")
            .arg(defaultPublicKeyFile()),
        QStringLiteral("KEY"));
    return option;
}

// --public-key, else the configuration's, else keygen's default file, which
// is then named on standard output: the reader of the verdict knows its key.
Result<PublicKey> verifyKeyFor(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    // An explicit key is used without loading the configuration, so a signature can be checked
    // where there is none.
    if (parser.isSet(verifyKeyOption()))
        return PublicKey::fromLineOrFile(parser.value(verifyKeyOption()));
    auto loaded = store.load();
    if (!loaded)
        return loaded.error();
    // An empty value counts as not set and leads on to the default file. A value that is set but
    // unusable is an error and does not fall back.
    if (!loaded.value().signingPublicKey.isEmpty())
        return PublicKey::fromLineOrFile(loaded.value().signingPublicKey);
    const QString fallback = defaultPublicKeyFile();
    if (!QFileInfo::exists(fallback))
        return Error{QString(), tr("no public key: set [signing] publicKey in the configuration, give "
                                   "--public-key or make a key pair with keygen")};
    printLine(tr("using the public key %1").arg(fallback));
    return PublicKey::fromLineOrFile(fallback);
}

// The lines a prefix signature covers and those after it, in the document
// decrypted with the configured key. A reader's configuration needs no password.
Result<void> countSignedLines(Verdict &verdict, const QString &document, const ConfigurationStore &store)
{
    // Loaded here even if verifyKeyFor did so before: with --public-key it did not, and the
    // document's key and code page are needed now.
    const auto loaded = store.load();
    if (!loaded)
        return loaded.error();
    auto text = pipeline::readText(document, Encoding::Unicode, loaded.value().codePage);
    if (!text)
        return text.error();
    QString plain = std::move(text).value();
    // Replaces the text by its decrypted form, so the lines counted next are those of the plain
    // document.
    DecryptInPlace(plain, loaded.value().key);
    signedlength::countLines(verdict, plain);
    return {};
}

// A document that grew after it was signed: its signed lines and the rest.
int signedPrefix(Verdict verdict, const QString &document, const ConfigurationStore &store)
{
    const QString name = QFileInfo(document).fileName();
    if (auto counted = countSignedLines(verdict, document, store); !counted) {
        printLine(tr("%1: %2").arg(document, verdict.text(name)));
        printDiagnostic(tr("the signed lines cannot be counted: %1").arg(counted.error().message()));
        return ExitSignedPrefix;
    }
    printLine(tr("%1: %2").arg(document, signedlength::sentence(verdict, name)));
    return ExitSignedPrefix;
}

} // namespace

void addVerifyOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"), QStringLiteral("The document; its signature is DOC.minisig."));
    parser.addOption(verifyKeyOption());
}

// The words are the window's note on the same file: a signature that holds
// for a renamed document is a warning there, and exit status 3 here.
int runVerify(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto key = verifyKeyFor(parser, store);
    if (!key)
        return fail(key.error().message());
    // Needs at least one positional argument: at(0) must not be called on an empty list.
    const QString document = parser.positionalArguments().at(0);
    const QString name = QFileInfo(document).fileName();
    const Verdict verdict = verifier::verifyFile(document, key.value());
    if (verdict.kind == Verdict::Kind::SignedPrefix)
        return signedPrefix(verdict, document, store);
    const QString line = tr("%1: %2").arg(document, verdict.text(name));
    if (!verdict.isValid())
        return fail(line);
    // The line goes out as a diagnostic and not as a normal result, and the separate status lets
    // scripts tell this case from plain success.
    if (verdict.isRenamed(name)) {
        printDiagnostic(line);
        return ExitRenamed;
    }
    printLine(line);
    return ExitSuccess;
}
