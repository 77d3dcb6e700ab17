// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"
#include "configuration.h"
#include "docfile.h"
#include "passwordhash.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testhelpers::readAll;
using testhelpers::unicodeBytes;

// quorvale-admin run as a script would run it: the built program in a
// QProcess with a private home, configuration folders and working folder.
class tst_Admin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void initWritesConfiguration();
    void initMakesFreshKeys();
    void initKeepsExistingFileUnlessForced();
    void initRefuses_data();
    void initRefuses();
    void explicitConfigFile();
    void checkShowsSourcesNotSecrets();
    void checkReportsBrokenConfiguration();

    void encryptAscii_data();
    void encryptAscii();
    void roundTrip_data();
    void roundTrip();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void missingInputIsNotCreated_data();
    void missingInputIsNotCreated();
    void unwritableOutput();
    void passwdChangesPassword();

    void badUsage_data();
    void badUsage();
    void help_data();
    void help();

private:
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run admin(const QStringList &arguments, const QByteArray &input = QByteArray()) const;
    // init with the key in a key file and the test password, fast hash.
    Run setUp(const QByteArray &key, const QStringList &extra = {}) const;
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString userFile() const { return path(QStringLiteral("home/.config/Quorvale/quorvale.conf")); }
    void write(const QString &relative, const QByteArray &bytes) const;
    // Owner, group and others; not Qt's bits for the user running the test.
    static QFileDevice::Permissions mode(const QString &file)
    {
        return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

static const QByteArray password = "Adm1n pass\xC3\xA9";
static const QByteArray passwordLine = password + '\n';

void tst_Admin::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("sys"))));
}

tst_Admin::Run tst_Admin::admin(const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("sys")));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(QUORVALE_ADMIN_PATH), arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

tst_Admin::Run tst_Admin::setUp(const QByteArray &key, const QStringList &extra) const
{
    write(QStringLiteral("key.txt"), key + "\n");
    return admin(QStringList{QStringLiteral("init"), QStringLiteral("--key-file"), path(QStringLiteral("key.txt")),
                             QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                             QStringLiteral("minimum")}
                     + extra,
                 passwordLine);
}

void tst_Admin::write(const QString &relative, const QByteArray &bytes) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
}

void tst_Admin::initWritesConfiguration()
{
    const Run run = setUp("kq", {QStringLiteral("--start-folder"), path(QStringLiteral("sys"))});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(mode(userFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, QStringLiteral("kq"));
    QCOMPARE(loaded.value().startFolder, path(QStringLiteral("sys")));
    QCOMPARE(loaded.value().codePage, QStringLiteral("windows-1252"));
    QVERIFY(!readAll(userFile()).contains(password));
    QString typed = QString::fromUtf8(password);
    QVERIFY(passwordhash::verifyAndWipe(loaded.value().passwordHash, typed));
}

void tst_Admin::initMakesFreshKeys()
{
    const QStringList arguments{QStringLiteral("init"), QStringLiteral("--password-stdin"),
                                QStringLiteral("--hash-strength"), QStringLiteral("minimum"), QStringLiteral("--force")};
    QCOMPARE(admin(arguments, passwordLine).exitCode, 0);
    const auto first = ConfigurationStore(userFile()).load();
    QVERIFY2(first.ok(), qPrintable(first.error().message()));
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-z]{31}$")).match(first.value().key).hasMatch(),
             qPrintable(first.value().key));
    QCOMPARE(first.value().startFolder, path(QStringLiteral("home"))); // the default

    QCOMPARE(admin(arguments, passwordLine).exitCode, 0);
    const auto second = ConfigurationStore(userFile()).load();
    QVERIFY(second.ok());
    QVERIFY(second.value().key != first.value().key);
}

