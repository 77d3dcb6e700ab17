// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "signingcommands.h"

#include "configuration.h"
#include "passwordhash.h"
#include "passwordinput.h"
#include "pipeline.h"
#include "publickey.h"
#include "translate.h"
#include "verifier.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <optional>

using quorvale::tr;

namespace {

const QCommandLineOption passwordStdinOption(
    QStringLiteral("password-stdin"),
    QStringLiteral("Read the secret key's password from the first line of standard input instead of "
                   "asking on the terminal."));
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
const QCommandLineOption trustedCommentOption(
    QStringLiteral("trusted-comment"),
    QStringLiteral("The signed comment (one line; default: timestamp:SECONDS<TAB>file:NAME<TAB>hashed, as "
                   "minisign writes it)."),
    QStringLiteral("TEXT"));
const QCommandLineOption verifyKeyOption(
    QStringLiteral("public-key"),
    QStringLiteral("The public key: its base64 line or a public key file (default: [signing] publicKey of "
                   "the configuration)."),
    QStringLiteral("KEY"));

// The password in guarded memory; the QString it was typed into is wiped.
Result<SecureBytes> securePassword(Result<QString> typed)
{
    if (!typed)
        return typed.error();
    QString password = std::move(typed).value();
    SecureBytes bytes = SecureBytes::fromUtf8(password);
    passwordhash::wipe(password);
    if (!bytes.isValid())
        return Error{QString(), tr("out of memory")};
    return bytes;
}

// Beside the user's configuration file, whatever --config names.
QString defaultSecretKeyFile()
{
    return QFileInfo(ConfigurationStore().writableFile()).dir().filePath(QStringLiteral("signing.key"));
}

// keygen --------------------------------------------------------------------

void addKeygenOptions(QCommandLineParser &parser)
{
    parser.addOptions({QCommandLineOption(secretKeyOption().names(),
                                          QStringLiteral("Where to write the secret key file (default: %1).")
                                              .arg(defaultSecretKeyFile()),
                                          QStringLiteral("FILE")),
                       publicKeyFileOption, forceOption, passwordStdinOption, kdfStrengthOption});
}

int runKeygen(const QCommandLineParser &parser, const ConfigurationStore &)
{
    const QString strength = parser.value(kdfStrengthOption);
    if (strength != QLatin1String("sensitive") && strength != QLatin1String("minimum"))
        return usageError(tr("--kdf-strength takes sensitive or minimum"), QStringLiteral("keygen"));
    const QString secretFile = QFileInfo(parser.isSet(secretKeyOption()) ? parser.value(secretKeyOption())
                                                                         : defaultSecretKeyFile())
                                   .absoluteFilePath();
    QString publicFile = parser.value(publicKeyFileOption);
    if (publicFile.isEmpty())
        publicFile = (secretFile.endsWith(QLatin1String(".key")) ? secretFile.chopped(4) : secretFile)
            + QStringLiteral(".pub");
    for (const QString &file : {secretFile, publicFile}) {
        if (QFileInfo(file).exists() && !parser.isSet(forceOption))
            return fail(tr("%1: exists already; add --force to replace it").arg(file));
    }
    if (!QDir().mkpath(QFileInfo(secretFile).absolutePath()))
        return fail(tr("%1: cannot create the folder").arg(QFileInfo(secretFile).absolutePath()));

    auto password = securePassword(PasswordInput(parser.isSet(passwordStdinOption))
                                       .readNew(tr("Password for the new secret key: "), tr("Repeat the password: ")));
    if (!password)
        return fail(password.error().message());
    auto key = SecretKey::generate();
    if (!key)
        return fail(key.error().message());
    const auto limits = strength == QLatin1String("minimum") ? SecretKey::KdfLimits::minimum()
                                                             : SecretKey::KdfLimits::sensitive();
    if (auto written = key.value().writeFile(secretFile, password.value(), limits); !written)
        return fail(written.error().message());
    if (auto written = key.value().publicKey().writeFile(publicFile); !written)
        return fail(written.error().message());
    printLine(tr("%1: secret key written (mode 0600, encrypted with its password)").arg(secretFile));
    printLine(tr("%1: public key written").arg(publicFile));
    printLine(tr("Put this line into the [signing] section of every reader's installation file:"));
    printLine(QStringLiteral("publicKey=") + QString::fromLatin1(key.value().publicKey().line()));
    return ExitSuccess;
}

// sign ----------------------------------------------------------------------

void addSignOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"), QStringLiteral("The documents to sign, one or more."),
                                 QStringLiteral("DOC..."));
    parser.addOptions({secretKeyOption(), trustedCommentOption, passwordStdinOption});
}

