// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"
#include "documentdigest.h"
#include "documentsigning.h"
#include "filechanger.h"
#include "frmreader.h"
#include "infobar.h"
#include "legacysigner.h"
#include "passwordhash.h"
#include "printerobject.h"
#include "readerstatusbar.h"
#include "scripteddialogservice.h"
#include "secretkey.h"
#include "testhelpers.h"
#include "textview.h"
#include "verifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using testhelpers::child;
using testhelpers::readAll;
using testhelpers::unicodeBytes;
using testhelpers::writeAll;

namespace {

const QString cipherKey = u"0123456789abcdefghijklmnopqrstu"_s;
const QString keyPassword = u"S1gning pass"_s;
const QString checking = u"Checking the signature…"_s;
const QString altered = u"This document does not match its signature: it was altered after it was signed, or "
                        u"signed with another key"_s;

} // namespace

// The window with signing configured: the verdict on every opened document in
// the info bar, and saves signed (or their stale signatures offered for removal).
class tst_ReaderSigning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openShowsVerdict_data();
    void openShowsVerdict();
    void minisignSignedDocument();
    void stopWhileDocumentChanges_data();
    void stopWhileDocumentChanges();
    void saveSigns();
    void saveWithoutSecretKey_data();
    void saveWithoutSecretKey();
    void passwordNotGiven_data();
    void passwordNotGiven();
    void growingVerdicts_data();
    void growingVerdicts();

private:
    // A window whose configuration has the public key (when checking) and the
    // secret key file (when signing).
    void makeWindow(bool checking, bool signing, const QString &publicKeyLine = QString());
    // path signed with the test key, or the other one.
    void sign(const QString &path, const QByteArray &trustedComment, bool otherKey = false) const;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    InfoBar *bar() const { return child<TextView>(m_window.get(), "Text1")->infoBar(); }
    QString note() const { return bar()->topics().isEmpty() ? QString() : bar()->text(bar()->topics().constFirst()); }
    // The note once the check running on its own thread has delivered it
    // (the checking note, and the test fails on it, after 10 s).
    QString verdictNote() const
    {
        return QTest::qWaitFor([this] { return note() != checking; }, 10000) ? note() : checking;
    }
    void open(const QString &file);

    QString m_hash;
    std::optional<SecretKey> m_key;
    std::optional<SecretKey> m_otherKey;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PrinterObject> m_printer;
    std::unique_ptr<frmReader> m_window;
};

void tst_ReaderSigning::initTestCase()
{
    // Times in one zone and the C locale's format, so a test can name them.
    qputenv("TZ", "UTC");
    QLocale::setDefault(QLocale::c());
    m_hash = passwordhash::hash(u"admin"_s, passwordhash::Strength::Minimum);
    m_key = std::move(SecretKey::generate()).value(); // generate() fails only without memory
    m_otherKey = std::move(SecretKey::generate()).value();
}

void tst_ReaderSigning::init()
{
    testhelpers::failOnWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(m_key->writeFile(path(u"sign.key"_s), SecureBytes::fromUtf8(keyPassword), SecretKey::KdfLimits::minimum())
                .ok());
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_printer = std::make_unique<PrinterObject>();
}

void tst_ReaderSigning::cleanup()
{
    m_window.reset();
    m_printer.reset();
    m_dialogs.reset();
    m_dir.reset();
}

void tst_ReaderSigning::makeWindow(bool checking, bool signing, const QString &publicKeyLine)
{
    Configuration configuration;
    configuration.key = cipherKey;
    configuration.passwordHash = m_hash;
    configuration.startFolder = m_dir->path();
    configuration.codePage = u"windows-1252"_s;
    if (checking)
        configuration.signingPublicKey =
            publicKeyLine.isEmpty() ? QString::fromLatin1(m_key->publicKey().line()) : publicKeyLine;
    if (signing)
        configuration.secretKeyFile = path(u"sign.key"_s);
    m_window = std::make_unique<frmReader>(configuration, *m_dialogs, *m_printer);
}

void tst_ReaderSigning::sign(const QString &file, const QByteArray &trustedComment, bool otherKey) const
{
    const SecretKey &key = otherKey ? *m_otherKey : *m_key;
    QVERIFY(key.signFile(file, trustedComment).value().write(verifier::signaturePathFor(file)).ok());
}

void tst_ReaderSigning::open(const QString &file)
{
    m_dialogs->answerFile(file);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
}