void tst_Admin::initKeepsExistingFileUnlessForced()
{
    QCOMPARE(setUp("first").exitCode, 0);
    const QByteArray before = readAll(userFile());

    const Run kept = setUp("second");
    QCOMPARE(kept.exitCode, 1);
    QCOMPARE(kept.err.count('\n'), 1);
    QVERIFY2(kept.err.contains("--force"), kept.err.constData());
    QCOMPARE(readAll(userFile()), before);

    QCOMPARE(setUp("second", {QStringLiteral("--force")}).exitCode, 0);
    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY(loaded.ok());
    QCOMPARE(loaded.value().key, QStringLiteral("second"));
}

void tst_Admin::initRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const QStringList fast{QStringLiteral("init"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                           QStringLiteral("minimum")};
    QTest::newRow("unknown code page") << fast + QStringList{QStringLiteral("--code-page"), QStringLiteral("klingon")}
                                       << passwordLine << QByteArray("klingon");
    QTest::newRow("missing key file") << fast + QStringList{QStringLiteral("--key-file"), QStringLiteral("nokey.txt")}
                                      << passwordLine << QByteArray("nokey.txt");
    QTest::newRow("empty key file") << fast + QStringList{QStringLiteral("--key-file"), QStringLiteral("empty.txt")}
                                    << passwordLine << QByteArray("empty.txt");
    QTest::newRow("empty password") << fast << QByteArray("\n") << QByteArray("empty");
    QTest::newRow("no password at all") << fast << QByteArray() << QByteArray("standard input");
    QTest::newRow("no terminal") << QStringList{QStringLiteral("init")} << QByteArray() << QByteArray("--password-stdin");
}

void tst_Admin::initRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    if (QTest::currentDataTag() == QLatin1String("no terminal") && QFile::exists(QStringLiteral("/dev/tty"))) {
        QFile tty(QStringLiteral("/dev/tty"));
        if (tty.open(QIODevice::ReadWrite))
            QSKIP("this test runs on a terminal, which the tool would ask");
    }
    write(QStringLiteral("empty.txt"), "\nsecond line\n");
    const Run run = admin(arguments, input);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(expected), run.err.constData());
    QVERIFY(!QFile::exists(userFile()));
}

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
    QVERIFY(!QFile::exists(userFile()));

    write(QStringLiteral("in.txt"), "AB");
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                           QStringLiteral("--config"), file, QStringLiteral("--password-stdin")},
                          passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6));
}

void tst_Admin::checkShowsSourcesNotSecrets()
{
    QCOMPARE(setUp("distinctive-key-value").exitCode, 0);
    const QString installation = path(QStringLiteral("sys/Quorvale/quorvale.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(installation).absolutePath()));
    write(QStringLiteral("sys/Quorvale/quorvale.conf"), "[files]\ncodePage=windows-1250\n");
    // The user's file sets the code page too; drop it so the installation's shows.
    {
        QSettings user(userFile(), QSettings::IniFormat);
        user.remove(QStringLiteral("files/codePage"));
    }

    const Run run = admin({QStringLiteral("check")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains(QStringLiteral("cipher/key: set, 21 characters, from ") + userFile()), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("admin/passwordHash: set, from ") + userFile()), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("files/codePage: windows-1250, from ") + installation), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("files/startFolder: ") + path(QStringLiteral("home"))), qPrintable(out));

    const auto loaded = ConfigurationStore(userFile()).load();
    QVERIFY(loaded.ok());
    QVERIFY(!run.out.contains("distinctive-key-value"));
    QVERIFY(!run.out.contains(loaded.value().passwordHash.toLatin1()));
    QVERIFY(!run.out.contains("$argon2"));
}

