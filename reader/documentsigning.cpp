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

#include <mutex>
#include <tuple>

namespace {

using quorvale::tr;

// What tells a file replaced or rewritten apart from the one seen before.
std::tuple<dev_t, ino_t, off_t, long, long> identity(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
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
    m_check = std::make_shared<RunningCheck>();
    m_check->cipherKey = m_cipherKey;
    m_check->verified = m_verified;
    runCheck(path, *m_publicKey, m_check, context, deliver);
}

// The work holds copies of all it uses and nobody waits for it, so the window
// may go before it ends; a stopped check ends at its next block.
void DocumentSigning::runCheck(const QString &path, const PublicKey &key, const std::shared_ptr<RunningCheck> &check,
                               QObject *context, const std::function<void(const Note &)> &deliver)
{
    std::ignore = quorvale::runInBackground(*QThreadPool::globalInstance(), [path, key, check, context, deliver] {
        const auto before = identity(path);
        Verdict verdict = verifier::verifyFile(path, key, check->stop);
        settleGrowing(verdict, path, check->cipherKey, *check->verified);
        Note note = noteFor(verdict, QFileInfo(path).fileName());
        if (identity(path) != before)
            note = {InfoBar::Level::Warning,
                    tr("The document changed while it was opened: open it again to check its signature")};
        // Under the lock, so stopCheck() cannot return, nor context go, meanwhile;
        // a note queued before a stop is dropped when it arrives.
        const std::lock_guard<std::mutex> lock(check->mutex);
        if (check->stop.isCancelled())
            return;
        QMetaObject::invokeMethod(
            context,
            [stop = check->stop, deliver, note] {
                if (!stop.isCancelled())
                    deliver(note);
            },
            Qt::QueuedConnection);
    });
}

void DocumentSigning::settleGrowing(Verdict &verdict, const QString &path, const QString &cipherKey,
                                    VerifiedLengths &verified)
{
    using Kind = Verdict::Kind;
    if (verdict.signedBytes < 0 || (verdict.kind != Kind::Valid && verdict.kind != Kind::SignedPrefix))
        return;
    {
        const std::lock_guard<std::mutex> lock(verified.mutex);
        qint64 &longest = verified.longest[QFileInfo(path).absoluteFilePath()];
        if (verdict.signedBytes < longest) {
            verdict.kind = Kind::DocumentAltered;
            return;
        }
        longest = verdict.signedBytes;
    }
    if (verdict.kind != Kind::SignedPrefix)
        return;
    auto text = ReadTextFile(path, Encoding::Unicode);
    if (!text) {
        verdict = Verdict{};
        verdict.kind = Kind::Unreadable;
        verdict.detail = text.error().message();
        return;
    }
    QString plain = std::move(text).value();
    DecryptInPlace(plain, cipherKey);
    signedlength::countLines(verdict, plain);
}

void DocumentSigning::stopCheck()
{
    if (!m_check)
        return;
    const std::lock_guard<std::mutex> lock(m_check->mutex);
    m_check->stop.cancel();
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
