// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentdigest.h"
#include "legacysigner.h"
#include "publickey.h"
#include "secretkey.h"
#include "signaturefile.h"
#include "verifier.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

// Follows keys, signatures and documents from creation to verdict: a SecretKey is generated or
// read from a file, signs a document, and verifier::verifyFile judges the pair with a PublicKey.
// Many tests share signFixture, which leaves a signed doc.uni in the row's folder. They then alter
// the document, the signature or the key, and compare the kind of Verdict that comes back.
// libsodium has to be initialised before the first test, and init() has to make the folder before
// path() can be used.
Q_DECLARE_METATYPE(Verdict::Kind)

// The signing library against files minisign made (tests/data/signing), against
// the minisign program itself where it is installed, and against every
// single-bit change of a signed document and of its signature.
class tst_Signing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void minisignSignatures_data();
    void minisignSignatures();
    void minisignSecretKey_data();
    void minisignSecretKey();
    void keyFilesRoundTrip();
    void publicKeyLines_data();
    void publicKeyLines();
    void defaultTrustedComment();
    void keyFilesOthersMayChange_data();
    void keyFilesOthersMayChange();
    void costlyKeyRefused_data();
    void costlyKeyRefused();

    void verdicts_data();
    void verdicts();
    void signatureCannotBeRead_data();
    void signatureCannotBeRead();
    void legacyLargerThanMemory();
    void everyBitFlipFails_data();
    void everyBitFlipFails();
    void digestInBlocks();
    void specialFilesRefused();

    void interoperation_data();
    void interoperation();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    static QByteArray readAll(const QString &file);
    static void write(const QString &file, const QByteArray &bytes);
    // A fresh key pair, its document signed, in the temporary folder.
    void signFixture(const SecretKey &key, const QByteArray &document);

    // Replaced before each row, which deletes the previous folder and the keys in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The macro comes from the build and has to expand to a string literal. Tests read the fixtures in
// place or copy them out, and write to the temporary folder.
static const QString data = QStringLiteral(QUORVALE_SIGNING_DATA);
// Has to match the password that minisign.key in the data folder was encrypted with, because
// minisignSecretKey opens that file with it.
static const QByteArray fixturePassword = "fixture-pass";
// Contains a character that takes two bytes in UTF-8, so a password converted through another
// encoding would not open the key again.
static const QByteArray testPassword = "S3cret p\xC3\xA4ss";

// A document's bytes, 0 units included.
template <std::size_t size>
static QByteArray bytes(const char (&text)[size])
{
    // size includes the literal's terminating zero, so one is taken off: "a\0" is an array of 3
    // and gives 2 bytes. Without an explicit length QByteArray would stop at the first zero byte.
    return QByteArray(text, size - 1);
}

// The bytes are decoded as UTF-8 on the way, so a test password has to be valid UTF-8 to arrive
// unchanged.
static SecureBytes secret(const QByteArray &text)
{
    return SecureBytes::fromUtf8(QString::fromUtf8(text));
}

void tst_Signing::initTestCase()
{
    // sodium_init returns 1 when the library was already initialised, so the check accepts more
    // than 0. Only a negative result is a failure.
    QVERIFY(sodium_init() >= 0);
}

void tst_Signing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// A file that cannot be opened gives the same empty result as an empty file. Callers that go on to
// pick out a line rely on the file being there.
QByteArray tst_Signing::readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A failure ends the whole test program through qFatal, so callers need no check. Existing content
// is cut off first, so a shorter text leaves no old tail behind.
void tst_Signing::write(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(file));
}

// Overwrites an earlier doc.uni and its signature in the same folder. The signature is made from
// the file on disk, so the document has to be written first.
void tst_Signing::signFixture(const SecretKey &key, const QByteArray &document)
{
    write(path(QStringLiteral("doc.uni")), document);
    auto signature = key.signFile(path(QStringLiteral("doc.uni")), "timestamp:1\tfile:doc.uni\thashed");
    QVERIFY2(signature.ok(), qPrintable(signature.error().message()));
    // Tests find this file again through verifier::signaturePathFor, so the name has to agree with
    // what that returns for doc.uni.
    QVERIFY(signature.value().write(path(QStringLiteral("doc.uni.minisig"))).ok());
}

void tst_Signing::minisignSignatures_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("trustedComment");
    // Both rows check signatures over the same signed.uni with the same key. They differ in the
    // algorithm mark, ED or Ed, and in the word "hashed" in the trusted comment.
    QTest::newRow("prehashed ED") << QStringLiteral("signed.uni.minisig")
                                  << QStringLiteral("timestamp:1798000000\tfile:signed.uni\thashed");
    QTest::newRow("legacy Ed") << QStringLiteral("legacy.minisig")
                               << QStringLiteral("timestamp:1798000000\tfile:signed.uni");
}

