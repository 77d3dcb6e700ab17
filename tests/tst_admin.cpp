// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminharness.h"
#include "awkwardtexts.h"
#include "configuration.h"
#include "passwordhash.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testhelpers::readAll;

// The configuration commands and the command line: init, passwd, check, help.
class tst_Admin : public QObject, protected AdminHarness {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before every test function and again before every data
    // row, so rows do not depend on each other. It has nothing to do with the init command, which
    // the slots named initSomething exercise.
    void init();

    void initWritesConfiguration();
    void initMakesFreshKeys();
    void initKeepsExistingFileUnlessForced();
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the table
    // once, then the test runs once per row and reads the columns with QFETCH. The names and
    // column types must agree on both sides.
    void initRefuses_data();
    void initRefuses();
    void explicitConfigFile();
    void checkShowsSourcesNotSecrets();
    void checkReportsBrokenConfiguration();
    void checkWarnsOfCostlyRule_data();
    void checkWarnsOfCostlyRule();
    void specialFilesRefused_data();
    void specialFilesRefused();
    void installationHoldsPasswordHash();

    void passwdChangesPassword();
    void passwdKeepsTheKey();
    void rewritesFollowSymlink_data();
    void rewritesFollowSymlink();
    void failedOutputIsFailure_data();
    void failedOutputIsFailure();
    void namesNotUtf8Refused_data();
    void namesNotUtf8Refused();

    void badUsage_data();
    void badUsage();
    void help_data();
    void help();

};

void tst_Admin::init()
{
    // When this check fails, Qt Test reports the failure and does not run the test function, so no
    // test works on a half-made folder.
    QVERIFY(prepare());
}

