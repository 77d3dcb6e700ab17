// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminharness.h"
#include "filechanger.h"
#include "legacysigner.h"
#include "secretkey.h"
#include "testhelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// quorvale-admin keygen, sign, verify and encrypt --sign as a script runs
// them, and against the minisign program where it is installed.
class tst_AdminSigning : public QObject, protected AdminHarness {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void keygenSignVerify();
    void keygenKeepsFilesUnlessForced();
    void verifyVerdicts_data();
    void verifyVerdicts();
    void verifyWithConfiguredKey();
    void verifyRenamed_data();
    void verifyRenamed();
    void keygenDefaultsSignAndVerify();
    void verifyWhileDocumentChanges_data();
    void verifyWhileDocumentChanges();
    void encryptSign();
    void interoperation_data();
    void interoperation();

    void fullDisk_data();
    void fullDisk();
    void keygenRefusesOneFileForBoth_data();
    void keygenRefusesOneFileForBoth();
    void keyFilesOthersMayChange_data();
    void keyFilesOthersMayChange();
    void costlyKeyRefused();
    void trustedCommentLimit_data();
    void trustedCommentLimit();
    void verifyRefusesLongTrustedComment();
    void encryptSignRefusesUnsignableName();

private:
    // A key pair sign.key / sign.pub with keyPassword, made the fast way.
    void keygen(const QString &name = QStringLiteral("sign")) const;
    // The same at any two places.
    void keygenAt(const QString &secretFile, const QString &publicFile) const;
    // sign DOC with the key sign.key.
    Run sign(const QString &document, const QStringList &extra = {}) const;
    // The public key line keygen printed.
    QByteArray publicKeyLine(const QString &name = QStringLiteral("sign")) const;
    // A configuration with the admin password and these [signing] lines.
    void configure(const QByteArray &signing) const;
};

using testhelpers::readAll;

// The space and the two-byte character show that a password is taken byte for byte. It differs
// from the admin password, so that encrypt --sign, which reads both, fails if it mixes them up.
static const QByteArray keyPassword = "k3y p\xC3\xA4ssword";
static const QByteArray adminPassword = "Adm1n pass";

void tst_AdminSigning::init()
{
    QVERIFY(prepare());
    // The length is given because the text holds zero bytes, at which the literal would otherwise
    // end: FF FE and then "Log" in UTF-16, 8 bytes. Being written before every row, it undoes what
    // an earlier row changed.
    write(QStringLiteral("doc.uni"), QByteArray("\xFF\xFEL\0o\0g\0", 8));
}

void tst_AdminSigning::keygen(const QString &name) const
{
    const Run made = admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), path(name + QStringLiteral(".key")),
                            QStringLiteral("--password-stdin"), QStringLiteral("--kdf-strength"),
                            QStringLiteral("minimum")},
                           keyPassword + '\n');
    // A failing QVERIFY would return only from this helper and let the test run on without a key.
    // qFatal ends the program with the tool's message.
    if (made.exitCode != 0)
        qFatal("keygen failed: %s", made.err.constData());
}

// Needed where the halves lie in different folders, as in fullDisk(), since keygen() keeps both in
// the test folder.
void tst_AdminSigning::keygenAt(const QString &secretFile, const QString &publicFile) const
{
    const Run made = admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), secretFile,
                            QStringLiteral("--public-key"), publicFile, QStringLiteral("--password-stdin"),
                            QStringLiteral("--kdf-strength"), QStringLiteral("minimum")},
                           keyPassword + '\n');
    if (made.exitCode != 0)
        qFatal("keygen failed: %s", made.err.constData());
}

tst_AdminSigning::Run tst_AdminSigning::sign(const QString &document, const QStringList &extra) const
{
    // The result goes back unchecked, because some callers expect signing to fail. The extra
    // arguments come last, after the document and the key.
    return admin(QStringList{QStringLiteral("sign"), document, QStringLiteral("--secret-key"),
                             path(QStringLiteral("sign.key")), QStringLiteral("--password-stdin")}
                     + extra,
                 keyPassword + '\n');
}

QByteArray tst_AdminSigning::publicKeyLine(const QString &name) const
{
    // The file's first line is a comment and its second the key. value(1) gives an empty array
    // when there is no second line, where at(1) would stop the program.
    return readAll(path(name + QStringLiteral(".pub"))).split('\n').value(1);
}

// Starts from a new configuration each time: init runs with --force, so a second call replaces the
// file together with the [signing] lines of the first. The lines passed in must bring their own
// line ends.
void tst_AdminSigning::configure(const QByteArray &signing) const
{
    write(QStringLiteral("key.txt"), "kq\n");
    const Run made = admin({QStringLiteral("init"), QStringLiteral("--key-file"), path(QStringLiteral("key.txt")),
                            QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                            QStringLiteral("minimum"), QStringLiteral("--force")},
                           adminPassword + '\n');
    if (made.exitCode != 0)
        qFatal("init failed: %s", made.err.constData());
    QFile file(path(QStringLiteral("home/.config/Quorvale/quorvale.conf")));
    // The heading is 10 bytes with its newline, so a full write is the size of the lines plus 10.
    // For an empty argument that is exactly 10, a section with nothing in it.
    if (!file.open(QIODevice::Append) || file.write("[signing]\n" + signing) != signing.size() + 10)
        qFatal("cannot add to the configuration");
}

