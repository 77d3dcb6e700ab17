// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "commondialog.h"
#include "configuration.h"
#include "infobar.h"
#include "publickey.h"
#include "secretkey.h"
#include "unicodedocument.h"
#include "verdict.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

class QObject;
class QWidget;

// The window's side of detached signatures. With [signing] publicKey set,
// every opened document is checked against FILE.minisig and the verdict
// becomes a note in the info bar; with [signing] secretKeyFile set, every
// save is signed, the key's password asked once and the unlocked key kept
// in guarded memory until the window goes. Without either, nothing happens.
class DocumentSigning {
public:
    struct Note {
        InfoBar::Level level = InfoBar::Level::Information;
        QString text; // empty: no note
        QString toolTip = {}; // empty: the text
    };

    DocumentSigning(const Configuration &configuration, DialogService &dialogs);
    ~DocumentSigning(); // stops a check still running, without waiting for it

    bool checksDocuments() const { return m_publicKey.has_value(); }
    bool signsSaves() const { return !m_secretKeyFile.isEmpty(); }

    // The note on the document file at path, exactly as stored.
    Note check(const QString &path) const;
    // The same check on a worker thread: hashing a large file takes longer
    // than showing it, so the open does not wait. deliver gets the note on
    // context's thread, unless stopCheck() or the next startCheck() came
    // first. A file that changed during the check gets a note saying so, as
    // the checked bytes may not be the shown ones, unless it only grew and the
    // verdict is on a signed prefix within the size it had at the start.
    void startCheck(const QString &path, QObject *context, std::function<void(const Note &)> deliver);
    // Returns at once: the check gives up at its next block, or, inside one
    // long call (a legacy signature's), ends on its own and its note is dropped.
    // The verdict it or the last check gave is forgotten (noteAfterGrowth()).
    void stopCheck();
    // The note on the document at path, grown in place to `grown`'s units,
    // from its new units alone, while the signature file is as the last
    // startCheck() read it: the signed part it found still stands (its blocks
    // are compared at every later read, and a change there withdraws it), a
    // whole-file signature no longer covers the file, a prefix gets its new
    // lines counted. Nothing when only a full check can tell.
    std::optional<Note> noteAfterGrowth(const QString &path, const UnicodeDocument &grown);
    qint64 checksStarted() const { return m_checksStarted; } // by startCheck(), ever
    // The units the last delivered check counted the lines of, or -1.
    qint64 unitsCounted() const { return m_settled ? m_settled->units : -1; }
    // A check started and not yet delivered, dropped or stopped.
    bool isChecking() const { return m_check && !m_check->stop.isCancelled() && !m_delivered; }
    // For tests: called on the check's thread with the document's path once a
    // check has hashed it, before it compares the file with the one it began on.
    static void setHashedHook(std::function<void(const QString &path)> hook);
    // The note shown while the check runs.
    static Note checkingNote();
    // What a verdict says to a reader; openedName is the file name the
    // document was opened under, which the trusted comment should name.
    static Note noteFor(const Verdict &verdict, const QString &openedName);

    // After path was saved: signs it, or, without a secret key, offers to
    // remove an old path.minisig that no longer matches. Problems are told in
    // message boxes; the saved document stays saved either way. Returns the
    // note on the saved file, as check() would, or, where the key's password
    // was not given, one saying the document was saved without a signature.
    Note afterSave(QWidget *parent, const QString &path);

private:
    struct RunningCheck;
    // What tells one signature file from another: device, inode, size, times.
    using FileStamp = std::tuple<bool, quint64, quint64, qint64, qint64, qint64>;
    // A check's verdict on the file at path, the signature file as it read it,
    // and the units it counted the lines of (-1: none).
    struct Settled {
        QString path;
        FileStamp signature;
        Verdict verdict;
        qint64 units = -1;
    };
    using Deliver = std::function<void(const Note &, const std::optional<Settled> &)>;
    static FileStamp stampOf(const QString &path);
    bool countNewLines(const UnicodeDocument &grown);
    // The longest length a signature of a growing document was verified for,
    // per file opened in this window: a shorter one later is an old signature
    // put back. Shared with the checks, which run on other threads.
    struct VerifiedLengths {
        std::mutex mutex;
        QHash<QString, qint64> longest;
    };
    // The check on a thread of the global pool, which nobody waits for.
    static void runCheck(const QString &path, const PublicKey &key, const std::shared_ptr<RunningCheck> &check,
                         QObject *context, const Deliver &deliver);
    // A growing document's verdict: a rollback becomes DocumentAltered, a
    // signed prefix gets its lines counted in the text decrypted with cipherKey,
    // in its first bytesSeen bytes when that is 2 or more. Returns the units
    // counted, or -1.
    static qint64 settleGrowing(Verdict &verdict, const QString &path, const QString &cipherKey,
                                VerifiedLengths &verified, qint64 bytesSeen = -1);
    static void runHashedHook(const QString &path);
    // Declined: the key's password was asked for and not given; Failed: a
    // message box has told why the key could not be had.
    enum class Unlock { Unlocked, Declined, Failed };
    Unlock unlock(QWidget *parent);
    Note unsignedNote(const QString &path, bool removed) const;
    // True when the administrator agreed and the old signature is gone.
    bool offerToRemoveStale(QWidget *parent, const QString &path, const QString &why);

    DialogService &m_dialogs;
    std::optional<PublicKey> m_publicKey;
    QString m_secretKeyFile;
    std::optional<SecretKey> m_key;
    // Shared with one check's work, which may outlive this object. It posts
    // its note only under mutex and while stop is not cancelled.
    struct RunningCheck {
        std::mutex mutex;
        CancelToken stop;
        QString cipherKey;
        std::shared_ptr<VerifiedLengths> verified;
    };
    std::shared_ptr<RunningCheck> m_check;
    QString m_cipherKey; // the documents' key, to count a signed prefix's lines
    std::optional<Settled> m_settled; // the last check's, on the window's thread
    qint64 m_checksStarted = 0;
    bool m_delivered = false; // the running check's note has come
    std::shared_ptr<VerifiedLengths> m_verified = std::make_shared<VerifiedLengths>();
};