// Runs init once, then reads the file back through ConfigurationStore, the program's own reader,
// so that what is checked is what the program would see and not just the text of the file.
void tst_Admin::initWritesConfiguration()
{
    const Run run = setUp("kq", {QStringLiteral("--start-folder"), path(QStringLiteral("sys"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The file holds the cipher key and the password hash, so the mode must equal owner read and
    // write exactly; one more bit for group or others fails the comparison.
    QCOMPARE(mode(userFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, QStringLiteral("kq"));
    QCOMPARE(loaded.value().startFolder, path(QStringLiteral("sys")));
    QCOMPARE(loaded.value().codePage, QStringLiteral("windows-1252"));
    // Searches the raw bytes, not the parsed values, so a password left anywhere in the file would
    // be found.
    QVERIFY(!readAll(userFile()).contains(password));
    // verifyAndWipe is handed a string of its own, which leaves the shared password constant out
    // of its reach. The check proves that the stored hash belongs to the password that was typed.
    QString typed = QString::fromUtf8(password);
    QVERIFY(passwordhash::verifyAndWipe(loaded.value().passwordHash, typed));
}

// Runs the same command twice with no key given. The arguments and the password are equal both
// times, so a difference between the two keys can only come from init making a new one.
void tst_Admin::initMakesFreshKeys()
{
    // The second run meets the file of the first, and without --force it would be refused, as
    // initKeepsExistingFileUnlessForced shows.
    const QStringList arguments{QStringLiteral("init"), QStringLiteral("--password-stdin"),
                                QStringLiteral("--hash-strength"), QStringLiteral("minimum"), QStringLiteral("--force")};
    QCOMPARE(admin(arguments, passwordLine).exitCode, 0);
    const auto first = ConfigurationStore(userFile()).load();
    QVERIFY2(first.ok(), qPrintable(first.error().message()));
    // A generated key is 31 characters, each a digit or a lower-case letter. The key itself is
    // printed on failure, which does no harm as it lives only in this test.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-z]{31}$")).match(first.value().key).hasMatch(),
             qPrintable(first.value().key));
    QCOMPARE(first.value().startFolder, path(QStringLiteral("home"))); // the default

    QCOMPARE(admin(arguments, passwordLine).exitCode, 0);
    const auto second = ConfigurationStore(userFile()).load();
    QVERIFY(second.ok());
    // Only inequality is asked for: two random keys have no other relation that could be tested.
    QVERIFY(second.value().key != first.value().key);
}

// The two keys, first and second, tell which run wrote the file: after the refusal the bytes must
// be those of the first, after --force the key must read second.
void tst_Admin::initKeepsExistingFileUnlessForced()
{
    QCOMPARE(setUp("first").exitCode, 0);
    const QByteArray before = readAll(userFile());

    const Run kept = setUp("second");
    QCOMPARE(kept.exitCode, 1);
    // Counting line ends holds the tool to exactly one line of error text, ended by a newline; the
    // other refusal tests here do the same.
    QCOMPARE(kept.err.count('\n'), 1);
    QVERIFY2(kept.err.contains("--force"), kept.err.constData());
    // Compares all bytes, so even a rewrite with the same settings in another order would be
    // noticed.
    QCOMPARE(readAll(userFile()), before);

    QCOMPARE(setUp("second", {QStringLiteral("--force")}).exitCode, 0);
    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.value().key, QStringLiteral("second"));
}

void tst_Admin::initRefuses_data()
{
    // The columns are the command line, what the tool reads on standard input, and a piece of text
    // the error must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The rows share this start. Minimum strength keeps the password hash quick, and
    // --password-stdin keeps the tool from needing a terminal.
    const QStringList fast{QStringLiteral("init"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                           QStringLiteral("minimum")};
    QTest::newRow("unknown code page") << fast + QStringList{QStringLiteral("--code-page"), QStringLiteral("klingon")}
                                       << passwordLine << QByteArray("klingon");
    QTest::newRow("missing key file") << fast + QStringList{QStringLiteral("--key-file"), QStringLiteral("nokey.txt")}
                                      << passwordLine << QByteArray("nokey.txt");
    // The file is not without bytes: initRefuses gives it an empty first line and text on the
    // second. The row shows that the key is the first line only and that later lines do not stand
    // in for it.
    QTest::newRow("empty key file") << fast + QStringList{QStringLiteral("--key-file"), QStringLiteral("empty.txt")}
                                    << passwordLine << QByteArray("empty.txt");
    // Here a line arrives and it is empty; in the next row the input ends before any line. The two
    // cases must get different messages.
    QTest::newRow("empty password") << fast << QByteArray("\n") << QByteArray("empty");
    QTest::newRow("no password at all") << fast << QByteArray() << QByteArray("standard input");
    // The one row without --password-stdin. With no terminal to ask on, the error has to name the
    // option that would help.
    QTest::newRow("no terminal") << QStringList{QStringLiteral("init")} << QByteArray() << QByteArray("--password-stdin");
}

void tst_Admin::initRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // The device node can exist for a process that has no controlling terminal, and then opening
    // it fails. So existence is not enough: only a successful open means that the tool could
    // prompt, and then the refusal this row expects would not come.
    if (QTest::currentDataTag() == QLatin1String("no terminal") && QFile::exists(QStringLiteral("/dev/tty"))) {
        QFile tty(QStringLiteral("/dev/tty"));
        if (tty.open(QIODevice::ReadWrite))
            QSKIP("this test runs on a terminal, which the tool would ask");
    }
    // Written for every row, though one row alone names it. The file nokey.txt is deliberately not
    // written in any of them.
    write(QStringLiteral("empty.txt"), "\nsecond line\n");
    const Run run = admin(arguments, input);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(expected), run.err.constData());
    // A refusal must come before the configuration is created, or the next init would find a file
    // and ask for --force.
    QVERIFY(!QFile::exists(userFile()));
}

// Uses a configuration away from the default place, first to create it and then to encrypt with
// it. The option stands before the command in the first call and after the file names in the
// second.
void tst_Admin::explicitConfigFile()
{
    const QString file = path(QStringLiteral("elsewhere/q.conf"));
    write(QStringLiteral("key.txt"), "kq\n");
    // --config goes before the command or after it.
    QCOMPARE(admin({QStringLiteral("--config"), file, QStringLiteral("init"), QStringLiteral("--key-file"),
                    QStringLiteral("key.txt"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                    QStringLiteral("minimum")},
                   passwordLine)
                 .exitCode,
             0);
    QVERIFY(QFile::exists(file));
    // Shows that init wrote to the given file instead of the default one, not to both.
    QVERIFY(!QFile::exists(userFile()));

    write(QStringLiteral("in.txt"), "AB");
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                           QStringLiteral("--config"), file, QStringLiteral("--password-stdin")},
                          passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // After the mark FF FE come two units, low byte first. For the text AB under the key kq the
    // first is 71 41, q below A, and the second is 6B 42, k below B. The right bytes prove that
    // the key came from the file named by --config, as no other was made.
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6));
}

