// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QString>
#include <QVariant>

#include <sys/types.h>

// The file-level steps of the configuration store: reading a small file
// safely, judging who may change it, and rewriting it so that every value
// reads back as intended.
namespace configurationfile {

// More than any configuration or key file holds; a larger file is refused.
inline constexpr qint64 maxBytes = 1024 * 1024;

struct Contents {
    QByteArray bytes;
    bool othersCanRead = false; // its group or other users may read it
};

// Reads a regular file of at most maxBytes whole (or, with bytes false, only
// looks at it). It is opened without blocking, so a FIFO or a device is
// refused ("is not a regular file") instead of hanging or growing without end.
Result<Contents> readRegularFile(const QString &path, bool bytes = true);

// What a user other than its owner and root can change on the way to path:
// the path itself (canonical) or the first folder above it that other users,
// or a group with members besides the owner, may write; empty when there is
// none. A folder with the sticky bit (/tmp) lets nobody replace another
// user's file, so it passes.
QString changeableByOthers(const QString &path);

// Why a file read as configuration is not to be trusted.
struct Distrust {
    enum class Why {
        Nothing,          // it may be used
        WritableByOthers, // path: see changeableByOthers()
        OwnedByOther,     // path (the file or a folder above it) is owned by owner
        InSharedFolder,   // path is a sticky folder others write to, and the file is owner's
    };
    Why why = Why::Nothing;
    QString path;  // the file (canonical) or the folder concerned
    uid_t owner{}; // of path, or for InSharedFolder of the file
};

// Whose files are trusted beside the user's own.
enum class Owners {
    AnyOwner,   // the user's or an explicit file: the owner may change it
    RootOrUser, // the installation's: it and its folders root's or the user's
};

// The first reason, nearest to the file first, not to trust path for user:
// changeableByOthers(), an owner owners does not allow, or, in a sticky
// folder others write to (/tmp), a file that is not user's own, as anyone may
// have put it there.
Distrust whyNotTrusted(const QString &path, Owners owners, uid_t user);

// The text for a configuration file whyNotTrusted() refused: what is wrong,
// with the owner found, and the fix.
QString notTrustedReason(const QString &file, const Distrust &distrust);

// A value as the INI reader reads it back unit for unit: quoted, with every
// unit outside printable ASCII (a lone surrogate too) as a \x escape.
QByteArray iniValue(const QString &value);

// The INI text with section/key set to value and every other byte kept.
QByteArray withValue(const QByteArray &ini, const QString &section, const QString &key, const QString &value);

// Every setting of an INI text as QSettings reads it (through a private copy
// in folder, since QSettings reads only files).
Result<QHash<QString, QVariant>> parse(const QString &folder, const QByteArray &ini);

// Replaces path (a symlink's target, when path is one) atomically with bytes,
// once a parse of the new file shows exactly the settings expected; otherwise
// the file is left untouched. Missing folders are made with mode 0755.
Result<void> replace(const QString &path, const QByteArray &bytes, const QHash<QString, QVariant> &expected,
                     QFileDevice::Permissions permissions);

} // namespace configurationfile
