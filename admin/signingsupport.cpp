// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "signingsupport.h"

#include "adminoutput.h"
#include "configuration.h"
#include "passwordhash.h"
#include "passwordinput.h"
#include "pipeline.h"
#include "translate.h"
#include "verifier.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using quorvale::tr;

// Takes the result of a read directly, so callers can wrap the call that asks; a failed read
// passes through with its error unchanged.
Result<SecureBytes> securePassword(Result<QString> typed)
{
    if (!typed)
        return typed.error();
    QString password = std::move(typed).value();
    SecureBytes bytes = SecureBytes::fromUtf8(password);
    // Wiped before the check below, so the typed text is also gone when no secure memory could be
    // had.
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

QString defaultPublicKeyFile()
{
    return publicKeyFileBeside(defaultSecretKeyFile());
}

QString publicKeyFileBeside(const QString &secretFile)
{
    // The 4 is the length of ".key". "signing.key" becomes "signing.pub", while "mykey" becomes
    // "mykey.pub". The comparison heeds case, so "a.KEY" becomes "a.KEY.pub".
    return (secretFile.endsWith(QLatin1String(".key")) ? secretFile.chopped(4) : secretFile) + QStringLiteral(".pub");
}

const QCommandLineOption &secretKeyOption()
{
    // Built on the first call, because its help text needs the default path. Every command uses
    // this one object to look the option up.
    static const QCommandLineOption option(
        QStringLiteral("secret-key"),
        QStringLiteral("The secret key file to sign with (default: [signing] secretKeyFile of the configuration, "
                       "else %1 when it is there).")
            .arg(defaultSecretKeyFile()),
        QStringLiteral("FILE"));
    return option;
}

namespace {

// --secret-key, else the configuration's, else keygen's default file if it is there.
QString secretKeyFileFor(const QCommandLineParser &parser, const Configuration *configuration)
{
    // An option given with an empty value returns an empty name here, which unlockSecretKey
    // reports as no secret key; the configuration is not tried then.
    if (parser.isSet(secretKeyOption()))
        return parser.value(secretKeyOption());
    if (configuration && !configuration->secretKeyFile.isEmpty())
        return configuration->secretKeyFile;
    const QString fallback = defaultSecretKeyFile();
    return QFileInfo::exists(fallback) ? fallback : QString();
}

} // namespace

// Finds the key file, asks for a password only if that file is encrypted, and reads it. For an
// unencrypted key nothing is taken from standard input, even with passwordFromStdin set.
Result<SecretKey> unlockSecretKey(const QCommandLineParser &parser, const Configuration *configuration,
                                  bool passwordFromStdin)
{
    const QString file = secretKeyFileFor(parser, configuration);
    if (file.isEmpty())
        return Error{QString(), tr("no secret key: set [signing] secretKeyFile in the configuration, give "
                                   "--secret-key or make a key pair with keygen")};
    auto encrypted = SecretKey::isEncrypted(file);
    if (!encrypted)
        return encrypted.error();
    // Stays empty for an unencrypted key and is passed to readFile all the same.
    SecureBytes password;
    if (encrypted.value()) {
        auto typed = securePassword(PasswordInput(passwordFromStdin).read(tr("Password of the secret key: ")));
        if (!typed)
            return typed.error();
        password = std::move(typed).value();
    }
    return SecretKey::readFile(file, password);
}

namespace {

// Both the check and the signing get their comment here, so they agree on its form. The default
// one is made anew each time and carries the time of that call.
QByteArray commentFor(const QString &document, const QString &trustedComment)
{
    return trustedComment.isEmpty() ? SecretKey::defaultTrustedComment(document, QDateTime::currentDateTimeUtc())
                                    : trustedComment.toUtf8();
}

} // namespace

Result<void> checkTrustedComment(const QString &document, const QString &trustedComment)
{
    // Keeps the reason and the kind of the error but names the document as its source, so that
    // with several documents the message tells which one is meant.
    if (auto checked = SignatureFile::checkTrustedComment(commentFor(document, trustedComment)); !checked)
        return Error{document, checked.error().reason, checked.error().kind};
    return {};
}

Result<void> signDocument(const SecretKey &key, const QString &document, const QString &trustedComment)
{
    auto signature = key.signFile(document, commentFor(document, trustedComment));
    if (!signature)
        return signature.error();
    const QString target = verifier::signaturePathFor(document);
    if (auto written = signature.value().write(target); !written)
        return written;
    printLine(tr("%1: signature written").arg(target));
    return {};
}

const QCommandLineOption &signOption()
{
    static const QCommandLineOption option(
        QStringLiteral("sign"),
        QStringLiteral("Also sign OUT into OUT.minisig with the secret key (--secret-key, or [signing] "
                       "secretKeyFile); with --password-stdin its password is the second line."));
    return option;
}

// Has three results: an error, an empty optional when --sign was not given, or the unlocked key.
// The refusals come before unlockSecretKey, so nobody types a password for a command that cannot
// sign. With passwordFromStdin this takes the next line of standard input, so a command that reads
// a password of its own must do that first.
Result<std::optional<SecretKey>> signingKeyFor(const QCommandLineParser &parser, const Configuration &configuration,
                                               bool passwordFromStdin, const QString &out)
{
    // optionNames lists what was found on the command line, so this also works in a command that
    // does not define the option; isSet would make Qt print a warning there.
    if (!parser.optionNames().contains(signOption().names().constFirst())) {
        if (parser.optionNames().contains(secretKeyOption().names().constFirst()))
            return Error{QString(), tr("--secret-key needs --sign")};
        return std::optional<SecretKey>();
    }
    if (pipeline::isStandardStream(out))
        return Error{QString(), tr("--sign writes OUT.minisig beside OUT: OUT must be a file, not -")};
    if (auto signable = checkTrustedComment(out); !signable)
        return signable.error();
    auto key = unlockSecretKey(parser, &configuration, passwordFromStdin);
    if (!key)
        return key.error();
    return std::optional<SecretKey>(std::move(key).value());
}

// Meant for a document that has just been written. Without a key the old signature file is left
// alone: the user gets a warning and the call still succeeds.
Result<void> signWritten(const std::optional<SecretKey> &key, const QString &document)
{
    // Standard output has no file to sign and no signature beside it. signingKeyFor has already
    // refused --sign for it.
    if (pipeline::isStandardStream(document))
        return {};
    if (key)
        return signDocument(*key, document);
    const QString signature = verifier::signaturePathFor(document);
    if (QFileInfo::exists(signature))
        printLine(tr("warning: %1 no longer matches %2; sign it again (--sign) or remove it").arg(signature, document));
    return {};
}