// Spreads the settings over the user's file and the installation's, then checks that check names
// the right file for each value while keeping the key and the hash out of its output.
void tst_Admin::checkShowsSourcesNotSecrets()
{
    QCOMPARE(setUp("distinctive-key-value").exitCode, 0);
    const QString installation = path(QStringLiteral("sys/Quorvale/quorvale.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(installation).absolutePath()));
    // Differs from windows-1252, the code page that init writes by default, so the value in the
    // output cannot be mistaken for the default.
    write(QStringLiteral("sys/Quorvale/quorvale.conf"), "[files]\ncodePage=windows-1250\n");
    // The user's file sets the code page too; drop it so the installation's shows.
    {
        // QSettings writes its changes back when it is destroyed. The block ends its life before
        // the tool starts; without it the tool could still read the old file.
        QSettings user(userFile(), QSettings::IniFormat);
        user.remove(QStringLiteral("files/codePage"));
    }

    const Run run = admin({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    // The length is reported in place of the key: distinctive-key-value has 11 + 1 + 3 + 1 + 5 =
    // 21 characters. A change of the key in setUp needs a change here.
    QVERIFY2(out.contains(QStringLiteral("cipher/key: set, 21 characters, from ") + userFile()), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("admin/passwordHash: set, from ") + userFile()), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("files/codePage: windows-1250, from ") + installation), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("files/startFolder: ") + path(QStringLiteral("home"))), qPrintable(out));

    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY(loaded.ok());
    QVERIFY(!run.out.contains("distinctive-key-value"));
    // Looks for the whole hash as it is stored; the next line looks for the prefix that argon2
    // strings begin with, which also catches a hash that is shown in part or written differently.
    QVERIFY(!run.out.contains(loaded.value().passwordHash.toLatin1()));
    QVERIFY(!run.out.contains("$argon2"));
}

// Two ways to have no usable configuration, no file at all and a file with an empty key. Each must
// fail in one line that says how to go on.
void tst_Admin::checkReportsBrokenConfiguration()
{
    Run run = admin({QStringLiteral("check")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(QFile::encodeName(userFile()) + ": no configuration file"), run.err.constData());
    // With no file there are two ways out, and the message has to offer both: the installation's
    // file, named by its full path, and an init of one's own, checked below.
    QVERIFY2(run.err.contains("ask your administrator for the installation's file, "
                              + QFile::encodeName(path(QStringLiteral("sys/Quorvale/quorvale.conf")))),
             run.err.constData());
    QVERIFY2(run.err.contains("quorvale-admin init"), run.err.constData());

    write(QStringLiteral("bad.conf"), "[cipher]\nkey=\n");
    run = admin({QStringLiteral("--config"), QStringLiteral("bad.conf"), QStringLiteral("check")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("cipher/key is empty"), run.err.constData());
    // The command line gave the bare name bad.conf, but the advice must carry the full path, so
    // that the suggested command works from any folder.
    QVERIFY2(run.err.contains("quorvale-admin --config " + QFile::encodeName(path(QStringLiteral("bad.conf"))) + " init"),
             run.err.constData());
}

// Pairs of expressions that look alike but differ in cost, so that the warning is shown to follow
// the time an expression takes and not its shape.
void tst_Admin::checkWarnsOfCostlyRule_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("costly");

    // When the match fails at the end, the matcher tries every way to split the run between the
    // inner and outer plus. Four letters a can be split in 8 ways, and each further letter doubles
    // that.
    QTest::newRow("nested quantifiers") << QStringLiteral("(a+)+$") << QStringLiteral("regex") << true;
    // Costs time only on lines with runs of x. A sample made of some other letter alone would let
    // it pass.
    QTest::newRow("on a run of its own letter") << QStringLiteral("(x+x+)+y") << QStringLiteral("regex") << true;
    QTest::newRow("words then an end") << QStringLiteral("(\\w+\\s?)+$") << QStringLiteral("regex") << true;
    QTest::newRow("words then a full stop") << QStringLiteral("(\\w+\\s?)+\\.$") << QStringLiteral("regex") << true;
    // The same characters as the first row, but without the regex option they are searched for as
    // they stand, so there is nothing to backtrack over.
    QTest::newRow("the same as plain text") << QStringLiteral("(a+)+$") << QString() << false;
    QTest::newRow("an ordinary expression") << QStringLiteral("user=\\d+") << QStringLiteral("regex") << false;
    // Also a plus on a group, yet cheap: each round takes exactly ab, so ababab can be divided in
    // one way only.
    QTest::newRow("a group repeated once each") << QStringLiteral("(ab)+c$") << QStringLiteral("regex,case") << false;
}

// A rule's expression that runs past the view's limit on a small sample is
// a warning: the configuration stays valid.
void tst_Admin::checkWarnsOfCostlyRule()
{
    QFETCH(QString, pattern);
    QFETCH(QString, options);
    QFETCH(bool, costly);

    QCOMPARE(setUp("kq").exitCode, 0);
    {
        // The rule is added to a valid file from setUp. The block makes QSettings write it out
        // before check runs.
        QSettings user(userFile(), QSettings::IniFormat);
        user.setValue(QStringLiteral("highlight/4/pattern"), pattern);
        user.setValue(QStringLiteral("highlight/4/colour"), QStringLiteral("#3366ff"));
        // With no options the entry is left out altogether, which is how a plain-text rule looks
        // in the file.
        if (!options.isEmpty())
            user.setValue(QStringLiteral("highlight/4/options"), options);
    }
    const Run run = admin({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    // The file holds one rule, numbered 4. The count says 1 while the warning below says rule 4:
    // rules are named by their number in the file, not by their position.
    QVERIFY2(out.contains(QStringLiteral("highlight: 1 rules")), qPrintable(out));
    const QString warning = QStringLiteral("warning: ") + userFile()
                            + QStringLiteral(": [highlight] rule 4 is too costly on a small sample of lines; the "
                                             "program would switch it off");
    // Comparing with costly tests both directions: a missing warning fails the costly rows, a
    // needless one fails the others.
    QVERIFY2(out.contains(warning) == costly, qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("configuration is valid")));
}

void tst_Admin::specialFilesRefused_data()
{
    // None of these may block, spin or read without end; root is refused too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    // Ends with --key-file, so each row has only to append the file name as its value.
    const QStringList init{QStringLiteral("init"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                           QStringLiteral("minimum"), QStringLiteral("--key-file")};
    QTest::newRow("key file is a FIFO") << init + QStringList{QStringLiteral("fifo")}
                                        << QByteArray("fifo: is not a regular file");
    // Reading this device never reaches an end or a newline, so a tool that looked for the first
    // line before checking the file type would not return.
    QTest::newRow("key file is /dev/zero") << init + QStringList{QStringLiteral("/dev/zero")}
                                           << QByteArray("/dev/zero: is not a regular file");
    QTest::newRow("key file is not UTF-8") << init + QStringList{QStringLiteral("latin1.txt")}
                                           << QByteArray("latin1.txt: the first line is not UTF-8");
    QTest::newRow("configuration is a FIFO")
        << QStringList{QStringLiteral("--config"), QStringLiteral("fifo"), QStringLiteral("check")}
        << QByteArray("fifo: is not a regular file");
    // Even --force, which lets init replace a configuration, must not replace something that is
    // not a regular file.
    QTest::newRow("init --force onto a FIFO")
        << QStringList{QStringLiteral("--config"), QStringLiteral("fifo"), QStringLiteral("init"), QStringLiteral("--force"),
                       QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"), QStringLiteral("minimum")}
        << QByteArray("fifo: is not a regular file");
    // The file is a regular one this time and its mode is the reason for refusal. The error is
    // expected to give the command that cures it.
    QTest::newRow("configuration others can write")
        << QStringList{QStringLiteral("--config"), QStringLiteral("loose.conf"), QStringLiteral("check")}
        << QByteArray("chmod go-w ");
}

// Every row gets all three files, whichever it names. Each run must end with one line of error,
// with no default configuration made and with the FIFO left as it was.
void tst_Admin::specialFilesRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    // Nobody ever opens the other end of this FIFO, so a plain blocking open for reading would
    // wait for good. That is what makes the rows a test against hanging.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    // In UTF-8 the byte E9 opens a sequence of three and needs two continuation bytes after it. A
    // newline follows, so the line is not valid.
    write(QStringLiteral("latin1.txt"), "caf\xE9\n");
    write(QStringLiteral("loose.conf"), "[cipher]\nkey=k\n");
    // Owner and others may read and write, the group gets nothing. Write permission for others is
    // thus enough on its own for the refusal.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("loose.conf")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::WriteOther | QFileDevice::ReadOther));
    const Run run = admin(arguments, passwordLine);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(expected), run.err.constData());
    QVERIFY(!QFile::exists(userFile()));
    struct stat fifo {};
    // stat shows what the name stands for now: a tool that saved by renaming a new file into place
    // would have left a regular file here.
    QVERIFY(::stat(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), &fifo) == 0 && S_ISFIFO(fifo.st_mode));
}

// A user's own hash in their file does not make them administrator where the
// installation's file sets the hash; check says so, passwd points there.
void tst_Admin::installationHoldsPasswordHash()
{
    QCOMPARE(setUp("kq").exitCode, 0); // the user's file, with the user's password
    const QString installation = path(QStringLiteral("sys/Quorvale/quorvale.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(installation).absolutePath()));
    // A second password, different from the one in setUp, so that the encrypt call below reveals
    // which of the two hashes is in force.
    const QString other = passwordhash::hash(QStringLiteral("the administrator's"), passwordhash::Strength::Minimum);
    // An argon2 string has commas between its parameters, and QSettings reads an unquoted value
    // with commas as a list. The quotes keep the hash in one piece.
    write(QStringLiteral("sys/Quorvale/quorvale.conf"), "[admin]\npasswordHash=\"" + other.toLatin1() + "\"\n");

    const Run check = admin({QStringLiteral("check")});
    QVERIFY2(check.exitCode == 0, check.err.constData());
    const QString out = QString::fromUtf8(check.out);
    QVERIFY2(out.contains(QStringLiteral("admin/passwordHash: set, from ") + installation), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("warning: ") + userFile() + QStringLiteral(": admin/passwordHash is ignored")),
             qPrintable(out));

    write(QStringLiteral("in.txt"), "AB");
    const Run encrypt = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                               QStringLiteral("--password-stdin")},
                              passwordLine);
    // The password given is the right one for the user's own hash. Its refusal shows that the
    // installation's hash decides, not merely that check says so.
    QCOMPARE(encrypt.exitCode, 1);
    QVERIFY2(encrypt.err.contains("wrong administrator password"), encrypt.err.constData());

    const QByteArray before = readAll(userFile());
    // The first line is the correct administrator password and the second a new one, so the
    // failure cannot be put down to a wrong password.
    const Run passwd = admin({QStringLiteral("passwd"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                              QStringLiteral("minimum")},
                             "the administrator's\nnew\n");
    QCOMPARE(passwd.exitCode, 1);
    QVERIFY2(passwd.err.contains("quorvale-admin --config " + QFile::encodeName(installation) + " passwd"),
             passwd.err.constData());
    // A new hash in the user's file would be ignored, so passwd must not write one there and
    // report success.
    QCOMPARE(readAll(userFile()), before);
}

// passwd reads two lines, the current password and then the new one. The test tries a wrong first
// line, then the right one, and tells from encrypt which password counts afterwards.
void tst_Admin::passwdChangesPassword()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    const QStringList passwd{QStringLiteral("passwd"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                             QStringLiteral("minimum")};
    const QByteArray before = readAll(userFile());

    Run run = admin(passwd, "not it\nNew one\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("wrong administrator password"), run.err.constData());
    // The old password is checked before anything is written; a failed attempt leaves every byte
    // in place.
    QCOMPARE(readAll(userFile()), before);

    run = admin(passwd, passwordLine + "New one\n");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The rewrite must not widen the mode that init gave the file.
    QCOMPARE(mode(userFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    write(QStringLiteral("in.txt"), "AB");
    const QStringList encrypt{QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                              QStringLiteral("--password-stdin")};
    // Both directions matter: the old password must stop working and the new one must work. This
    // failing call comes first, so the out.uni read below is the work of the second.
    QCOMPARE(admin(encrypt, passwordLine).exitCode, 1);
    QCOMPARE(admin(encrypt, "New one\n").exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6)); // key kept
}

// A key the INI reader reads as lone surrogates stays the same key after
// passwd: documents encrypted before decrypt the same afterwards.
void tst_Admin::passwdKeepsTheKey()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    // Taken before the file is replaced by hand below, so that the new text keeps a hash that
    // passwordLine still satisfies.
    const QString hash = ConfigurationStore(userFile()).load().value().passwordHash;
    write(QStringLiteral("home/.config/Quorvale/quorvale.conf"),
          "[cipher]\nkey=\\xd800\\xdc01\\xdfff\n[admin]\npasswordHash=\"" + hash.toLatin1() + "\"\n[files]\nstartFolder="
              + QFile::encodeName(path(QStringLiteral("home"))) + "\n");
    // Set outright, not left to the helper that wrote the file, because a configuration that
    // others can write is refused and the mode is compared again at the end.
    QVERIFY(QFile::setPermissions(userFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The first two units form a pair, U+10001; DFFF after them is a low surrogate alone. UTF-8
    // has no form for a lone surrogate, so a rewrite that passed the key through UTF-8 would
    // change it.
    const QString key = units({0xD800, 0xDC01, 0xDFFF});
    // Makes sure the reader sees these three units to begin with. Without this the comparison
    // after passwd could fail for a reason that has nothing to do with passwd.
    QCOMPARE(ConfigurationStore(userFile()).load().value().key, key);

    const Run run = admin({QStringLiteral("passwd"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                           QStringLiteral("minimum")},
                          passwordLine + "New one\n");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, key);
    QCOMPARE(mode(userFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void tst_Admin::rewritesFollowSymlink_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    const QStringList fast{QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"), QStringLiteral("minimum")};
    // passwd needs the current password and the new one, init --force only the new one. Both rows
    // must leave New one as the password, because the shared test checks for it at the end.
    QTest::newRow("passwd") << QStringList{QStringLiteral("passwd")} + fast << passwordLine + "New one\n";
    QTest::newRow("init --force") << QStringList{QStringLiteral("init"), QStringLiteral("--force")} + fast
                                  << QByteArray("New one\n");
}

// Like document saves: the link stays a link, the file it names is rewritten.
void tst_Admin::rewritesFollowSymlink()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);

    const QString real = path(QStringLiteral("real.conf"));
    // The target is created through --config with the first password, so nothing exists yet at the
    // user's default path and a link can be put there.
    QCOMPARE(admin({QStringLiteral("--config"), real, QStringLiteral("init"), QStringLiteral("--password-stdin"),
                    QStringLiteral("--hash-strength"), QStringLiteral("minimum")},
                   passwordLine)
                 .exitCode,
             0);
    QVERIFY(QDir().mkpath(QFileInfo(userFile()).absolutePath()));
    // The first argument is the file pointed to, the second the name of the link. The tool is then
    // run without --config and reaches the file through the link alone.
    QVERIFY(QFile::link(real, userFile()));

    const Run run = admin(arguments, input);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Saving by renaming a new file over the path would replace the link itself, and the file
    // behind it would keep the old password.
    QVERIFY(QFileInfo(userFile()).isSymLink());
    // Loads by the real path and not through the link, so a new file put in the link's place could
    // not pass for a rewrite of the target.
    const auto loaded = ConfigurationStore(real).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QString typed = QStringLiteral("New one");
    QVERIFY(passwordhash::verifyAndWipe(loaded.value().passwordHash, typed));
}

void tst_Admin::failedOutputIsFailure_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");

    // A script that relies on the exit code must not take lost output for success, whichever
    // command did the printing.
    QTest::newRow("check") << QStringList{QStringLiteral("check")} << QByteArray();
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QByteArray();
    QTest::newRow("help encrypt") << QStringList{QStringLiteral("help"), QStringLiteral("encrypt")} << QByteArray();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QByteArray();
    // Here the command's own work may be done before its report is printed; the exit code must
    // still say that the output failed.
    QTest::newRow("init, its report") << QStringList{QStringLiteral("init"), QStringLiteral("--force"),
                                                     QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                                                     QStringLiteral("minimum")}
                                      << passwordLine;
}

void tst_Admin::failedOutputIsFailure()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    // On Linux every write to this device fails with ENOSPC, so a full disk can be had without
    // filling one and without being root.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("this system has no /dev/full");

    // Gives the check row a valid configuration, so its failure comes from the output and not from
    // the settings.
    QCOMPARE(setUp("kq").exitCode, 0);
    write(QStringLiteral("in.txt"), "AB");
    const Run run = admin(arguments, input, QStringLiteral("/dev/full"));
    QCOMPARE(run.exitCode, 1);
    // Errors go to a separate stream and still arrive. Output is often buffered, so such a failure
    // may show only when the buffer is flushed at the end; the tool has to look at that result
    // too.
    QVERIFY2(run.err.contains("cannot write the output: No space left on device"), run.err.constData());
}

void tst_Admin::namesNotUtf8Refused_data()
{
    QTest::addColumn<QStringList>("arguments"); // U+FFFD stands for the byte FF
    QTest::addColumn<QString>("name");          // as the message shows it
    const QString bad = QStringLiteral("bad\uFFFD.uni");
    const QString stdinPassword = QStringLiteral("--password-stdin");
    QTest::newRow("encrypt, OUT")
        << QStringList{QStringLiteral("encrypt"), QStringLiteral("in.txt"), bad, stdinPassword} << bad;
    QTest::newRow("decrypt, OUT")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("doc.uni"), bad, stdinPassword} << bad;
    QTest::newRow("keygen --secret-key FILE")
        << QStringList{QStringLiteral("keygen"), QStringLiteral("--secret-key"), QStringLiteral("bad\uFFFD.key"),
                       stdinPassword, QStringLiteral("--kdf-strength"), QStringLiteral("minimum")}
        << QStringLiteral("bad\uFFFD.key");
    // The option and its value are one argument here, joined by an equals sign, so the check has
    // to work on the value after it is split off. The secret key's name in the same row is a good
    // one.
    QTest::newRow("keygen --public-key=FILE")
        << QStringList{QStringLiteral("keygen"), QStringLiteral("--secret-key"), QStringLiteral("sign.key"),
                       QStringLiteral("--public-key=bad\uFFFD.pub"), stdinPassword, QStringLiteral("--kdf-strength"),
                       QStringLiteral("minimum")}
        << QStringLiteral("bad\uFFFD.pub");
    // The bad name is that of the document, which exists. The signature's name is made from it and
    // would inherit the damage.
    QTest::newRow("sign, DOC.minisig beside DOC")
        << QStringList{QStringLiteral("sign"), bad, QStringLiteral("--secret-key"), QStringLiteral("sign.key"),
                       stdinPassword}
        << bad;
}

// A name whose bytes are not UTF-8 reaches the program with U+FFFD in their
// place: the file made would have another name. Refused as the window does.
void tst_Admin::namesNotUtf8Refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QCOMPARE(setUp("kq").exitCode, 0);
    write(QStringLiteral("in.txt"), "AB");
    write(QStringLiteral("doc.uni"), "\xFF\xFE");
    // The document sign is given, under its own bytes; the other commands make theirs.
    const QByteArray raw = QFile::encodeName(m_dir->path()) + "/bad\xFF.uni";
    // Builds the name from raw bytes because a QString cannot carry the byte FF through. If open
    // fails it returns -1, close then fails as well, and the comparison catches both.
    if (arguments.constFirst() == QLatin1String("sign"))
        QCOMPARE(::close(::open(raw.constData(), O_WRONLY | O_CREAT, 0644)), 0);
    // Runs on every way out, also when a check below returns early. Cleaning up by names read
    // through QDir would pass over this file, as its name is not UTF-8.
    const auto removeIt = qScopeGuard([raw] { ::unlink(raw.constData()); });
    // Taken after the inputs and the sign document are made, so that anything new at the end is
    // the tool's doing.
    const QStringList before = testhelpers::rawEntries(m_dir->path());

    // The password is given twice, so that a command that reads a second line does not fail for
    // want of input and hide the refusal being tested.
    const Run run = adminWithByteFF(arguments, passwordLine + passwordLine);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(name.toUtf8() + ": the name cannot be used: the system holds it in bytes that are not "
                                              "valid UTF-8"),
             run.err.constData());
    // Nothing may appear under the mangled name or any other. In the row with the bad public key
    // this also means that sign.key was not written, although its own name is fine.
    QCOMPARE(testhelpers::rawEntries(m_dir->path()), before);
}

// Command lines that are wrong in themselves, whatever files or settings exist: commands, options,
// option values and the number of arguments.
void tst_Admin::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("unknown global option") << QStringList{QStringLiteral("--frob"), QStringLiteral("check")};
    QTest::newRow("--config without a file") << QStringList{QStringLiteral("--config")};
    QTest::newRow("unknown command option") << QStringList{QStringLiteral("init"), QStringLiteral("--frob")};
    QTest::newRow("bad hash strength") << QStringList{QStringLiteral("init"), QStringLiteral("--hash-strength"),
                                                      QStringLiteral("strong")};
    QTest::newRow("encrypt with one file") << QStringList{QStringLiteral("encrypt"), QStringLiteral("in.txt")};
    // None of these three files exists, so the count has to be judged before any of them is
    // opened; otherwise the exit code would be that of a failed run.
    QTest::newRow("decrypt with three files") << QStringList{QStringLiteral("decrypt"), QStringLiteral("a"),
                                                             QStringLiteral("b"), QStringLiteral("c")};
    // Each option is valid alone and both files are given, so only the contradiction between the
    // two can be the error.
    QTest::newRow("--ascii and --unicode") << QStringList{QStringLiteral("encrypt"), QStringLiteral("--ascii"),
                                                          QStringLiteral("--unicode"), QStringLiteral("in.txt"),
                                                          QStringLiteral("out.uni")};
    QTest::newRow("cat without a document") << QStringList{QStringLiteral("cat")};
    QTest::newRow("check with an argument") << QStringList{QStringLiteral("check"), QStringLiteral("extra")};
    QTest::newRow("help on no such command") << QStringList{QStringLiteral("help"), QStringLiteral("frobnicate")};
}