void tst_AdminSigning::keygenSignVerify()
{
    // Runs the command itself and not through keygen(), because the test needs what the tool
    // printed.
    const Run made = admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), path(QStringLiteral("sign.key")),
                            QStringLiteral("--password-stdin"), QStringLiteral("--kdf-strength"),
                            QStringLiteral("minimum")},
                           keyPassword + '\n');
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // Qt also reports what the current user may do, in the three User flags, and this changes with
    // who runs the test. Without them the mode must be exactly 0600: nothing for the group or
    // others.
    QCOMPARE(QFile::permissions(path(QStringLiteral("sign.key")))
                 & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The line is printed in the form the configuration takes, so it can be copied there as it is;
    // verifyWithConfiguredKey() builds the same line.
    QVERIFY2(made.out.contains("publicKey=" + publicKeyLine() + '\n'), made.out.constData());

    write(QStringLiteral("two.uni"), QByteArray("\xFF\xFE", 2));
    // One password line serves for both documents: the key is unlocked once for the whole run.
    const Run signedTwo = admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), path(QStringLiteral("two.uni")),
                                 QStringLiteral("--secret-key"), path(QStringLiteral("sign.key")),
                                 QStringLiteral("--password-stdin")},
                                keyPassword + '\n');
    QVERIFY2(signedTwo.exitCode == 0, signedTwo.err.constData());
    // The password must turn up in no output and, as checked next, not in the key file either.
    for (const Run &r : {made, signedTwo})
        QVERIFY(!r.out.contains(keyPassword) && !r.err.contains(keyPassword));
    QVERIFY(!readAll(path(QStringLiteral("sign.key"))).contains(keyPassword));

    // --public-key takes the key itself or the name of a file that holds it, and both must lead to
    // the same verdict.
    for (const QString &key : {QString::fromLatin1(publicKeyLine()), path(QStringLiteral("sign.pub"))}) {
        const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("two.uni")),
                                   QStringLiteral("--public-key"), key});
        QVERIFY2(checked.exitCode == 0, checked.err.constData());
        // The default trusted comment holds the time and the file's name without its folder: the
        // document was signed by its full path and shows as two.uni.
        QVERIFY2(checked.out.contains(": Signed on ") && checked.out.endsWith(" UTC as two.uni\n"),
                 checked.out.constData());
    }

    // doc.uni already has a signature from the run above. Signing again replaces it without
    // --force, unlike keygen with its key files.
    const Run commented = admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), QStringLiteral("--secret-key"),
                                 path(QStringLiteral("sign.key")), QStringLiteral("--password-stdin"),
                                 QStringLiteral("--trusted-comment"), QStringLiteral("week 51 backup")},
                                keyPassword + '\n');
    QVERIFY2(commented.exitCode == 0, commented.err.constData());
    const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("doc.uni")), QStringLiteral("--public-key"),
                               path(QStringLiteral("sign.pub"))});
    // A comment that isn't in the default form is shown as it stands, with no date or name taken
    // from it.
    QVERIFY2(checked.out.endsWith(": Signed — week 51 backup\n"), checked.out.constData());

    const Run wrong = admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), QStringLiteral("--secret-key"),
                             path(QStringLiteral("sign.key")), QStringLiteral("--password-stdin")},
                            "not it\n");
    // The key and the document are the ones that just worked, so the password alone makes this run
    // fail.
    QCOMPARE(wrong.exitCode, 1);
    QVERIFY2(wrong.err.contains("wrong password"), wrong.err.constData());
}

void tst_AdminSigning::keygenKeepsFilesUnlessForced()
{
    keygen();
    const QByteArray before = readAll(path(QStringLiteral("sign.key")));
    const QStringList again{QStringLiteral("keygen"), QStringLiteral("--secret-key"), path(QStringLiteral("sign.key")),
                            QStringLiteral("--password-stdin"), QStringLiteral("--kdf-strength"),
                            QStringLiteral("minimum")};
    // The files are there and --force is missing, so the command must stop before it writes: a
    // replaced secret key can't be got back.
    const Run refused = admin(again, keyPassword + '\n');
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("add --force"), refused.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("sign.key"))), before);

    const Run forced = admin(again + QStringList{QStringLiteral("--force")}, keyPassword + '\n');
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    // The password is the same in both runs, so a changed file means that the key was really made
    // anew.
    QVERIFY(readAll(path(QStringLiteral("sign.key"))) != before);
}

void tst_AdminSigning::verifyVerdicts_data()
{
    // The word tells verifyVerdicts() what to do after signing, and an empty one leaves all as it
    // was. Matching is by exact text: a word that no branch knows would test the valid case.
    QTest::addColumn<QByteArray>("change"); // what the row does to the signed document
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("valid") << QByteArray() << 0 << QByteArray(" UTC as doc.uni\n");
    QTest::newRow("no signature") << QByteArray("remove") << 1 << QByteArray("no signature:");
    QTest::newRow("another key") << QByteArray("other key") << 1 << QByteArray("signed by another key: the signature's key id is ");
    QTest::newRow("document altered") << QByteArray("document") << 1 << QByteArray("the document was altered");
    QTest::newRow("trusted comment altered") << QByteArray("comment") << 1
                                             << QByteArray("the trusted comment was altered");
    QTest::newRow("malformed") << QByteArray("truncate") << 1 << QByteArray("the signature file is malformed");
    // A loop root cannot read either, where it could read a file of mode 000.
    QTest::newRow("signature file cannot be read") << QByteArray("loop") << 1
                                                   << QByteArray("the signature file cannot be read: ");
}

