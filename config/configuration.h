// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "highlightsetting.h"
#include "result.h"

#include <QString>
#include <QStringList>

// The installation's configuration, an INI file read once at start-up:
//   [cipher]  key=...            the document key, at least one character
//   [admin]   passwordHash=...   libsodium crypto_pwhash_str of the password
//   [files]   startFolder=...    absolute folder the file dialogs start in
//             codePage=...       code page of ASCII files (windows-1252, UTF-8, ...)
//                                (optional, default windows-1252)
//   [signing] publicKey=...      optional: the minisign public key line that
//                                documents' .minisig files are checked with
//             secretKeyFile=...  optional, publishing machines only: the path
//                                of the (encrypted) secret key file to sign with
//   [highlight] 1\pattern=...     optional: rules colouring lines in the text
//             1\colour=...        view (see highlightsetting.h)
// By default the installation's file (/etc/xdg/Quorvale/quorvale.conf, or
// the folders of XDG_CONFIG_DIRS) is read first and the user's file
// (~/.config/Quorvale/quorvale.conf, or XDG_CONFIG_HOME) overrides it value
// by value, except the password hash and the signing public key: where an
// installation's file sets one, that value holds and a user's is ignored
// (with a warning). The [highlight] section comes whole from the file of
// highest precedence that has one. An explicit file
// replaces both.
//
// Only a regular file of at most 1 MiB is read, opened without blocking, and
// only when neither it nor a folder above it can be changed by users other
// than its owner and root (folders with the sticky bit pass, for a file of the
// user's own only: anyone may put one there). The installation's file and its
// folders must moreover be root's or the user's (a private installation).
//
// A value holding a comma must be written in double quotes (as save() does):
// unquoted, the INI reader takes it for a list.
struct Configuration {
    QString key;
    QString passwordHash;
    QString startFolder;
    QString codePage;

    // The file each value came from (empty for the built-in code page default).
    QString keySource;
    QString passwordHashSource;
    QString startFolderSource;
    QString codePageSource;

    // Doubts that do not stop the program, one line each naming the file: a
    // start folder that does not exist or is not a folder, a user's value the
    // installation's overrides, a user's file that others can read.
    QStringList warnings;

    // Optional, with their sources; initialised here so that the positional
    // initialisers of the fields above stay valid.
    QString signingPublicKey{}; // empty: documents are not checked
    QString secretKeyFile{};    // empty: saves are not signed
    QString signingPublicKeySource{};
    QString secretKeyFileSource{};
    std::vector<HighlightSetting> highlights{};
    QString highlightsSource{}; // empty: there are none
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

    // Writes the four values to writableFile() (a symlink's target, when it is
    // one), atomically, replacing the file (an empty codePage is left out),
    // once the new file is seen to read back exactly these values. Missing
    // folders are made with mode 0755. The file gets mode 0600, except an
    // installation file (one of the standard XDG_CONFIG_DIRS locations, given
    // as the explicit file), which every user must be able to read: 0644.
    // The umask changes none of these modes.
    Result<void> save(const Configuration &configuration) const;

    // Sets only admin/passwordHash in writableFile() (for `quorvale-admin
    // passwd`): every other byte of the file is kept, and the file is replaced
    // only if every other value reads back as before; same rules as save().
    Result<void> savePasswordHash(const QString &passwordHash) const;

private:
    QString m_explicitFile;
};