int runSign(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    std::optional<Configuration> configuration;
    if (!parser.isSet(secretKeyOption())) {
        auto loaded = store.load();
        if (!loaded)
            return fail(loaded.error().message());
        configuration = std::move(loaded).value();
    }
    const QString comment = parser.value(trustedCommentOption);
    if (comment.contains(QLatin1Char('\n')) || comment.contains(QLatin1Char('\r')))
        return fail(tr("a trusted comment is one line"));
    const QStringList documents = parser.positionalArguments();
    for (const QString &document : documents) {
        if (!QFileInfo(document).isFile())
            return fail(tr("%1: no such file").arg(document));
    }
    auto key = unlockSecretKey(parser, configuration ? &*configuration : nullptr, parser.isSet(passwordStdinOption));
    if (!key)
        return fail(key.error().message());
    for (const QString &document : documents) {
        if (auto signedDocument = signDocument(key.value(), document, comment); !signedDocument)
            return fail(signedDocument.error().message());
    }
    return ExitSuccess;
}

// verify --------------------------------------------------------------------

void addVerifyOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"), QStringLiteral("The document; its signature is DOC.minisig."));
    parser.addOption(verifyKeyOption);
}

int runVerify(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    QString keyText = parser.value(verifyKeyOption);
    if (!parser.isSet(verifyKeyOption)) {
        auto loaded = store.load();
        if (!loaded)
            return fail(loaded.error().message());
        keyText = loaded.value().signingPublicKey;
        if (keyText.isEmpty())
            return fail(tr("no public key: set [signing] publicKey in the configuration or give --public-key"));
    }
    const auto key = PublicKey::fromLineOrFile(keyText);
    if (!key)
        return fail(key.error().message());
    const QString document = parser.positionalArguments().at(0);
    const Verdict verdict = verifier::verifyFile(document, key.value());
    if (!verdict.isValid())
        return fail(tr("%1: %2").arg(document, verdict.text()));
    printLine(tr("%1: %2").arg(document, verdict.text()));
    return ExitSuccess;
}

} // namespace

const QCommandLineOption &secretKeyOption()
{
    static const QCommandLineOption option(
        QStringLiteral("secret-key"),
        QStringLiteral("The secret key file to sign with (default: [signing] secretKeyFile of the configuration)."),
        QStringLiteral("FILE"));
    return option;
}

Result<SecretKey> unlockSecretKey(const QCommandLineParser &parser, const Configuration *configuration,
                                  bool passwordFromStdin)
{
    const QString file = parser.isSet(secretKeyOption()) ? parser.value(secretKeyOption())
        : configuration                                  ? configuration->secretKeyFile
                                                         : QString();
    if (file.isEmpty())
        return Error{QString(), tr("no secret key: set [signing] secretKeyFile in the configuration or give "
                                   "--secret-key")};
    auto encrypted = SecretKey::isEncrypted(file);
    if (!encrypted)
        return encrypted.error();
    SecureBytes password;
    if (encrypted.value()) {
        auto typed = securePassword(PasswordInput(passwordFromStdin).read(tr("Password of the secret key: ")));
        if (!typed)
            return typed.error();
        password = std::move(typed).value();
    }
    return SecretKey::readFile(file, password);
}

Result<void> signDocument(const SecretKey &key, const QString &document, const QString &trustedComment)
{
    const QByteArray comment = trustedComment.isEmpty()
        ? SecretKey::defaultTrustedComment(document, QDateTime::currentDateTimeUtc())
        : trustedComment.toUtf8();
    auto signature = key.signFile(document, comment);
    if (!signature)
        return signature.error();
    const QString target = verifier::signaturePathFor(document);
    if (auto written = signature.value().write(target); !written)
        return written;
    printLine(tr("%1: signature written").arg(target));
    return {};
}