void tst_Admin::badUsage()
{
    QFETCH(QStringList, arguments);
    write(QStringLiteral("in.txt"), "AB");
    const Run run = admin(arguments, passwordLine);
    // Wrong usage exits with 2, while the commands that were understood but failed exit with 1 in
    // the tests above. Scripts can tell the two apart.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("quorvale-admin: "), run.err.constData());
    // The complaint goes to standard error alone, so a caller that captures the output does not
    // take it for a result.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(userFile()));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.uni"))));
}

void tst_Admin::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    const QString global = QStringLiteral("Usage: quorvale-admin [--config FILE] COMMAND [options]");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << global;
    QTest::newRow("help") << QStringList{QStringLiteral("help")} << global;
    // Together with the two general rows this makes 6 x 3 + 2 = 20 rows. A command added here gets
    // its three spellings tested without further work.
    const QStringList commands{QStringLiteral("init"), QStringLiteral("passwd"), QStringLiteral("encrypt"),
                               QStringLiteral("decrypt"), QStringLiteral("cat"), QStringLiteral("check")};
    for (const QString &command : commands) {
        const QByteArray name = command.toLatin1();
        const QString usage = QStringLiteral("Usage: quorvale-admin [--config FILE] %1 [options]").arg(command);
        // addRow formats the row's name as printf does and wants a plain char pointer, hence the
        // byte array, which stays alive for all three calls.
        QTest::addRow("help %s", name.constData()) << QStringList{QStringLiteral("help"), command} << usage;
        QTest::addRow("%s --help", name.constData()) << QStringList{command, QStringLiteral("--help")} << usage;
        QTest::addRow("--help %s", name.constData()) << QStringList{QStringLiteral("--help"), command} << usage;
    }
}

void tst_Admin::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    // No configuration has been written in this test, so help must not depend on one.
    const Run run = admin(arguments);
    QCOMPARE(run.exitCode, 0);
    // Help that was asked for is a result: it goes to standard output with exit code 0, the
    // reverse of what badUsage expects.
    QVERIFY(run.err.isEmpty());
    QVERIFY2(run.out.startsWith(usage.toUtf8()), run.out.constData());
    QVERIFY(run.out.contains("--config"));
}

// Runs the tests under QCoreApplication, so they need no display. The moc file is included after
// it because a class with Q_OBJECT that is defined in a source file needs its generated code in
// the same translation unit.
QTEST_GUILESS_MAIN(tst_Admin)
#include "tst_admin.moc"
