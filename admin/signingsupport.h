// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "secretkey.h"

#include <QCommandLineOption>
#include <QString>

#include <optional>

class QCommandLineParser;
struct Configuration;

// What keygen, sign and encrypt --sign share: the secret key, its password
// and the signature written beside a document.

// A typed password in guarded memory; the QString it was typed into is wiped.
Result<SecureBytes> securePassword(Result<QString> typed);

// Where keygen writes a key pair when it is not told: signing.key and
// signing.pub beside the user's configuration file. sign and encrypt --sign
// use the first, verify the second, when nothing else names a key and the
// file is there.
QString defaultSecretKeyFile();
QString defaultPublicKeyFile();
// secretFile's name with .pub in place of .key (or .pub added).
QString publicKeyFileBeside(const QString &secretFile);

// --secret-key FILE, shared by sign and encrypt --sign.
const QCommandLineOption &secretKeyOption();

// The secret key to sign with: --secret-key, else [signing] secretKeyFile,
// else defaultSecretKeyFile() when it is there;
// its password is asked (or read from standard input) only if it has one.
Result<SecretKey> unlockSecretKey(const QCommandLineParser &parser, const Configuration *configuration,
                                  bool passwordFromStdin);

// Signs document into document.minisig with the default trusted comment, or
// with trustedComment when it is not empty; prints the file written.
Result<void> signDocument(const SecretKey &key, const QString &document, const QString &trustedComment = QString());
// Refuses, before anything is unlocked or written, the trusted comment
// signDocument would sign that verification would refuse.
Result<void> checkTrustedComment(const QString &document, const QString &trustedComment = QString());

// --sign, for encrypt.
const QCommandLineOption &signOption();

// encrypt --sign: the secret key, unlocked before anything is written, so a
// wrong password leaves OUT alone; nothing when --sign is not given. With
// --password-stdin its password is the line after the administrator's.
// OUT must then be a file, not standard output.
Result<std::optional<SecretKey>> signingKeyFor(const QCommandLineParser &parser, const Configuration &configuration,
                                               bool passwordFromStdin, const QString &out);

// After document was written: signs it with key, or, without one, warns when
// an old document.minisig beside it no longer matches.
Result<void> signWritten(const std::optional<SecretKey> &key, const QString &document);