void tst_Signing::minisignSignatures()
{
    QFETCH(QString, signature);
    QFETCH(QString, trustedComment);
    const auto key = PublicKey::fromFile(data + QStringLiteral("/minisign.pub"));
    QVERIFY2(key.ok(), qPrintable(key.error().message()));
    QCOMPARE(key.value().keyId().toHex(), QStringLiteral("D951E2E5DB0E2463"));

    // The signature path is given explicitly because legacy.minisig does not follow the name
    // derived from the document.
    const Verdict verdict =
        verifier::verifyFile(data + QStringLiteral("/signed.uni"), data + QLatin1Char('/') + signature, key.value());
    QCOMPARE(verdict.kind, Verdict::Kind::Valid);
    QCOMPARE(verdict.trustedComment, trustedComment);
    QCOMPARE(verdict.signedFileName(), QStringLiteral("signed.uni"));
}

void tst_Signing::minisignSecretKey_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("its password") << fixturePassword << true;
    // Differs from the right password in the case of its last letter.
    QTest::newRow("a wrong password") << QByteArray("fixture-pasS") << false;
}

// minisign's own limits: scrypt with 1 GiB, a few seconds a row.
void tst_Signing::minisignSecretKey()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, opens);
    // A checked-out file is readable by all, which a secret key must not be.
    const QString file = path(QStringLiteral("minisign.key"));
    QVERIFY(QFile::copy(data + QStringLiteral("/minisign.key"), file));
    // Has to follow the copy, since QFile::copy takes over the permissions of the source.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Answered without a password, so a caller can find out first whether it needs to ask for one.
    QCOMPARE(SecretKey::isEncrypted(file).value(), true);
    const auto key = SecretKey::readFile(file, secret(password));
    QCOMPARE(key.ok(), opens);
    if (!opens) {
        QVERIFY2(key.error().reason.contains(QStringLiteral("wrong password")), qPrintable(key.error().reason));
        // A failed read has no key to compare, so the row ends here.
        return;
    }
    QVERIFY(key.value().publicKey() == PublicKey::fromFile(data + QStringLiteral("/minisign.pub")).value());
}

void tst_Signing::keyFilesRoundTrip()
{
    const auto made = SecretKey::generate();
    QVERIFY(made.ok());
    const SecretKey &key = made.value();
    const QString secretFile = path(QStringLiteral("sign.key"));
    // The minimum limits keep the key derivation cheap. The file records its own costs, so
    // readFile below needs no limits passed in.
    QVERIFY(key.writeFile(secretFile, secret(testPassword), SecretKey::KdfLimits::minimum()).ok());
    // On Unix Qt also reports what the current user may do. Those bits are masked out, and what is
    // left must be exactly mode 0600.
    QCOMPARE(QFile::permissions(secretFile) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(SecretKey::isEncrypted(secretFile).value());
    // This second write must be refused and must leave the file as it was, because the checks
    // below read it again with testPassword.
    QVERIFY(!key.writeFile(secretFile, secret(""), SecretKey::KdfLimits::minimum()).ok());

    // The secret key's second half is the public key: the file must not hold
    // it in the clear.
    const QByteArray stored = QByteArray::fromBase64(readAll(secretFile).split('\n').at(1));
    const QByteArray publicHalf(reinterpret_cast<const char *>(key.publicKey().key()), PublicKey::keySize);
    QVERIFY(!stored.contains(publicHalf));
    QVERIFY(!readAll(secretFile).contains(testPassword));

    const auto reread = SecretKey::readFile(secretFile, secret(testPassword));
    QVERIFY2(reread.ok(), qPrintable(reread.error().message()));
    QVERIFY(reread.value().publicKey() == key.publicKey());
    QVERIFY(!SecretKey::readFile(secretFile, secret(testPassword + "x")).ok());

    const QString publicFile = path(QStringLiteral("sign.pub"));
    QVERIFY(key.publicKey().writeFile(publicFile).ok());
    QVERIFY(PublicKey::fromFile(publicFile).value() == key.publicKey());
    QVERIFY(readAll(publicFile).startsWith("untrusted comment: minisign public key "
                                           + key.keyId().toHex().toLatin1() + '\n'));

    // Signing with the key read back and checking with the original public key shows that the file
    // carried the complete secret. The literal is split after \xFE because a hex escape takes in
    // each hex digit that follows, and "a" is one.
    signFixture(reread.value(), bytes("\xFF\xFE" "a\0b\0"));
    const Verdict verdict = verifier::verifyFile(path(QStringLiteral("doc.uni")), key.publicKey());
    QCOMPARE(verdict.kind, Verdict::Kind::Valid);
    QCOMPARE(verdict.trustedComment, QStringLiteral("timestamp:1\tfile:doc.uni\thashed"));
}

void tst_Signing::publicKeyLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The same key as in minisign.pub of the data folder, so each valid row can be held against
    // one key ID.
    const QString line = QStringLiteral("RWRjJA7b5eJR2TJZUh9tjqGVoeUpC7SFlqZgbwPwkmQNI3NKFOENLb/G");
    QTest::newRow("key line") << line << true;
    QTest::newRow("key line with spaces") << QStringLiteral("  ") + line + QStringLiteral(" \n") << true;
    QTest::newRow("public key file") << data + QStringLiteral("/minisign.pub") << true;
    QTest::newRow("secret key file") << data + QStringLiteral("/minisign.key") << false;
    // The 56 characters of the full line stand for 42 bytes: 2 for the algorithm, 8 for the key ID
    // and 32 for the key. With 55 characters only 41 whole bytes remain.
    QTest::newRow("one character short") << line.chopped(1) << false;
    // Differs from the good line in the second character alone, which falls within the two-byte
    // algorithm mark.
    QTest::newRow("not Ed") << QStringLiteral("RURjJA7b5eJR2TJZUh9tjqGVoeUpC7SFlqZgbwPwkmQNI3NKFOENLb/G") << false;
    // Neither a key line nor the name of a file that exists, so both readings of the text have to
    // fail.
    QTest::newRow("missing file") << QStringLiteral("/nonexistent/minisign.pub") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_Signing::publicKeyLines()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto key = PublicKey::fromLineOrFile(text);
    QCOMPARE(key.ok(), valid);
    if (valid)
        QCOMPARE(key.value().keyId().toHex(), QStringLiteral("D951E2E5DB0E2463"));
}