void tst_Admin::checkReportsBrokenConfiguration()
{
    Run run = admin({QStringLiteral("check")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(QFile::encodeName(userFile()) + ": no configuration file"), run.err.constData());
    QVERIFY2(run.err.contains("quorvale-admin init"), run.err.constData());

    write(QStringLiteral("bad.conf"), "[cipher]\nkey=\n");
    run = admin({QStringLiteral("--config"), QStringLiteral("bad.conf"), QStringLiteral("check")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("cipher/key is empty"), run.err.constData());
    QVERIFY2(run.err.contains("quorvale-admin --config " + QFile::encodeName(path(QStringLiteral("bad.conf"))) + " init"),
             run.err.constData());
}

void tst_Admin::encryptAscii_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Worked by hand with key "kq": the first unit meets 'q' (0x71), the second
    // 'k' (0x6B); each unit is byte-swapped, XORed, and written low byte first.
    // 'A' 0x0041 -> 0x4100 ^ 0x71 = 0x4171; 'B' 0x0042 -> 0x4200 ^ 0x6B = 0x426B.
    QTest::newRow("AB") << QStringLiteral("windows-1252") << QByteArray("AB")
                        << QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6);
    // 0x80 is U+20AC -> 0xAC20 ^ 0x71 = 0xAC51; 0x81 (undefined) is U+0081 -> 0x8100 ^ 0x6B = 0x816B.
    QTest::newRow("euro and an undefined byte") << QStringLiteral("windows-1252") << QByteArray("\x80\x81")
                                                << QByteArray("\xFF\xFE\x51\xAC\x6B\x81", 6);
    // CR 0x000D -> 0x0D00 ^ 0x71 = 0x0D71; LF 0x000A -> 0x0A00 ^ 0x6B = 0x0A6B.
    QTest::newRow("CR LF") << QStringLiteral("windows-1252") << QByteArray("\r\n")
                           << QByteArray("\xFF\xFE\x71\x0D\x6B\x0A", 6);
    // In windows-1251, 0xC0 is U+0410 -> 0x1004 ^ 0x71 = 0x1075.
    QTest::newRow("configured code page") << QStringLiteral("windows-1251") << QByteArray("\xC0")
                                          << QByteArray("\xFF\xFE\x75\x10", 4);
    QTest::newRow("empty file") << QStringLiteral("windows-1252") << QByteArray() << QByteArray("\xFF\xFE", 2);
}

void tst_Admin::encryptAscii()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    QCOMPARE(setUp("kq", {QStringLiteral("--code-page"), codePage}).exitCode, 0);
    write(QStringLiteral("in.txt"), input);
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                           QStringLiteral("--password-stdin")},
                          passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), expected);

    // The same through the library: read as the tool reads, then encrypt.
    const auto plain = ReadTextFile(path(QStringLiteral("in.txt")), Encoding::Ascii, codePage);
    QVERIFY(plain.ok());
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), unicodeBytes(EncryptText(plain.value(), u"kq")));
}

void tst_Admin::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    addAwkwardTexts();
}

void tst_Admin::roundTrip()
{
    QFETCH(QString, text);
    const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");
    QCOMPARE(setUp(key.toLatin1()).exitCode, 0);
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("plain.uni")), text).ok());

    Run run = admin({QStringLiteral("encrypt"), QStringLiteral("--unicode"), QStringLiteral("plain.uni"),
                     QStringLiteral("secret.uni"), QStringLiteral("--password-stdin")},
                    passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("secret.uni"))), unicodeBytes(EncryptText(text, key)));

    run = admin({QStringLiteral("decrypt"), QStringLiteral("secret.uni"), QStringLiteral("back.uni"),
                 QStringLiteral("--password-stdin")},
                passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("back.uni"))), unicodeBytes(text));
}

void tst_Admin::wrongPasswordRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");

    for (const QString &command : {QStringLiteral("encrypt"), QStringLiteral("decrypt")}) {
        const QByteArray name = command.toLatin1();
        QTest::addRow("%s, wrong", name.constData()) << command << QByteArray("wrong\n");
        QTest::addRow("%s, other case", name.constData()) << command << QByteArray(password).toLower() + '\n';
        QTest::addRow("%s, with a space", name.constData()) << command << password + " \n";
        QTest::addRow("%s, empty", name.constData()) << command << QByteArray("\n");
        QTest::addRow("%s, nothing on stdin", name.constData()) << command << QByteArray();
    }
}