void tst_AdminSigning::verifyVerdicts()
{
    QFETCH(QByteArray, change);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, line);
    keygen();
    const QString document = path(QStringLiteral("doc.uni"));
    const QString signature = document + QStringLiteral(".minisig");
    // The rows all start from a good signature made with sign.key, so the one change that follows
    // accounts for the verdict.
    QCOMPARE(admin({QStringLiteral("sign"), document, QStringLiteral("--secret-key"), path(QStringLiteral("sign.key")),
                    QStringLiteral("--password-stdin")},
                   keyPassword + '\n')
                 .exitCode,
             0);
    QString checkWith = path(QStringLiteral("sign.pub"));
    if (change == "remove")
        QFile::remove(signature);
    // The signature stays as it is and the check uses another pair's public key. The signature
    // names its key by id, so this can be told from an altered document.
    if (change == "other key") {
        keygen(QStringLiteral("other"));
        checkWith = path(QStringLiteral("other.pub"));
    }
    // Only the last letter changes, from g to G. The size stays at 8 bytes, so nothing but the
    // signature can show the difference.
    if (change == "document")
        write(QStringLiteral("doc.uni"), QByteArray("\xFF\xFEL\0o\0G\0", 8));
    if (change == "comment") {
        // A signature file has four lines: an untrusted comment, the signature of the document,
        // the trusted comment, and a signature that covers this comment too. Changing the third
        // leaves the document's own signature good, so the verdict has to come from the fourth.
        QByteArrayList lines = readAll(signature).split('\n');
        lines[2] = "trusted comment: timestamp:0\tfile:doc.uni\thashed";
        write(QStringLiteral("doc.uni.minisig"), lines.join('\n'));
    }
    // Forty bytes can't hold a whole signature, whose base64 line alone is 100 characters long, so
    // reading must fail before anything is checked.
    if (change == "truncate")
        write(QStringLiteral("doc.uni.minisig"), readAll(signature).left(40));
    // The old file has to go first, since link() doesn't replace one. The link then points at
    // itself, and opening it fails for any user.
    if (change == "loop")
        QVERIFY(QFile::remove(signature) && QFile::link(signature, signature));

    const Run checked = admin({QStringLiteral("verify"), document, QStringLiteral("--public-key"), checkWith});
    QCOMPARE(checked.exitCode, exitCode);
    // A good verdict goes to standard output and a bad one to standard error, so a script can keep
    // them apart; both are a single line.
    const QByteArray shown = exitCode == 0 ? checked.out : checked.err;
    QCOMPARE(shown.count('\n'), 1);
    QVERIFY2(shown.contains(line), shown.constData());
    if (change == "other key") {
        // The first line of a public key file ends with the key id. The message must name both
        // ids, the signature's and that of the key it was checked with, so that the user can see
        // which key is the wrong one.
        const QByteArray ours = readAll(path(QStringLiteral("sign.pub"))).split('\n').at(0).split(' ').last();
        const QByteArray theirs = readAll(path(QStringLiteral("other.pub"))).split('\n').at(0).split(' ').last();
        QVERIFY2(shown.contains(ours) && shown.contains(theirs), shown.constData());
    }
}

void tst_AdminSigning::verifyWithConfiguredKey()
{
    keygen();
    // The key pair lies in the test folder, not beside the configuration where the tool looks by
    // default, so with an empty section verify finds no key at all.
    configure(QByteArray());
    const Run none = admin({QStringLiteral("verify"), path(QStringLiteral("doc.uni"))});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("no public key"), none.err.constData());

    // This replaces the configuration made above, so there is one [signing] section and not two.
    configure("publicKey=" + publicKeyLine() + '\n');
    QCOMPARE(admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), QStringLiteral("--secret-key"),
                    path(QStringLiteral("sign.key")), QStringLiteral("--password-stdin")},
                   keyPassword + '\n')
                 .exitCode,
             0);
    // No --public-key here: the key can come only from the configuration.
    const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("doc.uni"))});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    const Run check = admin({QStringLiteral("check")});
    // check reports on either setting by name. Only the public key was configured, so the other
    // must be shown as not set and not be left out.
    QVERIFY2(check.out.contains("signing/publicKey: key id "), check.out.constData());
    QVERIFY2(check.out.contains("signing/secretKeyFile: not set"), check.out.constData());
}

void tst_AdminSigning::verifyRenamed_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("words"); // the window's note on log.uni

    // The comment has the default form, fields parted by tabs, with a fixed time: timestamp:1 is
    // one second after the start of 1970. This makes the whole line predictable.
    QTest::newRow("signed as the name opened") << QStringLiteral("timestamp:1\tfile:log.uni\thashed") << 0
                                               << QByteArray("Signed on 1 Jan 1970 00:00:01 UTC as log.uni");
    // The signature itself is good, so the exit code is 3 and not the 1 of a failed check; a
    // script can tell the two apart.
    QTest::newRow("signed as another name")
        << QStringLiteral("timestamp:1\tfile:old.uni\thashed") << 3
        << QByteArray("Signed on 1 Jan 1970 00:00:01 UTC as old.uni, but opened as log.uni: the document was renamed "
                      "after it was signed");
}

void tst_AdminSigning::verifyRenamed()
{
    QFETCH(QString, comment);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, words);
    keygen();
    // No file is renamed. The trusted comment given to sign claims a name, and a claim of old.uni
    // looks to verify just like a document that was renamed after signing.
    write(QStringLiteral("log.uni"), QByteArray("\xFF\xFE", 2));
    QCOMPARE(sign(path(QStringLiteral("log.uni")), {QStringLiteral("--trusted-comment"), comment}).exitCode, 0);
    const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("log.uni")), QStringLiteral("--public-key"),
                               path(QStringLiteral("sign.pub"))});
    QCOMPARE(checked.exitCode, exitCode);
    const QByteArray line = QFile::encodeName(path(QStringLiteral("log.uni"))) + ": " + words + '\n';
    // The whole line is compared. A clean verdict stands alone on standard output, while the note
    // on a rename goes to standard error behind the program's name.
    if (exitCode == 0)
        QCOMPARE(checked.out, line);
    else
        QCOMPARE(checked.err, "quorvale-admin: " + line);
}