void tst_Signing::defaultTrustedComment()
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1798000000);
    // The file's name goes into the comment without its folder, and tabs separate the fields. The
    // time is passed in, so the result does not depend on the clock.
    QCOMPARE(SecretKey::defaultTrustedComment(QStringLiteral("/var/log/backup-job.uni"), when),
             QByteArray("timestamp:1798000000\tfile:backup-job.uni\thashed"));
}

void tst_Signing::keyFilesOthersMayChange_data()
{
    QTest::addColumn<bool>("secretKey"); // else the public key file
    // Modes are written in octal. A secret key is refused for any access by others: 0640 & 077 is
    // 040. A public key is refused for write access by others: 0644 & 022 is 0 and passes, 0602 &
    // 022 is 002 and does not.
    QTest::addColumn<int>("keyMode");
    QTest::addColumn<QString>("refusal"); // empty: it is read
    QTest::newRow("secret key 0600") << true << 0600 << QString();
    QTest::newRow("secret key 0644") << true << 0644 << QStringLiteral("chmod 600");
    QTest::newRow("secret key 0666") << true << 0666 << QStringLiteral("chmod 600");
    QTest::newRow("secret key 0640") << true << 0640 << QStringLiteral("chmod 600");
    QTest::newRow("public key 0644") << false << 0644 << QString();
    QTest::newRow("public key 0666") << false << 0666 << QStringLiteral("chmod go-w");
    QTest::newRow("public key 0602") << false << 0602 << QStringLiteral("chmod go-w");
}

// What the window's signing reads goes through here too.
void tst_Signing::keyFilesOthersMayChange()
{
    QFETCH(bool, secretKey);
    QFETCH(int, keyMode);
    QFETCH(QString, refusal);
    const auto key = SecretKey::generate();
    QVERIFY(key.ok());
    const QString file = path(secretKey ? QStringLiteral("sign.key") : QStringLiteral("sign.pub"));
    QVERIFY(secretKey ? key.value().writeFile(file, secret(testPassword), SecretKey::KdfLimits::minimum()).ok()
                      : key.value().publicKey().writeFile(file).ok());
    // Comes after writing, because writeFile gives a secret key file its own mode.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(keyMode)), 0);

    QList<Error> errors;
    if (secretKey) {
        // isEncrypted has to refuse as well, although it decrypts nothing, so that a user is not
        // asked for a password to a file that would then be turned down.
        const auto encrypted = SecretKey::isEncrypted(file);
        const auto read = SecretKey::readFile(file, secret(testPassword));
        QCOMPARE(encrypted.ok(), refusal.isEmpty());
        QCOMPARE(read.ok(), refusal.isEmpty());
        errors << encrypted.error() << read.error();
    } else {
        const auto read = PublicKey::fromLineOrFile(file);
        QCOMPARE(read.ok(), refusal.isEmpty());
        errors << read.error();
    }
    // On success the collected errors mean nothing, so the list is looked at only where a refusal
    // was expected.
    if (refusal.isEmpty())
        return;
    for (const Error &error : errors) {
        QCOMPARE(error.path, file);
        // The message ends with a command that can be run as it stands, such as chmod 600 followed
        // by the file's path.
        QVERIFY2(error.reason.endsWith(refusal + QLatin1Char(' ') + file), qPrintable(error.reason));
    }
}