void tst_ReaderSigning::openShowsVerdict_data()
{
    QTest::addColumn<bool>("checking");
    QTest::addColumn<QString>("state"); // what was done to log.uni after it was signed
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("expected");

    QTest::newRow("signed") << true << u"signed"_s << false << u"Signed on 1 Jan 1970 00:00:01 UTC as log.uni"_s;
    QTest::newRow("not signed") << true << u"unsigned"_s << false << u"Not signed"_s;
    QTest::newRow("altered after signing") << true << u"altered"_s << true << altered;
    QTest::newRow("signed with another key")
        << true << u"other key"_s << true << u"This document was signed with another key (key id "_s;
    QTest::newRow("renamed after signing")
        << true << u"renamed"_s << true
        << u"Signed on 1 Jan 1970 00:00:01 UTC as old.uni, but opened as log.uni: the document was renamed after it "
           u"was signed"_s;
    QTest::newRow("no public key configured") << false << u"altered"_s << false << QString();
    QTest::newRow("signature file cannot be read")
        << true << u"unreadable signature"_s << true << u"The signature file cannot be read: "_s;
}

void tst_ReaderSigning::openShowsVerdict()
{
    QFETCH(bool, checking);
    QFETCH(QString, state);
    QFETCH(bool, warning);
    QFETCH(QString, expected);
    makeWindow(checking, false);
    const QString file = path(u"log.uni"_s);
    QVERIFY(writeAll(file, unicodeBytes(EncryptText(u"backup done\r\n"_s, cipherKey))));
    if (state != QLatin1String("unsigned"))
        sign(file, state == QLatin1String("renamed") ? "timestamp:1\tfile:old.uni\thashed" : "timestamp:1\tfile:log.uni\thashed",
             state == QLatin1String("other key"));
    if (state == QLatin1String("altered"))
        QVERIFY(writeAll(file, unicodeBytes(EncryptText(u"backup failed\r\n"_s, cipherKey))));
    if (state == QLatin1String("unreadable signature")) // a link to itself, which root cannot read either
        QVERIFY(QFile::remove(file + u".minisig"_s) && QFile::link(file + u".minisig"_s, file + u".minisig"_s));

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    open(file);
    const QString shown = verdictNote();
    QVERIFY2(shown.startsWith(expected), qPrintable(shown));
    if (!expected.isEmpty())
        QCOMPARE(bar()->level(u"signature"_s), warning ? InfoBar::Level::Warning : InfoBar::Level::Information);
    // The panels say what any open says.
    QCOMPARE(child<ReaderStatusBar>(m_window.get(), "StatusBar1")->panelText(ReaderStatusBar::MessagePanel),
             u"log.uni"_s);

    // Nothing in the bar closes it, and keys on the text leave it; Close takes it away.
    QVERIFY(bar()->findChildren<QAbstractButton *>().isEmpty());
    QTest::keyClick(child<TextView>(m_window.get(), "Text1"), Qt::Key_Escape);
    QVERIFY(note().startsWith(expected));
    m_window->CloseFile();
    QVERIFY(bar()->topics().isEmpty());

    // A Close while the check runs: its verdict, due later, never shows.
    open(file);
    m_window->CloseFile();
    QCoreApplication::processEvents();
    QVERIFY(bar()->topics().isEmpty());
}

// minisign signed tests/data/signing/signed.uni with the key of minisign.pub.
void tst_ReaderSigning::minisignSignedDocument()
{
    const QString data = QStringLiteral(QUORVALE_SIGNING_DATA);
    makeWindow(true, false, QString::fromLatin1(readAll(data + u"/minisign.pub"_s).split('\n').at(1)));
    open(data + u"/signed.uni"_s);
    QCOMPARE(verdictNote(), u"Signed on 23 Dec 2026 04:26:40 UTC as signed.uni"_s);
    QCOMPARE(bar()->toolTip(u"signature"_s), u"Trusted comment: timestamp:1798000000\\tfile:signed.uni\\thashed"_s);
}

void tst_ReaderSigning::stopWhileDocumentChanges_data()
{
    addDocumentChangeRows();
}

// Close during a check of a document another program changes: the check
// neither crashes the window nor keeps Close waiting.
void tst_ReaderSigning::stopWhileDocumentChanges()
{
    QFETCH(bool, legacy);
    QFETCH(FileChanger::Change, change);
    const QString file = path(u"big.uni"_s);
    QByteArray contents(16 << 20, Qt::Uninitialized);
    randombytes_buf(contents.data(), std::size_t(contents.size()));
    QVERIFY(writeAll(file, contents));
    const LegacySigner legacySigner;
    Configuration configuration;
    if (legacy) {
        QVERIFY(writeAll(verifier::signaturePathFor(file), legacySigner.signatureFile(contents, "timestamp:1")));
        configuration.signingPublicKey = QString::fromLatin1(legacySigner.publicKey().line());
    } else {
        sign(file, "timestamp:1");
        configuration.signingPublicKey = QString::fromLatin1(m_key->publicKey().line());
    }
    DocumentSigning signing(configuration, *m_dialogs);
    QObject context;
    int notes = 0;

    FileChanger changer(file, contents, change);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int run = 0; run < 60 && elapsed.elapsed() < 6000; ++run) {
        signing.startCheck(file, &context, [&notes](const DocumentSigning::Note &) { ++notes; });
        QTest::qWait(run % 8); // not a wait for a result: stops at the open, in the read, after the verdict
        const int before = notes;
        QVERIFY2(returnsWithin(std::chrono::milliseconds(500), changer, [&signing] { signing.stopCheck(); }),
                 qPrintable(u"run %1: stopCheck() waited for the check"_s.arg(run)));
        QCoreApplication::processEvents();
        QCOMPARE(notes, before); // a note due after the stop never arrives
    }
}