// keygen without options writes the key pair beside the user's
// configuration, and sign and verify find it there when nothing names a key.
void tst_AdminSigning::keygenDefaultsSignAndVerify()
{
    // An empty section means that no key file is configured, so the commands below depend on the
    // default places alone.
    configure(QByteArray());
    const Run made = admin(
        {QStringLiteral("keygen"), QStringLiteral("--password-stdin"), QStringLiteral("--kdf-strength"), QStringLiteral("minimum")},
        keyPassword + '\n');
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const QString publicFile = path(QStringLiteral("home/.config/Quorvale/signing.pub"));
    QVERIFY(QFileInfo::exists(publicFile));

    write(QStringLiteral("plain.txt"), "line\n");
    // Two passwords come in on standard input, one a line, and the order counts: the admin
    // password for encrypting first, then the key's password for signing.
    const Run published = admin({QStringLiteral("encrypt"), path(QStringLiteral("plain.txt")), path(QStringLiteral("out.uni")),
                                 QStringLiteral("--password-stdin"), QStringLiteral("--sign")},
                                adminPassword + '\n' + keyPassword + '\n');
    QVERIFY2(published.exitCode == 0, published.err.constData());
    // Plain signing doesn't encrypt, so only the key's password is read.
    const Run signedDoc =
        admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), QStringLiteral("--password-stdin")}, keyPassword + '\n');
    QVERIFY2(signedDoc.exitCode == 0, signedDoc.err.constData());
    const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("out.uni"))});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    // As neither an option nor the configuration named a key, verify says first which file it
    // used; the verdict follows on its own line.
    QVERIFY2(checked.out.startsWith("using the public key " + QFile::encodeName(publicFile) + '\n'),
             checked.out.constData());
    QVERIFY2(checked.out.endsWith(" UTC as out.uni\n"), checked.out.constData());
}

void tst_AdminSigning::verifyWhileDocumentChanges_data()
{
    // The rows come from a shared helper and must supply the two columns fetched below, legacy and
    // change.
    addDocumentChangeRows();
}

// Another program changing the document while verify reads it gets a verdict,
// never a crash or a verify that waits for ever.
void tst_AdminSigning::verifyWhileDocumentChanges()
{
    QFETCH(bool, legacy);
    QFETCH(FileChanger::Change, change);
    const QString document = path(QStringLiteral("big.uni"));
    // 16 << 20 is 16,777,216 bytes, enough to keep verify reading for a while so that changes fall
    // into the middle of it. The array is left unset because random bytes fill it at once.
    QByteArray contents(16 << 20, Qt::Uninitialized);
    randombytes_buf(contents.data(), std::size_t(contents.size()));
    write(QStringLiteral("big.uni"), contents);
    const LegacySigner legacySigner;
    const auto hashedSigner = SecretKey::generate();
    QVERIFY(hashedSigner.ok());
    // A legacy signature covers the document itself, a hashed one its digest. The two may be read
    // in different ways, so the rows cover both, each with the key that fits its signer.
    const PublicKey key = legacy ? legacySigner.publicKey() : hashedSigner.value().publicKey();
    if (legacy)
        write(QStringLiteral("big.uni.minisig"), legacySigner.signatureFile(contents, "timestamp:1\tfile:big.uni"));
    else
        QVERIFY(hashedSigner.value().signFile(document, "t").value().write(document + QStringLiteral(".minisig")));

    const QStringList verify{QStringLiteral("verify"), document, QStringLiteral("--public-key"),
                             QString::fromLatin1(key.line())};
    // The first two are the good verdicts, for the legacy signer's comment and for the hashed
    // signer's "t". Which one of the four a run gets depends on when the change falls, so any of
    // them will do, but there must be one.
    const QList<QByteArray> verdicts{"Signed on 1 Jan 1970 00:00:01 UTC as big.uni", "Signed — t",
                                     "the document was altered", "is not a regular file"};
    // Started only after the signature is written: signing has to see the contents at rest, or no
    // run could find the document good.
    FileChanger changer(document, contents, change);
    QElapsedTimer elapsed;
    elapsed.start();
    // Stops after 40 runs or once 8 seconds have passed, whichever comes first, so a slow machine
    // does fewer runs and the test still ends.
    for (int run = 0; run < 40 && elapsed.elapsed() < 8000; ++run) {
        QProcess process;
        process.start(QStringLiteral(QUORVALE_ADMIN_PATH), verify);
        const bool finished = process.waitForFinished(5000);
        // The child is ended and waited for before the check below, since a failing QVERIFY2
        // returns at once and the hung process would still be running then.
        if (!finished) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(finished, qPrintable(QStringLiteral("run %1 hung").arg(run)));
        // A crash must not pass for a bad verdict. On Unix, Qt gives the signal's number as the
        // exit code of a crashed process, which is why the message shows it.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("run %1 crashed, signal %2").arg(run).arg(process.exitCode())));
        // Good verdicts and bad ones come on different channels, so both are searched together.
        const QByteArray said = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(std::any_of(verdicts.cbegin(), verdicts.cend(), [&](const QByteArray &verdict) {
                     return said.contains(verdict);
                 }),
                 said.constData());
    }
}

void tst_AdminSigning::encryptSign()
{
    keygen();
    // encrypt takes no --secret-key here, so the configuration has to name the key it signs with.
    configure("secretKeyFile=" + QFile::encodeName(path(QStringLiteral("sign.key"))) + '\n');
    write(QStringLiteral("plain.txt"), "line\n");
    const QStringList encrypt{QStringLiteral("encrypt"), path(QStringLiteral("plain.txt")), path(QStringLiteral("out.uni")),
                              QStringLiteral("--password-stdin"), QStringLiteral("--sign")};

    // The admin password is right and only the key's is wrong. OUT must not exist afterwards: the
    // key has to be unlocked before the document is written, or an unsigned one would be left
    // behind.
    const Run wrongKeyPassword = admin(encrypt, adminPassword + "\nnot it\n");
    QCOMPARE(wrongKeyPassword.exitCode, 1);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.uni"))));

    const Run published = admin(encrypt, adminPassword + '\n' + keyPassword + '\n');
    QVERIFY2(published.exitCode == 0, published.err.constData());
    const Run checked = admin({QStringLiteral("verify"), path(QStringLiteral("out.uni")), QStringLiteral("--public-key"),
                               path(QStringLiteral("sign.pub"))});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    QVERIFY2(checked.out.endsWith(" UTC as out.uni\n"), checked.out.constData());

    // Encrypted again without --sign: the old signature is stale, and said so.
    write(QStringLiteral("plain.txt"), "other line\n");
    // mid(0, 4) keeps the command, the two names and --password-stdin, and drops --sign, the
    // fifth. A change to the order of that list changes what runs here.
    const Run unsignedAgain = admin(encrypt.mid(0, 4), adminPassword + '\n');
    QVERIFY2(unsignedAgain.exitCode == 0, unsignedAgain.err.constData());
    // The old signature file stays and the command succeeds; the note is on standard output, since
    // this is a hint and not an error.
    QVERIFY2(unsignedAgain.out.contains("out.uni.minisig no longer matches"), unsignedAgain.out.constData());
}