void tst_Signing::costlyKeyRefused_data()
{
    QTest::addColumn<quint64>("opslimit");
    QTest::addColumn<quint64>("memlimit");
    const SecretKey::KdfLimits strongest = SecretKey::KdfLimits::sensitive();
    const SecretKey::KdfLimits least = SecretKey::KdfLimits::minimum();
    // Each of the first two rows exceeds one limit by 1 and keeps the other at its least, so each
    // limit has to be checked on its own.
    QTest::newRow("opslimit one above minisign's strongest") << strongest.opslimit + 1 << least.memlimit;
    QTest::newRow("memlimit one above minisign's strongest") << least.opslimit << strongest.memlimit + 1;
    // The casts come before the shifts because shifting an int by 33 is undefined. Both values are
    // the same number, 8,589,934,592.
    QTest::newRow("2^33 operations and 8 GiB") << (quint64(1) << 33) << (quint64(8) << 30);
}

// Costs set in the file beyond minisign's own strongest would take minutes and
// gigabytes: refused before any of it is spent.
void tst_Signing::costlyKeyRefused()
{
    QFETCH(quint64, opslimit);
    QFETCH(quint64, memlimit);
    const auto key = SecretKey::generate();
    QVERIFY(key.ok());
    const QString file = path(QStringLiteral("sign.key"));
    // Written with cheap costs, then patched: producing a key with the real costs would need the
    // very time and memory the test wants to see refused.
    QVERIFY(key.value().writeFile(file, secret(testPassword), SecretKey::KdfLimits::minimum()).ok());
    QByteArrayList lines = readAll(file).split('\n');
    QByteArray line = QByteArray::fromBase64(lines.at(1));
    // Offset 38 follows three two-byte algorithm marks and a 32-byte salt: 3 * 2 + 32. The
    // opslimit takes 8 bytes, so the memlimit begins at 46. Both are stored in little-endian
    // order.
    qToLittleEndian<quint64>(opslimit, line.data() + 38);
    qToLittleEndian<quint64>(memlimit, line.data() + 46);
    lines[1] = line.toBase64();
    // Truncating an existing file keeps its mode of 0600. A newly created one could be refused for
    // its permissions before its costs are looked at. split and join keep the final line end,
    // because the empty piece behind it is joined back.
    write(file, lines.join('\n'));

    for (const Error &error :
         {SecretKey::isEncrypted(file).error(), SecretKey::readFile(file, secret(testPassword)).error()}) {
        QCOMPARE(error.path, file);
        QVERIFY2(error.reason.contains(QStringLiteral("costlier than minisign's strongest")), qPrintable(error.reason));
    }
}