void tst_ReaderSigning::saveSigns()
{
    makeWindow(true, true);
    const QString file = path(u"log.uni"_s);
    QVERIFY(writeAll(file, unicodeBytes(u"plain log"_s)));
    m_window->switchToAdminMode();
    open(file);
    QCOMPARE(verdictNote(), u"Not signed"_s);

    // A wrong password: saved, not signed, and said so.
    m_dialogs->secretAnswers << u"wrong"_s;
    m_window->EncryptFile();
    m_window->SaveRule();
    QCOMPARE(readAll(file), unicodeBytes(EncryptText(u"plain log"_s, cipherKey)));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.constFirst().text.contains(u"saved, but not signed"_s),
             qPrintable(m_dialogs->messages.constFirst().text));
    QCOMPARE(verdictNote(), u"Not signed"_s);

    // The right one: signed, and the key kept for the next save.
    m_dialogs->secretAnswers << keyPassword;
    m_window->SaveRule();
    QCOMPARE(verifier::verifyFile(file, m_key->publicKey()).kind, Verdict::Kind::Valid);
    const QString signedNote = verdictNote();
    QVERIFY2(signedNote.startsWith(u"Signed on "_s) && signedNote.endsWith(u" UTC as log.uni"_s),
             qPrintable(signedNote));
    m_window->DecryptFile();
    m_window->SaveRule();
    QCOMPARE(m_dialogs->secretLabels.size(), 2);
    QCOMPARE(readAll(file), unicodeBytes(u"plain log"_s));
    QCOMPARE(verifier::verifyFile(file, m_key->publicKey()).kind, Verdict::Kind::Valid);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_ReaderSigning::saveWithoutSecretKey_data()
{
    QTest::addColumn<bool>("changed"); // the saved bytes differ from the signed ones
    QTest::addColumn<bool>("agree");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("kept");
    QTest::newRow("changed, administrator agrees") << true << true << true << false;
    QTest::newRow("changed, administrator declines") << true << false << true << true;
    QTest::newRow("saved as it was: the signature still holds") << false << true << false << true;
}