void tst_AdminSigning::interoperation_data()
{
    QTest::addColumn<QString>("direction");
    // This row signs here and verifies with minisign; the other three sign with minisign and
    // verify here.
    QTest::newRow("minisign -G key signs with quorvale-admin sign") << QStringLiteral("minisign key");
    QTest::newRow("keygen key signs with minisign -S -s") << QStringLiteral("keygen key");
    QTest::newRow("minisign -S verifies with quorvale-admin verify") << QStringLiteral("minisign signs");
    QTest::newRow("minisign -S -l (legacy) verifies") << QStringLiteral("minisign legacy");
}

// Keys with passwords at minisign's full strength (scrypt with 1 GiB): seconds a row.
void tst_AdminSigning::interoperation()
{
    QFETCH(QString, direction);
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    // A missing program skips the row and doesn't fail it, so the suite also runs where minisign
    // isn't installed.
    if (minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/test installs it)");
    const QString document = path(QStringLiteral("doc.uni"));
    const QString secretFile = path(QStringLiteral("sign.key"));
    const QString publicFile = path(QStringLiteral("sign.pub"));
    const QByteArray keyPasswordLine = keyPassword + '\n';

    if (direction == QLatin1String("keygen key")) {
        // No --kdf-strength, unlike in the other tests: minisign has to open a key made at the
        // default strength.
        const Run made = admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), secretFile,
                                QStringLiteral("--password-stdin")},
                               keyPasswordLine);
        QVERIFY2(made.exitCode == 0, made.err.constData());
    } else {
        // Only a key that signs here needs a password; -W saves the others' seconds.
        const bool encrypted = direction == QLatin1String("minisign key");
        QStringList generate{QStringLiteral("-G"), QStringLiteral("-p"), publicFile, QStringLiteral("-s"), secretFile};
        if (!encrypted)
            generate << QStringLiteral("-W");
        // minisign asks for a new password twice, so the line is sent two times. A key made with
        // -W has no password and needs no input.
        const Run made = run(minisign, generate, encrypted ? keyPasswordLine + keyPasswordLine : QByteArray());
        QVERIFY2(made.exitCode == 0, made.err.constData());
    }

    // The only direction in which this tool signs; minisign then judges the result with the public
    // key that it made itself.
    if (direction == QLatin1String("minisign key")) {
        const Run signedHere = admin({QStringLiteral("sign"), document, QStringLiteral("--secret-key"), secretFile,
                                      QStringLiteral("--password-stdin")},
                                     keyPasswordLine);
        QVERIFY2(signedHere.exitCode == 0, signedHere.err.constData());
        const Run checked = run(minisign, {QStringLiteral("-V"), QStringLiteral("-p"), publicFile,
                                           QStringLiteral("-m"), document});
        QVERIFY2(checked.exitCode == 0, checked.err.constData());
        return;
    }
    QStringList sign{QStringLiteral("-S"), QStringLiteral("-s"), secretFile, QStringLiteral("-m"), document};
    // -l makes minisign sign the document itself and not its hash, the older form that verify must
    // still accept.
    if (direction == QLatin1String("minisign legacy"))
        sign << QStringLiteral("-l");
    // The password line goes in for all three directions, though only the key made by keygen has a
    // password.
    const Run signedThere = run(minisign, sign, keyPasswordLine);
    QVERIFY2(signedThere.exitCode == 0, signedThere.err.constData());
    const Run checked = admin({QStringLiteral("verify"), document, QStringLiteral("--public-key"), publicFile});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    // Without -t, minisign writes its own default trusted comment, which names the file, and
    // verify must be able to read the name out of it.
    QVERIFY2(checked.out.endsWith(" as doc.uni\n"), checked.out.constData());
}