// Each change to a signed document, its signature or the key gives its own verdict.
void tst_Signing::verdicts_data()
{
    using Change = std::function<void(const QString &document, const QString &signature)>;
    // The column holds code that is run on the freshly signed pair. Plain lambdas are wrapped in
    // Change because a table cell must have exactly the column's type.
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("otherKey");
    QTest::addColumn<Verdict::Kind>("expected");

    // index counts from 0: untrusted comment, signature, trusted comment, global signature. The
    // row names count lines from 1. The inner lambda outlives this call, so it captures by value.
    auto replaceLine = [](int index, const QByteArray &line) {
        return [=](const QString &, const QString &signature) {
            QByteArrayList lines = readAll(signature).split('\n');
            lines[index] = line;
            write(signature, lines.join('\n'));
        };
    };
    // With a count of 0 the file stays but is empty, which must be reported as malformed and not
    // as a missing signature.
    auto keepBytes = [](qsizetype count) {
        return [=](const QString &, const QString &signature) { write(signature, readAll(signature).left(count)); };
    };
    const Change nothing = [](const QString &, const QString &) {};

    QTest::newRow("as signed") << nothing << false << Verdict::Kind::Valid;
    // The global signature covers the trusted comment, so a carriage return left at the end of
    // that line would make the comment look altered.
    QTest::newRow("CR LF line ends") << Change([](const QString &, const QString &signature) {
        write(signature, readAll(signature).replace("\n", "\r\n"));
    }) << false << Verdict::Kind::Valid;
    // Each line now ends in two carriage returns, so dropping just one is not enough.
    QTest::newRow("CR CR LF line ends") << Change([](const QString &, const QString &signature) {
        write(signature, readAll(signature).replace("\n", "\r\r\n"));
    }) << false << Verdict::Kind::Valid;
    QTest::newRow("no signature file") << Change([](const QString &, const QString &signature) {
        QFile::remove(signature);
    }) << false << Verdict::Kind::NoSignature;
    // Neither file is touched. The difference lies in the public key used for checking, whose ID
    // does not match the one in the signature.
    QTest::newRow("another key's signature") << nothing << true << Verdict::Kind::OtherKey;
    QTest::newRow("a byte appended to the document") << Change([](const QString &document, const QString &) {
        write(document, readAll(document) + 'x');
    }) << false << Verdict::Kind::DocumentAltered;
    QTest::newRow("document emptied") << Change([](const QString &document, const QString &) {
        write(document, QByteArray());
    }) << false << Verdict::Kind::DocumentAltered;
    // The signature over the document still holds and the global one does not, which is why this
    // has its own verdict.
    QTest::newRow("trusted comment changed") << Change(replaceLine(2, "trusted comment: timestamp:2\tfile:doc.uni"))
                                             << false << Verdict::Kind::TrustedCommentAltered;
    // Neither signature covers this line, so any text in it leaves the verdict valid.
    QTest::newRow("untrusted comment changed") << Change(replaceLine(0, "untrusted comment: anything"))
                                               << false << Verdict::Kind::Valid;
    QTest::newRow("truncated in line 2") << Change(keepBytes(60)) << false << Verdict::Kind::Malformed;
    QTest::newRow("truncated after line 3") << Change([](const QString &, const QString &signature) {
        const QByteArrayList lines = readAll(signature).split('\n');
        write(signature, lines.mid(0, 3).join('\n') + '\n');
    }) << false << Verdict::Kind::Malformed;
    QTest::newRow("empty signature file") << Change(keepBytes(0)) << false << Verdict::Kind::Malformed;
    QTest::newRow("line 2 not base64") << Change(replaceLine(1, "not base64 at all!")) << false
                                       << Verdict::Kind::Malformed;
    QTest::newRow("line 4 not base64") << Change(replaceLine(3, "****")) << false << Verdict::Kind::Malformed;
    // Well-formed base64, but its 16 characters with two of padding hold 10 bytes: room for the
    // algorithm mark and the key ID, with nothing left for the signature.
    QTest::newRow("line 2 too short") << Change(replaceLine(1, "RURjJA7b5eJR2Q==")) << false
                                      << Verdict::Kind::Malformed;
    QTest::newRow("unknown algorithm") << Change([](const QString &, const QString &signature) {
        QByteArrayList lines = readAll(signature).split('\n');
        QByteArray raw = QByteArray::fromBase64(lines.at(1));
        // Changes the second byte of the algorithm mark to one that is neither d nor D, and leaves
        // the length and the key ID as they were.
        raw[1] = 'X';
        lines[1] = raw.toBase64();
        write(signature, lines.join('\n'));
    }) << false << Verdict::Kind::Malformed;
    // The longest comment that still gets through parsing: it is then turned down by the global
    // signature, which was made for another text. One byte more, in the next row, and the file is
    // malformed instead.
    QTest::newRow("trusted comment of 8,173 bytes, the most minisign takes")
        << Change(replaceLine(2, "trusted comment: " + QByteArray(8173, 'c'))) << false
        << Verdict::Kind::TrustedCommentAltered;
    QTest::newRow("trusted comment of 8,174 bytes")
        << Change(replaceLine(2, "trusted comment: " + QByteArray(8174, 'c'))) << false << Verdict::Kind::Malformed;
    QTest::newRow("no trusted comment prefix") << Change(replaceLine(2, "timestamp:1\tfile:doc.uni\thashed"))
                                               << false << Verdict::Kind::Malformed;
    QTest::newRow("a fifth line") << Change([](const QString &, const QString &signature) {
        write(signature, readAll(signature) + "more\n");
    }) << false << Verdict::Kind::Malformed;
    // Something does exist at the name, so this is malformed and not a missing signature.
    QTest::newRow("signature file is a folder") << Change([](const QString &, const QString &signature) {
        QFile::remove(signature);
        QDir().mkdir(signature);
    }) << false << Verdict::Kind::Malformed;
    QTest::newRow("document missing") << Change([](const QString &document, const QString &) {
        QFile::remove(document);
    }) << false << Verdict::Kind::Unreadable;
}