void tst_Admin::wrongPasswordRefused()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);

    QCOMPARE(setUp("kq").exitCode, 0);
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("in.uni")), u"text").ok());
    const Run run = admin({command, QStringLiteral("in.uni"), QStringLiteral("out.uni"), QStringLiteral("--password-stdin")},
                          input);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(!QFile::exists(path(QStringLiteral("out.uni"))));
}

void tst_Admin::missingInputIsNotCreated_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("encrypt") << QStringList{QStringLiteral("encrypt"), QStringLiteral("missing.txt")};
    QTest::newRow("encrypt --unicode") << QStringList{QStringLiteral("encrypt"), QStringLiteral("--unicode"),
                                                      QStringLiteral("missing.txt")};
    QTest::newRow("decrypt") << QStringList{QStringLiteral("decrypt"), QStringLiteral("missing.txt")};
}

void tst_Admin::missingInputIsNotCreated()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(setUp("kq").exitCode, 0);
    const Run run = admin(arguments << QStringLiteral("out.uni") << QStringLiteral("--password-stdin"), passwordLine);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("missing.txt"), run.err.constData());
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.uni"))));
}

void tst_Admin::unwritableOutput()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    write(QStringLiteral("in.txt"), "AB");
    write(QStringLiteral("plain"), "a regular file");
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("plain/out.uni"),
                           QStringLiteral("--password-stdin")},
                          passwordLine);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("plain/out.uni"), run.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("plain"))), QByteArray("a regular file"));
}

void tst_Admin::passwdChangesPassword()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    const QStringList passwd{QStringLiteral("passwd"), QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                             QStringLiteral("minimum")};
    const QByteArray before = readAll(userFile());

    Run run = admin(passwd, "not it\nNew one\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("wrong administrator password"), run.err.constData());
    QCOMPARE(readAll(userFile()), before);

    run = admin(passwd, passwordLine + "New one\n");
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(mode(userFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    write(QStringLiteral("in.txt"), "AB");
    const QStringList encrypt{QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                              QStringLiteral("--password-stdin")};
    QCOMPARE(admin(encrypt, passwordLine).exitCode, 1);
    QCOMPARE(admin(encrypt, "New one\n").exitCode, 0);
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6)); // key kept
}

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
    QTest::newRow("decrypt with three files") << QStringList{QStringLiteral("decrypt"), QStringLiteral("a"),
                                                             QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("--ascii and --unicode") << QStringList{QStringLiteral("encrypt"), QStringLiteral("--ascii"),
                                                          QStringLiteral("--unicode"), QStringLiteral("in.txt"),
                                                          QStringLiteral("out.uni")};
    QTest::newRow("check with an argument") << QStringList{QStringLiteral("check"), QStringLiteral("extra")};
    QTest::newRow("help on no such command") << QStringList{QStringLiteral("help"), QStringLiteral("frobnicate")};
}

void tst_Admin::badUsage()
{
    QFETCH(QStringList, arguments);
    write(QStringLiteral("in.txt"), "AB");
    const Run run = admin(arguments, passwordLine);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("quorvale-admin: "), run.err.constData());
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
    const QStringList commands{QStringLiteral("init"), QStringLiteral("passwd"), QStringLiteral("encrypt"),
                               QStringLiteral("decrypt"), QStringLiteral("check")};
    for (const QString &command : commands) {
        const QByteArray name = command.toLatin1();
        const QString usage = QStringLiteral("Usage: quorvale-admin [--config FILE] %1 [options]").arg(command);
        QTest::addRow("help %s", name.constData()) << QStringList{QStringLiteral("help"), command} << usage;
        QTest::addRow("%s --help", name.constData()) << QStringList{command, QStringLiteral("--help")} << usage;
        QTest::addRow("--help %s", name.constData()) << QStringList{QStringLiteral("--help"), command} << usage;
    }
}

void tst_Admin::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const Run run = admin(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY2(run.out.startsWith(usage.toUtf8()), run.out.constData());
    QVERIFY(run.out.contains("--config"));
}

QTEST_GUILESS_MAIN(tst_Admin)
#include "tst_admin.moc"