namespace {

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included because a temporary file may begin with a dot, and system ones
    // because that is where Qt counts broken links. The list comes sorted by name, so two of them
    // can be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

void tst_AdminSigning::fullDisk_data()
{
    QTest::addColumn<QString>("command");    // sign or keygen
    QTest::addColumn<bool>("replaces");      // the files it writes are there already
    QTest::addColumn<QString>("onFullDisk"); // the key files there: both, or only the secret or public one
    QTest::newRow("sign, a new signature") << QStringLiteral("sign") << false << QStringLiteral("both");
    QTest::newRow("sign over an old signature") << QStringLiteral("sign") << true << QStringLiteral("both");
    QTest::newRow("keygen, a new key pair") << QStringLiteral("keygen") << false << QStringLiteral("both");
    QTest::newRow("keygen --force over a key pair") << QStringLiteral("keygen") << true << QStringLiteral("both");
    // In this row and the next, one half of the pair could be written and the other not. A new
    // secret key beside an old public one would be useless, so the half that has room must stay
    // unchanged too.
    QTest::newRow("keygen --force, only the public key's disk full")
        << QStringLiteral("keygen") << true << QStringLiteral("public");
    QTest::newRow("keygen --force, only the secret key's disk full")
        << QStringLiteral("keygen") << true << QStringLiteral("secret");
}

// A failed write says why, and leaves every file as it was, with no stray
// temporary file beside it.
void tst_AdminSigning::fullDisk()
{
    QFETCH(QString, command);
    QFETCH(bool, replaces);
    QFETCH(QString, onFullDisk);
    const QString full = path(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full));
    // Mounting needs root, so an ordinary run skips all the rows here.
    if (!testhelpers::mountSmallFilesystem(full))
        QSKIP("a small filesystem can be mounted only by root, where mounting is allowed");
    // A failing check returns from the middle of the function; the guard unmounts on that way out
    // as well. It holds its own copy of the path.
    const auto unmount = qScopeGuard([full] { testhelpers::unmount(full); });
    // Only the row "public" moves the secret key off the full disk, and only "secret" moves the
    // public one. With "both", the two lie on it.
    const QString secretFile =
        (onFullDisk == QLatin1String("public") ? m_dir->path() : full) + QStringLiteral("/sign.key");
    const QString publicFile =
        (onFullDisk == QLatin1String("secret") ? m_dir->path() : full) + QStringLiteral("/sign.pub");
    // The document is on the small disk in all rows, so its signature, written beside it, has to
    // go there too.
    const QString document = full + QStringLiteral("/doc.uni");
    QVERIFY(testhelpers::writeAll(document, readAll(path(QStringLiteral("doc.uni")))));
    const QStringList signDocument{QStringLiteral("sign"), document, QStringLiteral("--secret-key"), secretFile,
                                   QStringLiteral("--password-stdin")};
    // These files must be made while there is still room. Signing always needs a key; keygen needs
    // old files only in the rows where it replaces them.
    if (command == QLatin1String("sign") || replaces)
        keygenAt(secretFile, publicFile);
    if (command == QLatin1String("sign") && replaces)
        QCOMPARE(admin(signDocument, keyPassword + '\n').exitCode, 0);
    // From here on nothing more fits on the disk, so all the preparation has to be above this
    // line.
    QVERIFY(testhelpers::fillFilesystem(full));

    const QStringList files{secretFile, publicFile, document + QStringLiteral(".minisig")};
    QList<QByteArray> before;
    // The marker tells a file that wasn't there from one that is empty, which a half-done write
    // could leave.
    for (const QString &file : files)
        before << (QFileInfo::exists(file) ? readAll(file) : QByteArray("<none>"));
    // Taken after the disk is full and before the command, for both folders, as the temporary file
    // might be made in either.
    const QStringList entries = entriesOf(full) + entriesOf(m_dir->path());
    // keygen gets --force in all its rows, so that files already there can't be the reason for the
    // failure.
    const Run run = command == QLatin1String("sign")
        ? admin(signDocument, keyPassword + '\n')
        : admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), secretFile, QStringLiteral("--public-key"),
                 publicFile, QStringLiteral("--password-stdin"), QStringLiteral("--kdf-strength"),
                 QStringLiteral("minimum"), QStringLiteral("--force")},
                keyPassword + '\n');
    QCOMPARE(run.exitCode, 1);
    // The message must carry the system's text for a full disk and not merely say that writing
    // failed.
    QVERIFY2(run.err.contains(std::strerror(ENOSPC)), run.err.constData());
    // No file may be announced as written, not even the half of a pair that had room.
    QVERIFY2(!run.out.contains("written"), run.out.constData());
    QCOMPARE(entriesOf(full) + entriesOf(m_dir->path()), entries);
    for (qsizetype i = 0; i < files.size(); ++i)
        QCOMPARE(QFileInfo::exists(files.at(i)) ? readAll(files.at(i)) : QByteArray("<none>"), before.at(i));
}

void tst_AdminSigning::keygenRefusesOneFileForBoth_data()
{
    QTest::addColumn<QString>("publicKey"); // --public-key, beside --secret-key sign.key
    QTest::addColumn<QString>("link");      // made first from publicKey to sign.key: symbolic or hard
    QTest::addColumn<bool>("keyExists");    // sign.key is there, and --force given
    QTest::newRow("the same name") << QStringLiteral("sign.key") << QString() << true;
    // Another spelling of the same path, so comparing the names as text isn't enough. The folder
    // "sub" has to exist for the system to follow it.
    QTest::newRow("the same file through another folder") << QStringLiteral("sub/../sign.key") << QString() << true;
    QTest::newRow("a symbolic link to the secret key") << QStringLiteral("link.pub") << QStringLiteral("symbolic")
                                                       << true;
    // A hard link has nothing to resolve: the names differ and only the file behind them is the
    // same, which shows in its device and inode numbers.
    QTest::newRow("a hard link to the secret key") << QStringLiteral("link.pub") << QStringLiteral("hard") << true;
    // Nothing exists at the link's target yet, so there is no file to compare. The tool has to
    // work out where the link leads, or it would write the public key over the new secret one.
    QTest::newRow("a symbolic link to where the secret key is to be")
        << QStringLiteral("link.pub") << QStringLiteral("symbolic") << false;
}

void tst_AdminSigning::keygenRefusesOneFileForBoth()
{
    QFETCH(QString, publicKey);
    QFETCH(QString, link);
    QFETCH(bool, keyExists);
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
    const QString secretFile = path(QStringLiteral("sign.key"));
    if (keyExists)
        keygen();
    // A symbolic link may point to a file that doesn't exist, which the last row depends on.
    if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(secretFile, path(publicKey)));
    if (link == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(secretFile).constData(), QFile::encodeName(path(publicKey)).constData()), 0);
    const QByteArray before = readAll(secretFile);
    const QStringList entries = entriesOf(m_dir->path());

    // --force is given so that the refusal can't come from files being there already. The public
    // key's name is relative, and so counts from the folder the tool runs in.
    const Run run = admin({QStringLiteral("keygen"), QStringLiteral("--secret-key"), secretFile,
                           QStringLiteral("--public-key"), publicKey, QStringLiteral("--password-stdin"),
                           QStringLiteral("--kdf-strength"), QStringLiteral("minimum"), QStringLiteral("--force")},
                          keyPassword + '\n');
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("are one file"), run.err.constData());
    QCOMPARE(readAll(secretFile), before);
    // The folder must look as it did before. In the row without a key, this is what shows that no
    // sign.key was made.
    QCOMPARE(entriesOf(m_dir->path()), entries);
}