void tst_Signing::verdicts()
{
    using Change = std::function<void(const QString &document, const QString &signature)>;
    QFETCH(Change, change);
    QFETCH(bool, otherKey);
    QFETCH(Verdict::Kind, expected);

    const auto key = SecretKey::generate();
    signFixture(key.value(), bytes("\xFF\xFE" "L\0o\0g\0"));
    const QString document = path(QStringLiteral("doc.uni"));
    change(document, verifier::signaturePathFor(document));
    // Generated for each row, though it is used only where otherKey is set.
    const auto another = SecretKey::generate();
    const PublicKey &checkedWith = otherKey ? another.value().publicKey() : key.value().publicKey();

    const Verdict verdict = verifier::verifyFile(document, checkedWith);
    QCOMPARE(verdict.kind, expected);
    QVERIFY(!verdict.text().isEmpty());
    if (expected == Verdict::Kind::OtherKey) {
        // One ID comes from the signature file and the other from the key it was checked with.
        // Swapping them would tell the user to look for the wrong key.
        QCOMPARE(verdict.signatureKeyId, key.value().keyId().toHex());
        QCOMPARE(verdict.publicKeyId, another.value().keyId().toHex());
        QVERIFY(verdict.text().contains(verdict.signatureKeyId) && verdict.text().contains(verdict.publicKeyId));
    }
}

void tst_Signing::signatureCannotBeRead_data()
{
    QTest::addColumn<QString>("how"); // what DOC.minisig is
    QTest::addColumn<QString>("reason");
    QTest::newRow("mode 000") << QStringLiteral("mode 000") << QString::fromLocal8Bit(std::strerror(EACCES));
    QTest::newRow("a link to itself") << QStringLiteral("loop") << QString::fromLocal8Bit(std::strerror(ELOOP));
    // A link stands at the name even though its target is missing, so this must not be reported as
    // having no signature.
    QTest::newRow("a link to nothing") << QStringLiteral("dangling") << QStringLiteral("no such file");
}

// A signature file that is there but cannot be read is told apart from a
// damaged one and from none at all, with the system's reason.
void tst_Signing::signatureCannotBeRead()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    const auto key = SecretKey::generate();
    signFixture(key.value(), bytes("\xFF\xFE" "a\0"));
    const QString document = path(QStringLiteral("doc.uni"));
    const QString signature = verifier::signaturePathFor(document);
    if (how == QLatin1String("mode 000")) {
        if (::geteuid() == 0)
            QSKIP("root reads a file of mode 000");
        // An empty set of permissions is mode 000.
        QVERIFY(QFile::setPermissions(signature, {}));
    } else {
        // A link cannot be made over an existing name, so the real signature goes first.
        QVERIFY(QFile::remove(signature));
        // For "loop" the link's target is its own path, so resolving it never reaches a file and
        // the system gives ELOOP.
        QVERIFY(QFile::link(how == QLatin1String("loop") ? signature : path(QStringLiteral("gone")), signature));
    }

    const Verdict verdict = verifier::verifyFile(document, key.value().publicKey());
    QCOMPARE(verdict.kind, Verdict::Kind::SignatureUnreadable);
    QCOMPARE(verdict.text(), QStringLiteral("the signature file cannot be read: %1: %2").arg(signature, reason));
}

// A legacy signature covers the whole file, which must fit in memory to be
// checked: a larger one is refused before a byte of it is read.
void tst_Signing::legacyLargerThanMemory()
{
    const QString document = path(QStringLiteral("huge.uni"));
    QFile huge(document);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Growing an empty file writes no data, so one byte over the limit costs hardly any disk space
    // where sparse files are supported.
    if (!huge.resize(verifier::legacyLimit() + 1))
        QSKIP("this file system holds no sparse file of that size");
    huge.close();
    const LegacySigner signer;
    // Made for other bytes, so it would not match the document. The verdict Unreadable therefore
    // shows that the size was turned down before the signature was compared.
    write(verifier::signaturePathFor(document), signer.signatureFile("other bytes", "timestamp:1"));

    const Verdict verdict = verifier::verifyFile(document, signer.publicKey());
    QCOMPARE(verdict.kind, Verdict::Kind::Unreadable);
    QVERIFY2(verdict.detail.contains(QStringLiteral("to check its legacy signature in memory")),
             qPrintable(verdict.detail));
}