void tst_ReaderSigning::saveWithoutSecretKey()
{
    QFETCH(bool, changed);
    QFETCH(bool, agree);
    QFETCH(bool, asked);
    QFETCH(bool, kept);
    makeWindow(true, false);
    const QString file = path(u"log.uni"_s);
    const QString signature = verifier::signaturePathFor(file);
    QVERIFY(writeAll(file, unicodeBytes(u"plain log"_s)));
    sign(file, "timestamp:1\tfile:log.uni\thashed");
    m_window->switchToAdminMode();
    open(file);

    if (changed)
        m_window->EncryptFile();
    m_dialogs->yesNoAnswers << agree;
    m_window->SaveRule();
    QCOMPARE(m_dialogs->questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(m_dialogs->questions.constFirst().text.contains(u"no longer matches"_s),
                 qPrintable(m_dialogs->questions.constFirst().text));
    QCOMPARE(QFile::exists(signature), kept);
    QCOMPARE(verdictNote(), kept && changed ? altered : kept ? u"Signed on 1 Jan 1970 00:00:01 UTC as log.uni"_s : u"Not signed"_s);
    QVERIFY(m_dialogs->secretLabels.isEmpty());
}

void tst_ReaderSigning::passwordNotGiven_data()
{
    QTest::addColumn<bool>("checking");     // a public key is configured
    QTest::addColumn<bool>("oldSignature"); // log.uni.minisig from before the save
    QTest::addColumn<bool>("changed");      // the saved bytes differ from the signed ones
    QTest::addColumn<bool>("agree");        // to the old signature's removal
    QTest::addColumn<QString>("expected");

    const QString saved = u"The document was saved without a signature: the signing key's password was not given."_s;
    QTest::newRow("no public key, no old signature") << false << false << true << false << saved;
    QTest::newRow("public key, no old signature") << true << false << true << false << saved;
    QTest::newRow("old signature removed")
        << true << true << true << true << saved + u" Its old signature was removed."_s;
    QTest::newRow("old signature kept, public key")
        << true << true << true << false << saved + u" Its old signature was kept and no longer matches it."_s;
    QTest::newRow("old signature kept, no public key")
        << false << true << true << false << saved + u" Its old signature was kept and may no longer match it."_s;
    QTest::newRow("saved as it was signed: the old signature still holds")
        << true << true << false << false << u"Signed on 1 Jan 1970 00:00:01 UTC as log.uni"_s;
}

// Cancelling the signing key's password at a save: the document is saved
// unsigned, no message box says so, and the info bar does.
void tst_ReaderSigning::passwordNotGiven()
{
    QFETCH(bool, checking);
    QFETCH(bool, oldSignature);
    QFETCH(bool, changed);
    QFETCH(bool, agree);
    QFETCH(QString, expected);
    makeWindow(checking, true);
    const QString file = path(u"log.uni"_s);
    QVERIFY(writeAll(file, unicodeBytes(u"plain log"_s)));
    if (oldSignature)
        sign(file, "timestamp:1\tfile:log.uni\thashed");
    m_window->switchToAdminMode();
    open(file);
    if (checking)
        verdictNote();

    if (changed)
        m_window->EncryptFile();
    m_dialogs->yesNoAnswers << agree;
    m_window->SaveRule(); // the password's question answers Cancelled
    QCOMPARE(m_dialogs->secretLabels.size(), 1);
    QCOMPARE(readAll(file), unicodeBytes(changed ? EncryptText(u"plain log"_s, cipherKey) : u"plain log"_s));
    QCOMPARE(m_dialogs->questions.size(), oldSignature ? 1 : 0);
    QCOMPARE(QFile::exists(verifier::signaturePathFor(file)), oldSignature && !agree);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(bar()->text(u"signature"_s), expected);
    QCOMPARE(bar()->level(u"signature"_s), changed ? InfoBar::Level::Warning : InfoBar::Level::Information);
}

void tst_ReaderSigning::growingVerdicts_data()
{
    QTest::addColumn<QString>("text");       // the document's text
    QTest::addColumn<int>("signedUnits");     // how many of its units the signature covers
    QTest::addColumn<int>("earlierUnits");    // a longer signature opened first; 0: none
    QTest::addColumn<QString>("expected");

    const QString text = u"one\r\ntwo\nthree\r"_s;
    QTest::newRow("fully signed") << text << 15 << 0 << u"Signed on 1 Jan 1970 00:00:01 UTC as log.uni"_s;
    QTest::newRow("grew after signing")
        << text << 9 << 0 << u"Signed up to line 2 — Signed on 1 Jan 1970 00:00:01 UTC as log.uni; 1 line added "
                             u"since is not signed yet"_s;
    QTest::newRow("signed inside a line, between CR and LF")
        << text << 4 << 0 << u"Signed up to line 1 — Signed on 1 Jan 1970 00:00:01 UTC as log.uni; 2 lines added "
                             u"since are not signed yet"_s;
    QTest::newRow("shorter than signed") << text.chopped(1) << 15 << 0 << altered;
    QTest::newRow("rolled back to an older, shorter signature") << text << 9 << 15 << altered;
}

// A signature of the document's first units (its trusted comment ends in
// size:BYTES): the lines it covers, and an altered warning for a file shorter
// than signed or a signature shorter than one this window verified before.
void tst_ReaderSigning::growingVerdicts()
{
    QFETCH(QString, text);
    QFETCH(int, signedUnits);
    QFETCH(int, earlierUnits);
    QFETCH(QString, expected);
    makeWindow(true, false);
    const QString file = path(u"log.uni"_s);
    const QByteArray full = unicodeBytes(EncryptText(u"one\r\ntwo\nthree\r"_s, cipherKey));
    const auto signFirst = [&](int units) {
        const qsizetype bytes = 2 + 2 * units;
        DocumentDigest digest;
        digest.update(QByteArrayView(full).first(bytes));
        const QByteArray comment = "timestamp:1\tfile:log.uni\thashed\tsize:" + QByteArray::number(bytes);
        QVERIFY(m_key->signDigest(digest.finish(), comment).write(verifier::signaturePathFor(file)).ok());
    };
    QVERIFY(writeAll(file, unicodeBytes(EncryptText(text, cipherKey))));
    if (earlierUnits > 0) {
        signFirst(earlierUnits);
        open(file);
        QVERIFY2(verdictNote().startsWith(u"Signed on "_s), qPrintable(note()));
    }
    signFirst(signedUnits);
    open(file);
    QCOMPARE(verdictNote(), expected);
    QCOMPARE(bar()->level(u"signature"_s), expected == altered ? InfoBar::Level::Warning : InfoBar::Level::Information);
}

QTEST_MAIN(tst_ReaderSigning)
#include "tst_readersigning.moc"