void tst_AdminSigning::keyFilesOthersMayChange_data()
{
    QTest::addColumn<QString>("command");    // sign, encrypt --sign or verify: its key file gets the mode
    QTest::addColumn<int>("keyMode");
    QTest::addColumn<QString>("group");      // shared: a group besides the owner (root only); own: root's own
    QTest::addColumn<QByteArray>("refusal"); // empty: the key is used
    const QString sign = QStringLiteral("sign");
    const QString verify = QStringLiteral("verify");
    // The modes are octal. A secret key passes with 0600 or the stricter 0400, and any right for
    // the group or others gets it refused.
    QTest::newRow("sign, secret key 0600") << sign << 0600 << QString() << QByteArray();
    QTest::newRow("sign, secret key 0400") << sign << 0400 << QString() << QByteArray();
    QTest::newRow("sign, secret key 0644") << sign << 0644 << QString() << QByteArray("chmod 600");
    QTest::newRow("sign, secret key 0666") << sign << 0666 << QString() << QByteArray("chmod 600");
    QTest::newRow("sign, secret key 0640") << sign << 0640 << QString() << QByteArray("chmod 600");
    // Others may write but not read here: the key isn't exposed, but it could be swapped, and that
    // is reason enough.
    QTest::newRow("sign, secret key 0602") << sign << 0602 << QString() << QByteArray("chmod 600");
    QTest::newRow("encrypt --sign, secret key 0644")
        << QStringLiteral("encrypt --sign") << 0644 << QString() << QByteArray("chmod 600");
    // Everyone may read a public key, so 0644 is fine and only writing by others counts. That is
    // also why the remedy differs: go-w takes away just that right.
    QTest::newRow("verify, public key 0644") << verify << 0644 << QString() << QByteArray();
    QTest::newRow("verify, public key 0666") << verify << 0666 << QString() << QByteArray("chmod go-w");
    QTest::newRow("verify, public key 0646") << verify << 0646 << QString() << QByteArray("chmod go-w");
    // The same mode 0664 appears in two rows with opposite results: a group with other members
    // means that they could swap the key, while a private group adds nobody.
    QTest::newRow("verify, public key 0664, a shared group")
        << verify << 0664 << QStringLiteral("shared") << QByteArray("chmod go-w");
    QTest::newRow("verify, public key 0664, the owner's private group")
        << verify << 0664 << QStringLiteral("own") << QByteArray();
}

// As ssh has it for a private key: a key that others could read, or swap for
// their own, is not used; the message names the fix.
void tst_AdminSigning::keyFilesOthersMayChange()
{
    QFETCH(QString, command);
    QFETCH(int, keyMode);
    QFETCH(QString, group);
    QFETCH(QByteArray, refusal);
    // Giving a file to another group at will needs root. The rows that leave the group alone run
    // for any user.
    if (!group.isEmpty() && ::geteuid() != 0)
        QSKIP("the rows on a file's group run as root, whose group root has no other member");
    keygen();
    configure("secretKeyFile=" + QFile::encodeName(path(QStringLiteral("sign.key"))) + '\n');
    write(QStringLiteral("plain.txt"), "line\n");
    const bool secret = command != QLatin1String("verify");
    // verify needs a signature to look at, and it has to be made now, while the secret key still
    // has the mode that sign accepts.
    if (!secret)
        QCOMPARE(sign(path(QStringLiteral("doc.uni"))).exitCode, 0);
    const QByteArray file = QFile::encodeName(path(secret ? QStringLiteral("sign.key") : QStringLiteral("sign.pub")));
    // An owner of -1 tells chown to leave the owner as it is, so only the group changes.
    if (!group.isEmpty())
        QCOMPARE(::chown(file.constData(), uid_t(-1), group == QLatin1String("shared") ? gid_t(65534) : gid_t(0)), 0);
    QCOMPARE(::chmod(file.constData(), mode_t(keyMode)), 0);

    // The file that the command would write: the new document for encrypt --sign, the signature
    // for sign. For verify it is the signature made above.
    const QString written = path(command == QLatin1String("encrypt --sign") ? QStringLiteral("out.uni")
                                                                            : QStringLiteral("doc.uni.minisig"));
    const Run run = command == QLatin1String("sign")
        ? sign(path(QStringLiteral("doc.uni")))
        : command == QLatin1String("verify")
        ? admin({QStringLiteral("verify"), path(QStringLiteral("doc.uni")), QStringLiteral("--public-key"),
                 QFile::decodeName(file)})
        : admin({QStringLiteral("encrypt"), path(QStringLiteral("plain.txt")), written,
                 QStringLiteral("--password-stdin"), QStringLiteral("--sign")},
                adminPassword + '\n' + keyPassword + '\n');
    if (refusal.isEmpty()) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        return;
    }
    QCOMPARE(run.exitCode, 1);
    // The message ends with a whole command, such as "chmod 600" and the key's full path, which
    // can be pasted into a shell.
    QVERIFY2(run.err.contains(refusal + ' ' + file + '\n'), run.err.constData());
    // A refused sign or encrypt must have written nothing, so the file is missing. For verify it
    // was there before and must still be.
    QCOMPARE(QFileInfo::exists(written), !secret);
}