void tst_Signing::everyBitFlipFails_data()
{
    QTest::addColumn<bool>("inDocument");
    QTest::addColumn<int>("line");
    QTest::newRow("document") << true << -1;
    QTest::newRow("signature line") << false << 1;
    QTest::newRow("trusted comment line") << false << 2;
    QTest::newRow("global signature line") << false << 3;
}

void tst_Signing::everyBitFlipFails()
{
    QFETCH(bool, inDocument);
    QFETCH(int, line);
    const auto key = SecretKey::generate();
    signFixture(key.value(), bytes("\xFF\xFE" "s\0m\0a\0l\0l\0 \0l\0o\0g\0"));
    const QString document = path(QStringLiteral("doc.uni"));
    const QString signature = verifier::signaturePathFor(document);
    const QString target = inDocument ? document : signature;
    const QByteArray original = readAll(target);

    // The bytes of the chosen line (or the whole document) and no others.
    qsizetype from = 0;
    qsizetype to = original.size();
    if (!inDocument) {
        for (int i = 0; i < line; ++i)
            from = original.indexOf('\n', from) + 1;
        to = original.indexOf('\n', from);
    }
    // A flip in the last base64 character before the padding can touch just its spare bits: 74
    // bytes leave two of them and 64 bytes four. A lenient decoder would give back the same bytes,
    // so these rows pass only if such text is refused.
    for (qsizetype at = from; at < to; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // Starts from the original each time, so exactly one bit differs.
            QByteArray changed = original;
            changed[at] = char(changed.at(at) ^ (1 << bit));
            write(target, changed);
            const Verdict verdict = verifier::verifyFile(document, key.value().publicKey());
            // A changed document has one right verdict. A changed signature file may fail in
            // several ways, depending on which part the bit falls in, so there it is enough that
            // it is not valid.
            if (verdict.isValid() || (inDocument && verdict.kind != Verdict::Kind::DocumentAltered))
                QFAIL(qPrintable(QStringLiteral("byte %1 bit %2: %3").arg(at).arg(bit).arg(verdict.text())));
        }
    }
    // With the original back in place the pair must verify, which shows that the failures came
    // from the flips and not from the fixture.
    write(target, original);
    QVERIFY(verifier::verifyFile(document, key.value().publicKey()).isValid());
}