void printSigningSettings(const Configuration &c)
{
    auto from = [](const QString &source) { return tr("from %1").arg(source); };
    if (c.signingPublicKey.isEmpty())
        printLine(tr("signing/publicKey: not set; documents' signatures are not checked"));
    else
        printLine(tr("signing/publicKey: key id %1, %2")
                      .arg(PublicKey::fromLine(c.signingPublicKey.toLatin1()).value().keyId().toHex(),
                           from(c.signingPublicKeySource)));
    if (c.secretKeyFile.isEmpty())
        printLine(tr("signing/secretKeyFile: not set; saves are not signed"));
    else
        printLine(tr("signing/secretKeyFile: %1, %2").arg(c.secretKeyFile, from(c.secretKeyFileSource)));
}

const QCommandLineOption &signOption()
{
    static const QCommandLineOption option(
        QStringLiteral("sign"),
        QStringLiteral("Also sign OUT into OUT.minisig with the secret key (--secret-key, or [signing] "
                       "secretKeyFile); with --password-stdin its password is the second line."));
    return option;
}

Result<std::optional<SecretKey>> signingKeyFor(const QCommandLineParser &parser, const Configuration &configuration,
                                               bool passwordFromStdin, const QString &out)
{
    if (!parser.optionNames().contains(signOption().names().constFirst())) {
        if (parser.optionNames().contains(secretKeyOption().names().constFirst()))
            return Error{QString(), tr("--secret-key needs --sign")};
        return std::optional<SecretKey>();
    }
    if (pipeline::isStandardStream(out))
        return Error{QString(), tr("--sign writes OUT.minisig beside OUT: OUT must be a file, not -")};
    auto key = unlockSecretKey(parser, &configuration, passwordFromStdin);
    if (!key)
        return key.error();
    return std::optional<SecretKey>(std::move(key).value());
}

Result<void> signWritten(const std::optional<SecretKey> &key, const QString &document)
{
    if (pipeline::isStandardStream(document))
        return {};
    if (key)
        return signDocument(*key, document);
    const QString signature = verifier::signaturePathFor(document);
    if (QFileInfo::exists(signature))
        printLine(tr("warning: %1 no longer matches %2; sign it again (--sign) or remove it").arg(signature, document));
    return {};
}

QList<AdminCommand> signingCommands()
{
    return {
        {QStringLiteral("keygen"), QStringLiteral("Make a signing key pair (minisign's formats)."),
         QStringLiteral("Makes a new Ed25519 key pair: the secret key file, encrypted with a password asked\n"
                        "twice without echo (or read from standard input with --password-stdin), mode\n"
                        "0600, and the public key file. Prints the public key line for the readers'\n"
                        "configuration. Existing files are kept unless --force is given. minisign reads\n"
                        "and writes the same files."),
         QString(), 0, addKeygenOptions, runKeygen},
        {QStringLiteral("sign"), QStringLiteral("Sign documents: DOC.minisig beside each."),
         QStringLiteral("Signs each DOC, exactly as stored, with the secret key and writes DOC.minisig\n"
                        "atomically (minisign's format, verifiable with minisign -V). The secret key's\n"
                        "password is asked without echo, or read from standard input with\n"
                        "--password-stdin."),
         QStringLiteral("DOC..."), oneOrMoreArguments, addSignOptions, runSign},
        {QStringLiteral("verify"), QStringLiteral("Check a document against DOC.minisig."),
         QStringLiteral("Checks DOC, exactly as stored, against DOC.minisig with the public key. Exit\n"
                        "status 0 and the trusted comment when the signature holds; 1 and one line\n"
                        "saying why when it does not: no signature, signed by another key, the document\n"
                        "altered, the trusted comment altered, or the signature file malformed."),
         QStringLiteral("DOC"), 1, addVerifyOptions, runVerify},
    };
}
