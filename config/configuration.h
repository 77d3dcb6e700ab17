// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QString>
#include <QStringList>

// The installation's configuration, an INI file read once at start-up:
//   [cipher]  key=...            the document key, at least one character
//   [admin]   passwordHash=...   libsodium crypto_pwhash_str of the password
//   [files]   startFolder=...    absolute folder the file dialogs start in
//             codePage=...       single-byte code page of ASCII files
//                                (optional, default windows-1252)
//   [signing] publicKey=...      optional: the minisign public key line that
//                                documents' .minisig files are checked with
//             secretKeyFile=...  optional, publishing machines only: the path
//                                of the (encrypted) secret key file to sign with
// By default the installation's file (/etc/xdg/Quorvale/quorvale.conf, or
// the folders of XDG_CONFIG_DIRS) is read first and the user's file
// (~/.config/Quorvale/quorvale.conf, or XDG_CONFIG_HOME) overrides it value
// by value. An explicit file replaces both.
//
// A value holding a comma must be written in double quotes (as save() does):
// unquoted, the INI reader takes it for a list.
struct Configuration {
    QString key;
    QString passwordHash;
    QString startFolder;
    QString codePage;
    QString signingPublicKey; // empty: documents are not checked
    QString secretKeyFile;    // empty: saves are not signed

    // The file each value came from (empty for the built-in code page default).
    QString keySource;
    QString passwordHashSource;
    QString startFolderSource;
    QString codePageSource;
    QString signingPublicKeySource;
    QString secretKeyFileSource;

    // Doubts that do not stop the program, one line each with file and
    // setting (a start folder that does not exist, or is not a folder).
    QStringList warnings;
};

class ConfigurationStore {
public:
    // The standard locations: installation file overridden by the user file.
    ConfigurationStore();
    // Exactly this file.
    explicit ConfigurationStore(const QString &explicitFile);

    // The files consulted, lowest precedence first.
    QStringList files() const;
    // Where `quorvale-admin init` and `passwd` write: the explicit file or the user file.
    QString writableFile() const;

    // Reads and validates every value. On failure the Error's path is the file
    // concerned and its reason lists each problem, the setting and the fix.
    Result<Configuration> load() const;

    // Writes the four values to writableFile(), atomically, replacing the file
    // (an empty codePage is left out). The folder is created if need be. The
    // file gets mode 0600, except an installation file (one of the standard
    // XDG_CONFIG_DIRS locations, given as the explicit file), which every user
    // must be able to read: 0644.
    Result<void> save(const Configuration &configuration) const;

    // Writes only admin/passwordHash to writableFile(), keeping the file's
    // other settings (for `quorvale-admin passwd`); same rules as save().
    Result<void> savePasswordHash(const QString &passwordHash) const;

private:
    QString m_explicitFile;
};
