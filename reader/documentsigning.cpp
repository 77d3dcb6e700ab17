// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentsigning.h"

#include "background.h"
#include "cipher.h"
#include "docfile.h"
#include "passwordhash.h"
#include "signedlength.h"
#include "translate.h"
#include "trustedcomment.h"
#include "verifier.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <tuple>

namespace {

using quorvale::tr;

// What tells a file replaced or rewritten apart from the one seen before.
using Identity = std::tuple<dev_t, ino_t, off_t, long, long>;
Identity identity(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// A verdict on a signed prefix inside the file as it was at the check's start
// still holds once the same file only grew: appending leaves those bytes be.
bool holdsAfter(const Verdict &verdict, const Identity &before, const Identity &after)
{
    using Kind = Verdict::Kind;
    if (after == before)
        return true;
    const bool grew = std::get<0>(after) == std::get<0>(before) && std::get<1>(after) == std::get<1>(before)
                      && std::get<2>(after) > std::get<2>(before);
    return grew && (verdict.kind == Kind::SignedPrefix || verdict.kind == Kind::Valid) && verdict.signedBytes >= 0
           && verdict.signedBytes <= qint64(std::get<2>(before));
}

// DocumentSigning::setHashedHook()'s, read by the checks' threads.
struct HashedHook {
    std::mutex mutex;
    std::function<void(const QString &)> call;
};
HashedHook &hashedHook()
{
    static HashedHook hook;
    return hook;
}

} // namespace

DocumentSigning::DocumentSigning(const Configuration &configuration, DialogService &dialogs)
    : m_dialogs(dialogs)
    , m_secretKeyFile(configuration.secretKeyFile)
    , m_cipherKey(configuration.key)
{
    // The configuration has checked the line; a bad one never gets here.
    if (auto key = PublicKey::fromLine(configuration.signingPublicKey.toLatin1()); key)
        m_publicKey = std::move(key).value();
}

DocumentSigning::Note DocumentSigning::check(const QString &path) const
{
    if (!m_publicKey)
        return {};
    Verdict verdict = verifier::verifyFile(path, *m_publicKey);
    settleGrowing(verdict, path, m_cipherKey, *m_verified);
    return noteFor(verdict, QFileInfo(path).fileName());
}

DocumentSigning::~DocumentSigning()
{
    stopCheck();
}

void DocumentSigning::startCheck(const QString &path, QObject *context, std::function<void(const Note &)> deliver)
{
    stopCheck();
    if (!m_publicKey)
        return;
    ++m_checksStarted;
    m_check = std::make_shared<RunningCheck>();
    m_delivered = false;
    m_check->cipherKey = m_cipherKey;
    m_check->verified = m_verified;
    // Called only while the check is not stopped: this is still there.
    runCheck(path, *m_publicKey, m_check, context,
             [this, deliver = std::move(deliver)](const Note &note, const std::optional<Settled> &settled) {
                 m_settled = settled;
                 m_delivered = true;
                 deliver(note);
             });
}

// The work holds copies of all it uses and nobody waits for it, so the window
// may go before it ends; a stopped check ends at its next block.
void DocumentSigning::runCheck(const QString &path, const PublicKey &key, const std::shared_ptr<RunningCheck> &check,
                               QObject *context, const Deliver &deliver)
{
    std::ignore = quorvale::runInBackground(*QThreadPool::globalInstance(), [path, key, check, context, deliver] {
        const auto before = identity(path);
        const FileStamp signature = stampOf(verifier::signaturePathFor(path));
        Verdict verdict = verifier::verifyFile(path, key, check->stop);
        runHashedHook(path);
        // Lines counted as far as the file reached at the start; the window
        // counts on to what it shows (noteAfterGrowth()).
        const qint64 units = settleGrowing(verdict, path, check->cipherKey, *check->verified, std::get<2>(before));
        Note note = noteFor(verdict, QFileInfo(path).fileName());
        std::optional<Settled> settled = Settled{path, signature, verdict, units};
        if (!holdsAfter(verdict, before, identity(path))) {
            note = {InfoBar::Level::Warning,
                    tr("The document changed while it was opened: open it again to check its signature")};
            settled.reset();
        }
        if (stampOf(verifier::signaturePathFor(path)) != signature)
            settled.reset(); // the check may have read another one
        // Under the lock, so stopCheck() cannot return, nor context go, meanwhile;
        // a note queued before a stop is dropped when it arrives.
        const std::lock_guard<std::mutex> lock(check->mutex);
        if (check->stop.isCancelled())
            return;
        QMetaObject::invokeMethod(
            context,
            [stop = check->stop, deliver, note, settled] {
                if (!stop.isCancelled())
                    deliver(note, settled);
            },
            Qt::QueuedConnection);
    });
}

void DocumentSigning::setHashedHook(std::function<void(const QString &path)> hook)
{
    HashedHook &hashed = hashedHook();
    const std::lock_guard<std::mutex> lock(hashed.mutex);
    hashed.call = std::move(hook);
}

void DocumentSigning::runHashedHook(const QString &path)
{
    HashedHook &hashed = hashedHook();
    std::function<void(const QString &)> hook;
    {
        const std::lock_guard<std::mutex> lock(hashed.mutex);
        hook = hashed.call;
    }
    if (hook) // called unlocked: it may take its time, or set another hook
        hook(path);
}

qint64 DocumentSigning::settleGrowing(Verdict &verdict, const QString &path, const QString &cipherKey,
                                      VerifiedLengths &verified, qint64 bytesSeen)
{
    using Kind = Verdict::Kind;
    if (verdict.signedBytes < 0 || (verdict.kind != Kind::Valid && verdict.kind != Kind::SignedPrefix))
        return -1;
    {
        const std::lock_guard<std::mutex> lock(verified.mutex);
        qint64 &longest = verified.longest[QFileInfo(path).absoluteFilePath()];
        if (verdict.signedBytes < longest) {
            verdict.kind = Kind::DocumentAltered;
            return -1;
        }
        longest = verdict.signedBytes;
    }
    if (verdict.kind != Kind::SignedPrefix)
        return -1;
    auto text = ReadTextFile(path, Encoding::Unicode);
    if (!text) {
        verdict = Verdict{};
        verdict.kind = Kind::Unreadable;
        verdict.detail = text.error().message();
        return -1;
    }
    QString plain = std::move(text).value();
    if (bytesSeen >= 2)
        plain.truncate(qsizetype(qMin<qint64>(plain.size(), (bytesSeen - 2) / 2)));
    DecryptInPlace(plain, cipherKey);
    signedlength::countLines(verdict, plain);
    return plain.size();
}

void DocumentSigning::stopCheck()
{
    m_settled.reset();
    if (!m_check)
        return;
    const std::lock_guard<std::mutex> lock(m_check->mutex);
    m_check->stop.cancel();
}

DocumentSigning::FileStamp DocumentSigning::stampOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

std::optional<DocumentSigning::Note> DocumentSigning::noteAfterGrowth(const QString &path,
                                                                      const UnicodeDocument &grown)
{
    using Kind = Verdict::Kind;
    if (!m_settled || m_settled->path != path || stampOf(verifier::signaturePathFor(path)) != m_settled->signature)
        return std::nullopt;
    Verdict &verdict = m_settled->verdict;
    switch (verdict.kind) {
    case Kind::Valid:
        if (verdict.signedBytes >= 0)
            return std::nullopt; // its signed lines are counted by a full check
        verdict.kind = Kind::DocumentAltered; // as a check of the grown file finds, unhashed
        break;
    case Kind::SignedPrefix:
        if (!countNewLines(grown))
            return std::nullopt;
        break;
    case Kind::DocumentAltered:
        if (verdict.signedBytes >= 0)
            return std::nullopt; // a prefix may reach its signed length now
        break;
    case Kind::NoSignature:
    case Kind::OtherKey:
    case Kind::Malformed:
    case Kind::SignatureUnreadable:
        break; // the signature file alone says these
    case Kind::TrustedCommentAltered:
    case Kind::Unreadable:
        return std::nullopt;
    }
    return noteFor(verdict, QFileInfo(path).fileName());
}

// The lines the units after those counted add, read (through the documents'
// key) from the grown file: its line ends before its last unit, from the
// last counted unit on, a piece at a time.
bool DocumentSigning::countNewLines(const UnicodeDocument &grown)
{
    constexpr qint64 PieceUnits = qint64(1) << 20;
    const qint64 from = m_settled->units;
    if (from <= 0 || !grown.file())
        return false;
    const qint64 end = grown.size() - 1; // the last unit ends no line yet
    UnicodeDocument plain(grown.file());
    plain.decrypt(m_cipherKey);
    qint64 added = 0;
    for (qint64 at = from - 1; at < end; at += PieceUnits) {
        const qsizetype count = qsizetype(std::min(PieceUnits, end - at));
        const Result<QString> piece = plain.readText(at, count + 1); // and the unit after, for a CR
        if (!piece)
            return false;
        added += signedlength::lineEndsBefore(piece.value(), count);
    }
    m_settled->verdict.linesAfter += added;
    m_settled->units = std::max(from, grown.size());
    return true;
}

DocumentSigning::Note DocumentSigning::checkingNote()
{
    return {InfoBar::Level::Information, tr("Checking the signature…")};
}

DocumentSigning::Note DocumentSigning::noteFor(const Verdict &verdict, const QString &openedName)
{
    using Kind = Verdict::Kind;
    const auto warning = [](const QString &text) { return Note{InfoBar::Level::Warning, text}; };
    switch (verdict.kind) {
    case Kind::Valid: {
        const auto level = verdict.isRenamed(openedName) ? InfoBar::Level::Warning : InfoBar::Level::Information;
        return {level, verdict.signedText(openedName),
                tr("Trusted comment: %1").arg(trustedcomment::escaped(verdict.trustedComment))};
    }
    case Kind::SignedPrefix:
        return {InfoBar::Level::Information, signedlength::sentence(verdict, openedName),
                tr("Trusted comment: %1").arg(trustedcomment::escaped(verdict.trustedComment))};
    case Kind::NoSignature:
        return {InfoBar::Level::Information, tr("Not signed")};
    case Kind::DocumentAltered:
        return warning(tr("This document does not match its signature: it was altered after it was signed, or "
                          "signed with another key"));
    case Kind::OtherKey:
        return warning(tr("This document was signed with another key (key id %1), not this installation's (%2)")
                           .arg(verdict.signatureKeyId, verdict.publicKeyId));
    case Kind::TrustedCommentAltered:
        return warning(tr("The signature's trusted comment was altered after the document was signed"));
    case Kind::Malformed:
        return warning(tr("The signature file is damaged: %1").arg(verdict.detail));
    case Kind::SignatureUnreadable:
        return warning(tr("The signature file cannot be read: %1").arg(verdict.detail));
    case Kind::Unreadable:
        return warning(tr("The signature could not be checked: %1").arg(verdict.detail));
    }
    return {};
}

DocumentSigning::Unlock DocumentSigning::unlock(QWidget *parent)
{
    if (m_key)
        return Unlock::Unlocked;
    auto encrypted = SecretKey::isEncrypted(m_secretKeyFile);
    if (!encrypted) {
        m_dialogs.showMessage(parent, DialogService::Icon::Error, tr("Not signed"),
                              tr("The document was saved, but not signed:\n%1").arg(encrypted.error().message()));
        return Unlock::Failed;
    }
    SecureBytes password;
    if (encrypted.value()) {
        QString typed;
        if (m_dialogs.askSecret(parent, tr("Sign the document"),
                                tr("Password of the secret key %1:").arg(m_secretKeyFile), typed)
            != DialogResult::Confirmed)
            return Unlock::Declined;
        password = SecureBytes::fromUtf8(typed);
        passwordhash::wipe(typed);
    }
    auto key = SecretKey::readFile(m_secretKeyFile, password);
    if (!key) {
        m_dialogs.showMessage(parent, DialogService::Icon::Error, tr("Not signed"),
                              tr("The document was saved, but not signed:\n%1").arg(key.error().message()));
        return Unlock::Failed;
    }
    m_key = std::move(key).value();
    return Unlock::Unlocked;
}

DocumentSigning::Note DocumentSigning::afterSave(QWidget *parent, const QString &path)
{
    if (!signsSaves()) {
        // A document saved byte for byte as it was keeps a signature that still
        // holds. The file is hashed once: the verdict is also the note.
        Verdict verdict = m_publicKey ? verifier::verifyFile(path, *m_publicKey) : Verdict{};
        if (!verdict.isValid()
            && offerToRemoveStale(parent, path, tr("This installation has no secret key to sign it again.")))
            verdict = Verdict{}; // no signature any more
        return m_publicKey ? noteFor(verdict, QFileInfo(path).fileName()) : Note{};
    }
    if (const Unlock unlocked = unlock(parent); unlocked != Unlock::Unlocked) {
        const bool removed = offerToRemoveStale(parent, path, tr("It was not signed again."));
        return unlocked == Unlock::Declined ? unsignedNote(path, removed) : check(path);
    }
    const QString signaturePath = verifier::signaturePathFor(path);
    auto signature = m_key->signFile(path, SecretKey::defaultTrustedComment(path, QDateTime::currentDateTimeUtc()));
    Result<void> written = signature ? signature.value().write(signaturePath) : Result<void>(signature.error());
    if (!written)
        m_dialogs.showMessage(parent, DialogService::Icon::Error, tr("Not signed"),
                              tr("The document was saved, but not signed:\n%1").arg(written.error().message()));
    return check(path);
}

// No message box told of a save left unsigned for want of the key's
// password: the note does, and says what became of an old signature.
DocumentSigning::Note DocumentSigning::unsignedNote(const QString &path, bool removed) const
{
    const QString saved = tr("The document was saved without a signature: the signing key's password was not given.");
    const auto warning = [&saved](const QString &more) {
        return Note{InfoBar::Level::Warning, more.isEmpty() ? saved : saved + u' ' + more};
    };
    if (removed)
        return warning(tr("Its old signature was removed."));
    if (!QFileInfo::exists(verifier::signaturePathFor(path)))
        return warning(QString());
    if (!m_publicKey)
        return warning(tr("Its old signature was kept and may no longer match it."));
    // Saved byte for byte as it was signed, the old signature still holds.
    const Verdict verdict = verifier::verifyFile(path, *m_publicKey);
    if (verdict.isValid())
        return noteFor(verdict, QFileInfo(path).fileName());
    return warning(tr("Its old signature was kept and no longer matches it."));
}

bool DocumentSigning::offerToRemoveStale(QWidget *parent, const QString &path, const QString &why)
{
    const QString signaturePath = verifier::signaturePathFor(path);
    if (!QFileInfo::exists(signaturePath))
        return false;
    const QString question = tr("%1 was saved. Its old signature %2 no longer matches it. %3\n\n"
                                "Remove the old signature?")
                                 .arg(path, signaturePath, why);
    if (!m_dialogs.askYesNo(parent, DialogService::Icon::Warning, tr("Old signature"), question))
        return false;
    if (QFile::remove(signaturePath))
        return true;
    m_dialogs.showMessage(parent, DialogService::Icon::Error, tr("Old signature"),
                          tr("%1 could not be removed.").arg(signaturePath));
    return false;
}