// A key file that asks for more scrypt work than minisign's strongest (here
// 2^33 operations and 8 GiB) is refused before its password is even read.
void tst_AdminSigning::costlyKeyRefused()
{
    keygen();
    QByteArrayList lines = readAll(path(QStringLiteral("sign.key"))).split('\n');
    QByteArray line = QByteArray::fromBase64(lines.at(1));
    // The layout is 2 + 2 + 2 bytes of algorithm names, 32 of salt, 8 for each of the two limits,
    // and 104 of key data: 158 in all. A different size would mean that the offsets below hit the
    // wrong bytes.
    QCOMPARE(line.size(), 158);
    // The number is stored low byte first, so a 2 in the fifth byte is 2 * 2^32 = 2^33. The length
    // is given because the literal starts with zero bytes.
    const QByteArray opslimit("\x00\x00\x00\x00\x02\x00\x00\x00", 8);
    const QByteArray memlimit("\x00\x00\x00\x00\x02\x00\x00\x00", 8);
    // The salt ends at 2 + 2 + 2 + 32 = 38, so the limits start at 38 and 46. Eight bytes replace
    // eight, so nothing after them moves.
    line.replace(38, 8, opslimit).replace(46, 8, memlimit);
    lines[1] = line.toBase64();
    write(QStringLiteral("sign.key"), lines.join('\n'));

    // --password-stdin is given but no password is sent. A tool that read it first would complain
    // about that and not about the cost.
    const Run run = admin({QStringLiteral("sign"), path(QStringLiteral("doc.uni")), QStringLiteral("--secret-key"),
                           path(QStringLiteral("sign.key")), QStringLiteral("--password-stdin")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("costlier than minisign's strongest"), run.err.constData());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("doc.uni.minisig"))));
}

void tst_AdminSigning::trustedCommentLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("signs");
    // The last length that works stands next to the first that doesn't, so a limit that is off by
    // one fails one of the two rows.
    QTest::newRow("8,173 bytes, the most minisign -V takes") << 8173 << true;
    QTest::newRow("8,174 bytes") << 8174 << false;
    QTest::newRow("60,000 bytes") << 60000 << false;
    // Linux limits a single argument to 128 KiB, so this length still reaches the tool, and the
    // refusal is the tool's and not the system's.
    QTest::newRow("120,000 bytes") << 120000 << false;
}

// sign writes only what its own verify, and minisign's, take.
void tst_AdminSigning::trustedCommentLimit()
{
    QFETCH(int, length);
    QFETCH(bool, signs);
    keygen();
    const QString document = path(QStringLiteral("doc.uni"));
    // The letter is one byte in UTF-8, so the number of characters is also the number of bytes
    // that the limit counts.
    const QString comment(length, QLatin1Char('c'));
    const Run signedIt = sign(document, {QStringLiteral("--trusted-comment"), comment});
    if (!signs) {
        QCOMPARE(signedIt.exitCode, 1);
        // The message gives the length that was found and the limit, so the user knows how much to
        // cut: 8174 means one byte.
        QVERIFY2(signedIt.err.contains(QByteArray::number(length) + " bytes long; minisign takes at most 8173"),
                 signedIt.err.constData());
        QVERIFY(!QFileInfo::exists(document + QStringLiteral(".minisig")));
        return;
    }
    QVERIFY2(signedIt.exitCode == 0, signedIt.err.constData());
    const Run checked = admin({QStringLiteral("verify"), document, QStringLiteral("--public-key"),
                               path(QStringLiteral("sign.pub"))});
    QVERIFY2(checked.exitCode == 0, checked.err.constData());
    // The longest comment allowed must come out whole, not shortened for display.
    QVERIFY(checked.out.endsWith(comment.toLatin1() + '\n'));
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    // The tool's own verdict has been checked by now, so without minisign only the second opinion
    // is lost.
    if (minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/test installs it)");
    const Run checkedThere = run(minisign, {QStringLiteral("-V"), QStringLiteral("-p"),
                                            path(QStringLiteral("sign.pub")), QStringLiteral("-m"), document});
    QVERIFY2(checkedThere.exitCode == 0, checkedThere.err.constData());
}

// minisign -V refuses a trusted comment of 8,200 bytes; so does verify.
void tst_AdminSigning::verifyRefusesLongTrustedComment()
{
    keygen();
    const QString document = path(QStringLiteral("doc.uni"));
    QCOMPARE(sign(document).exitCode, 0);
    // The signature is made with the default comment and changed afterwards, because sign itself
    // refuses a comment of this length.
    QByteArrayList lines = readAll(document + QStringLiteral(".minisig")).split('\n');
    // The new comment doesn't fit its signature either. The message expected below is the one on
    // length, so the length has to be looked at before the signatures.
    lines[2] = "trusted comment: " + QByteArray(8200, 'c');
    write(QStringLiteral("doc.uni.minisig"), lines.join('\n'));
    const Run checked = admin({QStringLiteral("verify"), document, QStringLiteral("--public-key"),
                               path(QStringLiteral("sign.pub"))});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.err.contains("malformed: ")
                 && checked.err.contains("8200 bytes long; minisign takes at most 8173"),
             checked.err.constData());
}

// The default trusted comment names OUT; a name with a line break in it makes
// no one-line comment, and that is found before OUT is written.
void tst_AdminSigning::encryptSignRefusesUnsignableName()
{
    keygen();
    configure("secretKeyFile=" + QFile::encodeName(path(QStringLiteral("sign.key"))) + '\n');
    write(QStringLiteral("plain.txt"), "line\n");
    // Linux allows a line break in a file name, so the document alone could be written without
    // trouble; only its signature can't be made.
    const QString out = path(QStringLiteral("two\nlines.uni"));
    // Both passwords are right and no --trusted-comment is given, so the name of OUT is the only
    // thing that can stop the run.
    const Run run = admin({QStringLiteral("encrypt"), path(QStringLiteral("plain.txt")), out,
                           QStringLiteral("--password-stdin"), QStringLiteral("--sign")},
                          adminPassword + '\n' + keyPassword + '\n');
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("a trusted comment is one line"), run.err.constData());
    // Were the comment made only after encrypting, the document would be there without a
    // signature.
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(tst_AdminSigning)
#include "tst_adminsigning.moc"