// The block loop against one call over the whole file, across block ends.
void tst_Signing::digestInBlocks()
{
    // 3,145,745 bytes, an odd number, so a block loop with blocks of even size has to deal with a
    // short last block. Random content makes a skipped, repeated or swapped block change the
    // digest.
    QByteArray bytes(3 * (1 << 20) + 17, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    write(path(QStringLiteral("big")), bytes);
    DocumentDigest::Digest whole{};
    // The size of Digest sets the length of the hash, and the null key of length 0 makes it an
    // unkeyed one.
    crypto_generichash(whole.data(), whole.size(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    const auto digest = DocumentDigest::ofFile(path(QStringLiteral("big")));
    QVERIFY(digest.ok());
    QVERIFY(digest.value() == whole);
}

// A FIFO in place of the document or its signature is refused unopened:
// opening one would wait for a writer forever. Nor is a FIFO replaced by a
// signature or key file written to its name.
void tst_Signing::specialFilesRefused()
{
    const auto key = SecretKey::generate();
    signFixture(key.value(), bytes("\xFF\xFE" "a\0"));
    const QString document = path(QStringLiteral("doc.uni"));
    const QString fifo = path(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The same FIFO gives two different verdicts: malformed where it stands for the signature,
    // unreadable in the next check where it stands for the document.
    QCOMPARE(verifier::verifyFile(document, fifo, key.value().publicKey()).kind, Verdict::Kind::Malformed);
    QCOMPARE(verifier::verifyFile(fifo, verifier::signaturePathFor(document), key.value().publicKey()).kind,
             Verdict::Kind::Unreadable);
    QVERIFY(!key.value().signFile(fifo, "t").ok());

    const auto signature = key.value().signFile(document, "t");
    QVERIFY(signature.ok());
    QVERIFY(!signature.value().write(fifo).ok());
    QVERIFY(!key.value().publicKey().writeFile(fifo).ok());
    // Still there and still not a regular file, so neither of the refused writes replaced it.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void tst_Signing::interoperation_data()
{
    QTest::addColumn<QString>("direction");
    QTest::newRow("key made here signs with minisign -S, verified here") << QStringLiteral("our key, minisign signs");
    QTest::newRow("signed here verifies with minisign -V") << QStringLiteral("we sign, minisign verifies");
    QTest::newRow("minisign -G -W key signs here") << QStringLiteral("minisign key, we sign");
    QTest::newRow("minisign -S -l legacy verified here") << QStringLiteral("minisign legacy");
}

// The installed minisign program on both sides of every exchange.
void tst_Signing::interoperation()
{
    QFETCH(QString, direction);
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/test installs it)");
    QByteArray errors; // of the last run, for the failure message
    // Feeds the input, then closes the channel so that minisign sees the end of its input instead
    // of waiting for more. Success means it finished within 60 seconds, exited normally and
    // returned 0. The command line and its error output are kept in errors.
    auto run = [&](const QStringList &arguments, const QByteArray &input = QByteArray()) {
        QProcess process;
        process.start(minisign, arguments);
        process.write(input);
        process.closeWriteChannel();
        const bool finished = process.waitForFinished(60000);
        errors = arguments.join(QLatin1Char(' ')).toUtf8() + ": " + process.readAllStandardError();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    const QString document = path(QStringLiteral("doc.uni"));
    const QString signature = verifier::signaturePathFor(document);
    const QString publicFile = path(QStringLiteral("key.pub"));
    const QString secretFile = path(QStringLiteral("key.sec"));
    write(document, bytes("\xFF\xFE" "o\0k\0"));
    // Names no signature file, so minisign looks for one beside the document under its own naming
    // rule, which has to agree with ours.
    const QStringList verify{QStringLiteral("-V"), QStringLiteral("-p"), publicFile, QStringLiteral("-m"), document};

    if (direction.startsWith(QLatin1String("our key"))) {
        const auto key = SecretKey::generate();
        QVERIFY(key.value().writeFile(secretFile, secret(testPassword), SecretKey::KdfLimits::minimum()).ok());
        // The password goes in through standard input, ended by a line feed. No trusted comment is
        // passed, so the file name checked below comes from the one minisign writes itself.
        QVERIFY2(run({QStringLiteral("-S"), QStringLiteral("-s"), secretFile, QStringLiteral("-m"), document},
                    testPassword + '\n'), errors.constData());
        const Verdict verdict = verifier::verifyFile(document, key.value().publicKey());
        QCOMPARE(verdict.kind, Verdict::Kind::Valid);
        QCOMPARE(verdict.signedFileName(), QStringLiteral("doc.uni"));
    } else if (direction.startsWith(QLatin1String("we sign"))) {
        const auto key = SecretKey::generate();
        QVERIFY(key.value().publicKey().writeFile(publicFile).ok());
        signFixture(key.value(), bytes("\xFF\xFE" "o\0k\0"));
        QVERIFY2(run(verify), errors.constData());
        // One letter changes case. That minisign now refuses the document shows that its earlier
        // success depended on the content.
        write(document, bytes("\xFF\xFE" "o\0K\0"));
        QVERIFY(!run(verify));
    } else {
        // This branch serves the two remaining directions, told apart by the ending of the text.
        // Both start from a key pair that minisign makes.
        const bool legacy = direction.endsWith(QLatin1String("legacy"));
        QVERIFY2(run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), publicFile,
                     QStringLiteral("-s"), secretFile}), errors.constData());
        const auto publicKey = PublicKey::fromFile(publicFile);
        QVERIFY(publicKey.ok());
        // minisign was told to store the key without a password, which is why readFile below gets
        // an empty SecureBytes.
        QVERIFY(!SecretKey::isEncrypted(secretFile).value());
        if (legacy) {
            QVERIFY2(run({QStringLiteral("-S"), QStringLiteral("-l"), QStringLiteral("-s"), secretFile,
                         QStringLiteral("-m"), document}), errors.constData());
        } else {
            const auto key = SecretKey::readFile(secretFile, SecureBytes());
            QVERIFY2(key.ok(), qPrintable(key.error().message()));
            // Derived from the secret key file on one side and read from minisign's public key
            // file on the other.
            QVERIFY(key.value().publicKey() == publicKey.value());
            signFixture(key.value(), bytes("\xFF\xFE" "o\0k\0"));
            QVERIFY2(run(verify), errors.constData());
        }
        QCOMPARE(verifier::verifyFile(document, publicKey.value()).kind, Verdict::Kind::Valid);
    }
}

QTEST_GUILESS_MAIN(tst_Signing)
#include "tst_signing.moc"
