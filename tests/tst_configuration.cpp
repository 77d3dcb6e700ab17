// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "configuration.h"
#include "configurationfile.h"
#include "passwordhash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Checks how the INI configuration is found, read, judged and written, using real files in a
// temporary folder. Before each row init makes a new folder and points HOME and the XDG variables
// into it, so that a ConfigurationStore without a path looks in the test's own "sys", "user" and
// "home". Loading tests put files there with write() and ini(), then compare values, the source
// recorded for each value, warnings or error text. Saving tests go through the store, then examine
// modes, owners, links and bytes, or load the file again. Rows that must give a file to another
// user or group are skipped unless run as root.
class tst_Configuration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void loadExplicitFile();
    void codePageDefaultsToWindows1252();
    void standardLocations();
    void userFileOverridesValueByValue();
    void firstXdgConfigDirWins();
    void brokenValues_data();
    void brokenValues();
    void problemNamesTheFileItIsIn();
    void missingStartFolderIsAWarning();
    void unquotedHashIsAccepted();
    void signingSettings_data();
    void signingSettings();
    void installationHoldsPublicKey();
    void unusableFiles_data();
    void unusableFiles();
    void ownFilesAreUsed_data();
    void ownFilesAreUsed();
    void installationHoldsPasswordHash_data();
    void installationHoldsPasswordHash();
    void userFileReadableByOthers_data();
    void userFileReadableByOthers();

    void saveRoundTrip();
    void saveGivesInstallationFileReadableMode();
    void saveFailures_data();
    void saveFailures();
    void savePasswordHashKeepsOtherSettings();
    void savePasswordHashChangesNothingElse_data();
    void savePasswordHashChangesNothingElse();
    void saveKeepsAwkwardKeys_data();
    void saveKeepsAwkwardKeys();
    void rewriteThatReadsBackOtherwiseIsRefused();
    void saveModesIgnoreUmask_data();
    void saveModesIgnoreUmask();
    void saveFollowsSymlink_data();
    void saveFollowsSymlink();
    void rootKeepsTheOwner();


private:
    // Usable only after init has run. The _data functions run before it and would get the previous
    // test's folder or none, which is why their tables hold placeholders such as %DIR%.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString write(const QString &relative, const QByteArray &text) const;
    QByteArray ini(const QString &key, const QString &folder, const QString &codePage = QString()) const;
    // QFile::permissions reports the rights of the current user next to those of the owner, so
    // both pairs of flags are needed for an exact comparison with mode 0600.
    static QFileDevice::Permissions mode0600()
    {
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    }

    // init replaces it for each row; the old object then goes and removes its folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_hash; // of "Secret", with the minimum limits
};

void tst_Configuration::initTestCase()
{
    // Argon2 is slow by design, so one hash with the lowest limits is made for all tests. It has
    // to exist before the _data functions that build it into their rows, and initTestCase runs
    // ahead of those.
    m_hash = passwordhash::hash(QStringLiteral("Secret"), passwordhash::Strength::Minimum);
    QVERIFY(m_hash.startsWith(QLatin1String("$argon2id$")));
}

// Every test gets its own folders and a home that is not the real one.
void tst_Configuration::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // path() builds on this folder, so it has to be there before the variables below are set from
    // it.
    QVERIFY(m_dir->isValid());
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("user"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("sys"))));
    // Only home is created. "sys" and "user" appear when a test writes into them, so a standard
    // location without a file is the normal case here.
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
}

QString tst_Configuration::write(const QString &relative, const QByteArray &text) const
{
    const QString file = path(relative);
    // Creates the folders on the way, so that callers can name a file such as
    // sys/Quorvale/quorvale.conf directly.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // QVERIFY returns without a value and cannot be used in a function that returns one. Going on
    // without the fixture would only lead to misleading failures later.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        qFatal("cannot write the fixture %s", qPrintable(file));
    out.close();
    QFile::setPermissions(file, mode0600()); // as init writes it: others cannot read it
    return file;
}

QByteArray tst_Configuration::ini(const QString &key, const QString &folder, const QString &codePage) const
{
    // The hash is quoted because it holds commas, at which the INI reader splits a value. Key and
    // folder go in as they are, so callers pass only text that needs no quoting or escaping. An
    // empty key gives the line "key=", which is a set but empty value.
    QByteArray text = "[cipher]\nkey=" + key.toUtf8() + "\n[admin]\npasswordHash=\"" + m_hash.toLatin1()
        + "\"\n[files]\nstartFolder=" + folder.toUtf8() + "\n";
    // Still belongs to [files], the last section opened above. As the text ends with a line end,
    // callers can append sections of their own.
    if (!codePage.isEmpty())
        text += "codePage=" + codePage.toUtf8() + "\n";
    return text;
}

void tst_Configuration::loadExplicitFile()
{
    const QString home = path(QStringLiteral("home"));
    const QString file = write(QStringLiteral("q.conf"), ini(QStringLiteral("k3y"), home, QStringLiteral("windows-1250")));

    const ConfigurationStore store(file);
    // A path given to the constructor replaces the standard locations, for reading as well as for
    // writing.
    QCOMPARE(store.files(), QStringList{file});
    QCOMPARE(store.writableFile(), file);
    const auto loaded = store.load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const Configuration &c = loaded.value();
    QCOMPARE(c.key, QStringLiteral("k3y"));
    QCOMPARE(c.passwordHash, m_hash);
    QCOMPARE(c.startFolder, home);
    QCOMPARE(c.codePage, QStringLiteral("windows-1250"));
    // Each value carries the file it came from, and with one file that is the same for all four.
    for (const QString &source : {c.keySource, c.passwordHashSource, c.startFolderSource, c.codePageSource})
        QCOMPARE(source, file);
    // Holds because the start folder exists and write() left the file with mode 0600; either one
    // being different would draw a warning.
    QVERIFY(c.warnings.isEmpty());
}

void tst_Configuration::codePageDefaultsToWindows1252()
{
    const QString file = write(QStringLiteral("q.conf"), ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    const auto loaded = ConfigurationStore(file).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().codePage, QStringLiteral("windows-1252"));
    // The default comes from no file, so it has no source either.
    QVERIFY(loaded.value().codePageSource.isEmpty());
}

void tst_Configuration::standardLocations()
{
    const ConfigurationStore store;
    const QString user = path(QStringLiteral("user/Quorvale/quorvale.conf"));
    // Weakest first: the user's file is last because its values are laid over the installation's.
    QCOMPARE(store.files(), (QStringList{path(QStringLiteral("sys/Quorvale/quorvale.conf")), user}));
    QCOMPARE(store.writableFile(), user);

    // Unset or relative XDG variables fall back to ~/.config and /etc/xdg.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    qunsetenv("XDG_CONFIG_DIRS");
    // The store was made before the variables changed, yet it must answer with the new paths. So
    // files() has to read the environment on each call and not keep what it saw at construction.
    QCOMPARE(store.files(), (QStringList{QStringLiteral("/etc/xdg/Quorvale/quorvale.conf"),
                                         path(QStringLiteral("home/.config/Quorvale/quorvale.conf"))}));
}

void tst_Configuration::userFileOverridesValueByValue()
{
    const QString home = path(QStringLiteral("home"));
    // A complete configuration. /srv/logs need not exist, because the user's folder replaces it
    // before the result is compared.
    const QString installation = write(QStringLiteral("sys/Quorvale/quorvale.conf"),
                                       ini(QStringLiteral("system-key"), QStringLiteral("/srv/logs"),
                                           QStringLiteral("windows-1250")));
    // Sets two values and leaves out the hash and the code page, so that both have to come through
    // from the installation's file, each with that file as its source.
    const QString user = write(QStringLiteral("user/Quorvale/quorvale.conf"),
                               "[cipher]\nkey=user-key\n[files]\nstartFolder=" + home.toUtf8() + "\n");

    const auto loaded = ConfigurationStore().load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const Configuration &c = loaded.value();
    QCOMPARE(c.key, QStringLiteral("user-key"));
    QCOMPARE(c.keySource, user);
    QCOMPARE(c.startFolder, home);
    QCOMPARE(c.startFolderSource, user);
    QCOMPARE(c.passwordHash, m_hash);
    QCOMPARE(c.passwordHashSource, installation);
    QCOMPARE(c.codePage, QStringLiteral("windows-1250"));
    QCOMPARE(c.codePageSource, installation);
}

void tst_Configuration::firstXdgConfigDirWins()
{
    // In XDG_CONFIG_DIRS the first folder has precedence, the reverse of the order in which
    // files() lists them.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("first")) + QLatin1Char(':')
                                                 + path(QStringLiteral("second"))));
    const QString home = path(QStringLiteral("home"));
    // Holds the key alone. Loading succeeds only if the remaining values are taken from the second
    // folder's file.
    const QString first = write(QStringLiteral("first/Quorvale/quorvale.conf"), "[cipher]\nkey=first\n");
    write(QStringLiteral("second/Quorvale/quorvale.conf"), ini(QStringLiteral("second"), home));

    const ConfigurationStore store;
    // With "first:second" in the variable, "second" must head the list, as the weaker of the two.
    QCOMPARE(store.files().first(), path(QStringLiteral("second/Quorvale/quorvale.conf")));
    const auto loaded = store.load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, QStringLiteral("first"));
    QCOMPARE(loaded.value().keySource, first);
}

void tst_Configuration::brokenValues_data()
{
    // %DIR% stands for the test's folder, which exists only once the test runs.
    QTest::addColumn<QByteArray>("text"); // null: no file at all
    QTest::addColumn<QStringList>("expected");

    const QByteArray hash = "passwordHash=\"" + m_hash.toLatin1() + "\"\n";
    const QByteArray folder = "startFolder=%DIR%/home\n";
    // The command the message proposes. It repeats the --config path, as otherwise init would work
    // on the standard location instead.
    const QString fix = QStringLiteral("quorvale-admin --config %DIR%/q.conf init");

    QTest::newRow("missing file") << QByteArray()
                                  << QStringList{QStringLiteral("no configuration file"),
                                                 QStringLiteral("only with the key they were encrypted with"),
                                                 QStringLiteral("installation's file, %DIR%/q.conf"),
                                                 QStringLiteral("Only for a new installation, create one with: ") + fix};
    // An empty text, unlike the null one above, does create a file. It is read and reported value
    // by value, not as a file that is not there.
    QTest::newRow("empty file") << QByteArray("")
                                << QStringList{QStringLiteral("cipher/key is not set"),
                                               QStringLiteral("admin/passwordHash is not set"),
                                               QStringLiteral("files/startFolder is not set"), fix};
    QTest::newRow("empty key") << "[cipher]\nkey=\n[admin]\n" + hash + "[files]\n" + folder
                               << QStringList{QStringLiteral("cipher/key is empty"), fix};
    // The comma splits the value into a list. A hash in that state is joined again, as
    // unquotedHashIsAccepted shows, but a key is refused.
    QTest::newRow("key with unquoted comma")
        << "[cipher]\nkey=a, b\n[admin]\n" + hash + "[files]\n" + folder
        << QStringList{QStringLiteral("cipher/key holds a comma outside double quotes")};
    // A password in plain text where its hash belongs must be turned down, not compared as it
    // stands.
    QTest::newRow("bad hash") << "[cipher]\nkey=k\n[admin]\npasswordHash=Secret\n[files]\n" + folder
                              << QStringList{QStringLiteral("admin/passwordHash is not a password hash"), fix};
    // Starts like a real hash but lacks its last ten characters, so a look at the beginning alone
    // would not catch it.
    QTest::newRow("truncated hash")
        << "[cipher]\nkey=k\n[admin]\npasswordHash=\"" + m_hash.chopped(10).toLatin1() + "\"\n[files]\n" + folder
        << QStringList{QStringLiteral("admin/passwordHash is not a password hash"), fix};
    QTest::newRow("relative start folder")
        << "[cipher]\nkey=k\n[admin]\n" + hash + "[files]\nstartFolder=logs\n"
        << QStringList{QStringLiteral("files/startFolder \"logs\" is not an absolute folder path"), fix};
    QTest::newRow("empty start folder")
        << "[cipher]\nkey=k\n[admin]\n" + hash + "[files]\nstartFolder=\n"
        << QStringList{QStringLiteral("files/startFolder \"\" is not an absolute folder path")};
    QTest::newRow("unknown code page")
        << "[cipher]\nkey=k\n[admin]\n" + hash + "[files]\n" + folder + "codePage=klingon\n"
        << QStringList{QStringLiteral("files/codePage \"klingon\" is not a code page known here"), fix};
    // Ends inside an open [highlight] section, so the rows below only append rule lines.
    // Everything before that is valid, and the rule is the one thing to complain about.
    const QByteArray valid = "[cipher]\nkey=k\n[admin]\n" + hash + "[files]\n" + folder + "[highlight]\n";
    // In the file a rule's settings read 1\pattern, 1\colour and so on. Rule 1 is in order here,
    // so the message has to pick out number 2.
    QTest::newRow("highlight rule with a bad regular expression")
        << valid + "1\\pattern=a\n1\\colour=#102030\n2\\pattern=(unclosed\n2\\options=regex\n2\\colour=#ff0000\n"
        << QStringList{QStringLiteral("[highlight] rule 2: the pattern is not a valid regular expression: "),
                       QStringLiteral("Correct the rule, or remove it")};
    // There are no rules 1 and 2, so the message must give the number written in the file, not a
    // count of the rules read.
    QTest::newRow("highlight rule without a colour")
        << valid + "3\\pattern=x\n" << QStringList{QStringLiteral("[highlight] rule 3: the colour \"\" is not")};
    QTest::newRow("highlight rule with a named colour")
        << valid + "1\\pattern=x\n1\\colour=red\n"
        << QStringList{QStringLiteral("[highlight] rule 1: the colour \"red\" is not of the form #RRGGBB")};
    QTest::newRow("highlight rule with an unknown option")
        << valid + "1\\pattern=x\n1\\colour=#000000\n1\\options=bold\n"
        << QStringList{QStringLiteral("[highlight] rule 1: the option \"bold\" is none of case, words, regex")};
    QTest::newRow("highlight rule with an empty pattern")
        << valid + "1\\pattern=\n1\\colour=#000000\n"
        << QStringList{QStringLiteral("[highlight] rule 1: the pattern is missing or empty")};
    QTest::newRow("highlight rule painting neither background nor text")
        << valid + "1\\pattern=x\n1\\colour=#000000\n1\\paint=border\n"
        << QStringList{QStringLiteral("[highlight] rule 1: paint \"border\" is neither background nor text")};
    QTest::newRow("highlight setting without a rule number")
        << valid + "pattern=x\n" << QStringList{QStringLiteral("[highlight] pattern: not a rule's setting")};
    // Four faulty values in one file. All must be in the one message, so loading may not stop at
    // the first.
    QTest::newRow("every problem at once")
        << QByteArray("[cipher]\nkey=\n[admin]\npasswordHash=x\n[files]\nstartFolder=a\ncodePage=b\n")
        << QStringList{QStringLiteral("cipher/key"), QStringLiteral("admin/passwordHash"),
                       QStringLiteral("files/startFolder"), QStringLiteral("files/codePage")};
}

void tst_Configuration::brokenValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);

    const QString file = path(QStringLiteral("q.conf"));
    // isNull, not isEmpty: the "empty file" row must still be written. The folder's path goes in
    // only now, because it was not known when the table was built.
    if (!text.isNull())
        write(QStringLiteral("q.conf"), text.replace("%DIR%", QFile::encodeName(m_dir->path())));
    const auto loaded = ConfigurationStore(file).load();
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().path, file);
    const QString message = loaded.error().message();
    // The message has to stay a single line, however many problems it lists.
    QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    // Taken by value, because replace() changes the string in place.
    for (QString part : expected)
        QVERIFY2(message.contains(part.replace(QLatin1String("%DIR%"), m_dir->path())), qPrintable(message));
}

void tst_Configuration::problemNamesTheFileItIsIn()
{
    const QString installation = write(QStringLiteral("sys/Quorvale/quorvale.conf"),
                                       "[files]\ncodePage=klingon\n");
    // The empty key is this file's only problem; the unknown code page sits in the installation's
    // file. One load thus meets a problem in each.
    const QString user = write(QStringLiteral("user/Quorvale/quorvale.conf"),
                               ini(QStringLiteral(""), path(QStringLiteral("home"))));

    const auto loaded = ConfigurationStore().load();
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error().path, user); // the key's problem comes first
    const QString reason = loaded.error().reason;
    QVERIFY2(reason.contains(QStringLiteral("cipher/key is empty")), qPrintable(reason));
    // error().path can name one file only, so a problem from another file has to carry its own
    // path inside the reason.
    QVERIFY2(reason.contains(installation + QStringLiteral(": files/codePage \"klingon\"")), qPrintable(reason));
    // The files came from the standard locations, so the proposed command has no --config, unlike
    // the one in brokenValues.
    QVERIFY2(reason.contains(QStringLiteral("quorvale-admin init")), qPrintable(reason));
}

void tst_Configuration::missingStartFolderIsAWarning()
{
    // An absolute path that nothing has created. The folder may turn up later, for instance on a
    // drive not yet mounted, so loading succeeds and only warns.
    const QString gone = path(QStringLiteral("gone"));
    const QString file = write(QStringLiteral("q.conf"), ini(QStringLiteral("k"), gone));
    const auto loaded = ConfigurationStore(file).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().warnings.size(), 1);
    const QString warning = loaded.value().warnings.first();
    QVERIFY2(warning.startsWith(file + QStringLiteral(": files/startFolder")), qPrintable(warning));
    QVERIFY2(warning.contains(QStringLiteral("does not exist")), qPrintable(warning));
}

// A hash pasted into the file by hand, without quotes, still loads: its commas
// make the INI reader split it, and joining restores it.
void tst_Configuration::unquotedHashIsAccepted()
{
    // Without a comma in the hash nothing would be split, and the test would pass without showing
    // anything.
    QVERIFY(m_hash.contains(QLatin1Char(',')));
    const QString file = write(QStringLiteral("q.conf"),
                               "[cipher]\nkey=k\n[admin]\npasswordHash=" + m_hash.toLatin1() + "\n[files]\nstartFolder="
                                   + QFile::encodeName(path(QStringLiteral("home"))) + "\n");
    const auto loaded = ConfigurationStore(file).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().passwordHash, m_hash);
}

void tst_Configuration::unusableFiles_data()
{
    // How the file is made unusable, and what the message must say. None of
    // these may block or be read without end, and root is refused as well.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");

    const QString fileFix = QStringLiteral("chmod go-w %FILE%");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringList{QStringLiteral("is not a regular file")};
    QTest::newRow("character device") << QStringLiteral("device") << QStringList{QStringLiteral("is not a regular file")};
    QTest::newRow("larger than 1 MiB") << QStringLiteral("huge") << QStringList{QStringLiteral("is larger than")};
    QTest::newRow("file others can write")
        << QStringLiteral("0666") << QStringList{QStringLiteral("changed by users other than its owner"), fileFix};
    QTest::newRow("file a shared group can write")
        << QStringLiteral("shared 0620") << QStringList{QStringLiteral("changed by users other than its owner"), fileFix};
    // The file itself keeps mode 0600. Write access to the folder is enough to replace a file in
    // it, so the folder is judged as well.
    QTest::newRow("folder others can write")
        << QStringLiteral("folder 0777")
        << QStringList{QStringLiteral("its folder %DIR%/conf can be changed"), QStringLiteral("chmod go-w %DIR%/conf")};
    // Another user could have planted these, or change them yet.
    QTest::newRow("installation's file owned by another user")
        << QStringLiteral("installation's file, owner 65534")
        << QStringList{QStringLiteral("is owned by "), QStringLiteral("(uid 65534), not by root or by you"),
                       QStringLiteral("chown root: %FILE%")};
    QTest::newRow("installation's folder owned by another user")
        << QStringLiteral("installation's folder, owner 65534")
        << QStringList{QStringLiteral("its folder %DIR%/sys/Quorvale is owned by "), QStringLiteral("(uid 65534)"),
                       QStringLiteral("chown root: %DIR%/sys/Quorvale")};
    QTest::newRow("another user's file in a sticky folder all can write")
        << QStringLiteral("sticky 1777, owner 65534")
        << QStringList{QStringLiteral("lies in %DIR%/conf, where any user can put files, and is owned by "),
                       QStringLiteral("(uid 65534), not by you")};
}

// The kind is both the row's choice of treatment and its data: its start picks the place or the
// treatment, and its end may hold an octal mode.
void tst_Configuration::unusableFiles()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);

    const bool installation = kind.startsWith(QLatin1String("installation's"));
    QString file = write(installation ? QStringLiteral("sys/Quorvale/quorvale.conf") : QStringLiteral("conf/q.conf"),
                         ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    // Tested first, since three rows with different beginnings end this way and would otherwise
    // reach the last branch, where the text is read as a number.
    if (kind.endsWith(QLatin1String("owner 65534"))) {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        // Either the file or the folder around it changes hands, never both, so the message has to
        // name the right one of the two.
        const QString given = kind.contains(QLatin1String("folder")) ? QFileInfo(file).path() : file;
        // A group of -1 tells chown to leave the group as it is.
        QCOMPARE(::chown(QFile::encodeName(given).constData(), uid_t(65534), gid_t(-1)), 0);
        if (kind.startsWith(QLatin1String("sticky ")))
            QCOMPARE(::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 01777), 0);
    } else if (kind == QLatin1String("fifo")) {
        // mkfifo fails if the name is already taken, so the file written above has to go first.
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // Reading it never comes to an end, so the file's type has to be checked before its
        // content is read.
        file = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("huge")) {
        // The padding alone is 1 MiB, and the valid settings before it take the file over that.
        // Size is the only reason left to refuse it.
        write(QStringLiteral("conf/q.conf"), ini(QStringLiteral("k"), path(QStringLiteral("home")))
                                                 + "[padding]\nx=" + QByteArray(1024 * 1024, 'x') + "\n");
    } else if (kind.startsWith(QLatin1String("shared "))) {
        // Writable by the owner's own private group would be fine; nogroup is shared.
        if (::geteuid() != 0)
            QSKIP("giving the file another group needs root");
        QCOMPARE(::chown(QFile::encodeName(file).constData(), uid_t(-1), gid_t(65534)), 0);
        // "shared " is seven characters long, so mid(7) leaves "0620"; read in base 8 that is read
        // and write for the owner and write for the group.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(kind.mid(7).toUInt(nullptr, 8))), 0);
    } else if (kind.startsWith(QLatin1String("folder "))) {
        // "folder " has seven characters as well, which leaves "0777" for the folder's mode.
        QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("conf"))).constData(), mode_t(kind.mid(7).toUInt(nullptr, 8))), 0);
    } else {
        // What remains is a bare mode: "0666" lets everyone read and write the file.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(kind.toUInt(nullptr, 8))), 0);
    }

    const auto loaded = ConfigurationStore(file).load();
    QVERIFY(!loaded.ok());
    const QString message = loaded.error().message();
    QVERIFY2(message.startsWith(file + QStringLiteral(": ")), qPrintable(message));
    // A refused file must not pass for an empty one, which would send the reader looking for
    // settings that are in fact there.
    QVERIFY2(!message.contains(QStringLiteral("is not set")), qPrintable(message));
    for (QString part : expected) {
        // For the device row file is /dev/zero by now, so the expected text is built from the path
        // in use, not from the one first written.
        part.replace(QLatin1String("%FILE%"), file).replace(QLatin1String("%DIR%"), m_dir->path());
        QVERIFY2(message.contains(part), qPrintable(message));
    }
}

void tst_Configuration::ownFilesAreUsed_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("folderMode");
    // The octal mode 1777 is that of /tmp. The same folder with another owner's file is refused in
    // unusableFiles, so here ownership makes the difference.
    QTest::newRow("own file in a sticky folder all can write") << QStringLiteral("conf/q.conf") << 01777;
    QTest::newRow("installation's file of the user running the program")
        << QStringLiteral("sys/Quorvale/quorvale.conf") << 0755;
}

// The user's own file where others could have put one, and a private
// installation's file: nobody else could have written them.
void tst_Configuration::ownFilesAreUsed()
{
    QFETCH(QString, relative);
    QFETCH(int, folderMode);
    const QString file = write(relative, ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    // The folder is changed after write(), which creates it with whatever mode the process's umask
    // gives.
    QCOMPARE(::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), mode_t(folderMode)), 0);
    const auto loaded = ConfigurationStore(file).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().keySource, file);
}

void tst_Configuration::installationHoldsPasswordHash_data()
{
    QTest::addColumn<bool>("installationSetsHash");
    QTest::newRow("installation's file sets it") << true;
    QTest::newRow("installation's file does not") << false;
}

// A user who writes a hash of their own password into their file must not
// become administrator where the installation sets the hash.
void tst_Configuration::installationHoldsPasswordHash()
{
    QFETCH(bool, installationSetsHash);
    const QString home = path(QStringLiteral("home"));
    // The additions bind tighter than the ?:, so home and the line end are appended only to the
    // second text. ini() already contains them.
    const QByteArray installationText = installationSetsHash
        ? ini(QStringLiteral("system-key"), home)
        : QByteArray("[cipher]\nkey=system-key\n[files]\nstartFolder=") + home.toUtf8() + "\n";
    const QString installation = write(QStringLiteral("sys/Quorvale/quorvale.conf"), installationText);
    // Made from another password, so the checks below can tell whose hash was taken.
    const QString own = passwordhash::hash(QStringLiteral("Mine"), passwordhash::Strength::Minimum);
    const QString user = write(QStringLiteral("user/Quorvale/quorvale.conf"),
                               "[admin]\npasswordHash=\"" + own.toLatin1() + "\"\n[cipher]\nkey=user-key\n");

    const auto loaded = ConfigurationStore().load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const Configuration &c = loaded.value();
    QCOMPARE(c.passwordHash, installationSetsHash ? m_hash : own);
    QCOMPARE(c.passwordHashSource, installationSetsHash ? installation : user);
    QCOMPARE(c.key, QStringLiteral("user-key")); // other values still follow the user's file
    // The warning has to name both files: the one whose hash is ignored and the one whose hash
    // applies.
    const QString ignored = user + QStringLiteral(": admin/passwordHash is ignored: the installation's file ")
        + installation;
    QCOMPARE(c.warnings.filter(ignored).size(), installationSetsHash ? 1 : 0);
}

void tst_Configuration::userFileReadableByOthers_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("warned");
    QTest::newRow("user's file") << QStringLiteral("user/Quorvale/quorvale.conf") << true;
    // The installation's file has to be readable by every user who runs the program, so the same
    // mode draws no warning there.
    QTest::newRow("installation's file") << QStringLiteral("sys/Quorvale/quorvale.conf") << false;
}

void tst_Configuration::userFileReadableByOthers()
{
    QFETCH(QString, relative);
    QFETCH(bool, warned);
    const QString file = write(relative, ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    // Adds group and others to 0600, which makes 0644. Loading still succeeds; the mode is a
    // matter for a warning, not a reason to refuse.
    QVERIFY(QFile::setPermissions(file, mode0600() | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const auto loaded = ConfigurationStore().load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const QStringList warnings = loaded.value().warnings.filter(QStringLiteral("can be read by other users"));
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    // The advice must be a command that can be copied as it is, so it ends with the full path.
    if (warned)
        QVERIFY2(warnings.first().contains(QStringLiteral("chmod 600 ") + file), qPrintable(warnings.first()));
}

void tst_Configuration::saveRoundTrip()
{
    // Characters the INI format must escape or quote.
    Configuration c;
    // Leading and trailing spaces are part of the key too, and a reader that trims values would
    // lose them. The é is given as its two UTF-8 bytes.
    c.key = QString::fromUtf8(" a,b;c=d #e\\f \"q\" @g caf\xC3\xA9 ");
    c.passwordHash = m_hash;
    c.startFolder = path(QStringLiteral("home"));
    c.codePage = QStringLiteral("windows-1250");

    // Neither folder exists yet, so save has to create both.
    const QString file = path(QStringLiteral("new/folder/q.conf"));
    const ConfigurationStore store(file);
    const auto saved = store.save(c);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    QCOMPARE(QFile::permissions(file), mode0600());
    // Hidden entries are listed too: saving must leave no temporary or lock file next to the
    // result.
    QCOMPARE(QDir(path(QStringLiteral("new/folder"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("q.conf")});

    const auto loaded = store.load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, c.key);
    QCOMPARE(loaded.value().passwordHash, c.passwordHash);
    QCOMPARE(loaded.value().startFolder, c.startFolder);
    QCOMPARE(loaded.value().codePage, c.codePage);

    // Saving over a readable file makes it private again.
    QVERIFY(QFile::setPermissions(file, mode0600() | QFileDevice::ReadOther));
    QVERIFY(store.save(c).ok());
    QCOMPARE(QFile::permissions(file), mode0600());
}

void tst_Configuration::saveGivesInstallationFileReadableMode()
{
    // Nothing tells the store that this is the installation's file. It has to see that from the
    // path, which lies below XDG_CONFIG_DIRS.
    const QString file = path(QStringLiteral("sys/Quorvale/quorvale.conf"));
    // Filled by position: key, hash, start folder and code page, with the rest empty. A member
    // added in front of one of these in Configuration would shift the values here.
    Configuration c{QStringLiteral("k"), m_hash, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    QVERIFY(ConfigurationStore(file).save(c).ok());
    // That is 0644: users other than the one who saved it have to read this file.
    QCOMPARE(QFile::permissions(file), mode0600() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const auto loaded = ConfigurationStore().load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().keySource, file);
}

void tst_Configuration::saveFailures_data()
{
    QTest::addColumn<QString>("target");
    // The folder for q.conf cannot be created, because "plain" is already a file.
    QTest::newRow("parent is a regular file") << QStringLiteral("plain/q.conf");
    QTest::newRow("target is a folder") << QStringLiteral("folder");
}

void tst_Configuration::saveFailures()
{
    QFETCH(QString, target);
    write(QStringLiteral("plain"), "not a folder");
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));

    Configuration c{QStringLiteral("k"), m_hash, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    const auto saved = ConfigurationStore(path(target)).save(c);
    QVERIFY(!saved.ok());
    QVERIFY2(!saved.error().reason.isEmpty(), qPrintable(saved.error().message()));
    // The first path component is what stands in the way: section(0, 0) gives "plain" for
    // plain/q.conf and "folder" for folder. The error may name that or something below it.
    QVERIFY2(saved.error().path.startsWith(path(target.section(QLatin1Char('/'), 0, 0))),
             qPrintable(saved.error().message()));
    // A failed save must not clear its way by removing what it ran into.
    QVERIFY(QFileInfo(path(QStringLiteral("plain"))).isFile());
    QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
}

void tst_Configuration::savePasswordHashKeepsOtherSettings()
{
    // [extra] means nothing to Configuration, so a rewrite built from the known values alone would
    // drop it.
    const QString file = write(QStringLiteral("q.conf"),
                               ini(QStringLiteral("k3y"), path(QStringLiteral("home"))) + "[extra]\nnote=kept\n");
    const ConfigurationStore store(file);
    const QString fresh = passwordhash::hash(QStringLiteral("Other"), passwordhash::Strength::Minimum);
    QVERIFY(store.savePasswordHash(fresh).ok());
    QCOMPARE(QFile::permissions(file), mode0600());

    const auto loaded = store.load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().passwordHash, fresh);
    QCOMPARE(loaded.value().key, QStringLiteral("k3y"));
    // Read with QSettings directly, because Configuration has no member that could show this
    // value.
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("extra/note")).toString(),
             QStringLiteral("kept"));
}

void tst_Configuration::savePasswordHashChangesNothingElse_data()
{
    // %HASH% stands for the old hash and %HOME% for the start folder.
    QTest::addColumn<QByteArray>("text");
    // The doubled backslashes put INI escapes into the file, not characters: \xd800\xdc01\xdfff
    // stands for three UTF-16 units, the last of them a surrogate without a partner. Passing the
    // key through UTF-8 would lose that one.
    const QByteArray rest = "[cipher]\nkey=\\xd800\\xdc01\\xdfff\n[files]\nstartFolder=%HOME%\n";
    QTest::newRow("lone surrogates in the key") << "[admin]\npasswordHash=\"%HASH%\"\n" + rest;
    QTest::newRow("hash after the other settings") << rest + "[admin]\npasswordHash=\"%HASH%\"\n";
    // There is no line to replace and no [admin] section either, so both have to be added.
    QTest::newRow("no hash yet") << rest;
    // The hash line is the last thing in the file and ends without a line break, so a search for
    // one finds nothing.
    QTest::newRow("no line end at the end") << rest + "[admin]\npasswordHash=\"%HASH%\"";
    // The bytes are compared later, so the untouched lines must keep their CR LF.
    QTest::newRow("CR LF line ends")
        << QByteArray("[admin]\r\npasswordHash=\"%HASH%\"\r\n[cipher]\r\nkey=a\\x1 b\r\n[files]\r\nstartFolder=%HOME%\r\n");
    QTest::newRow("comments, lists and other sections")
        << "; kept\n[admin]\n# the hash\npasswordHash = \"%HASH%\"\nnote=a, b , c\n" + rest
           + "[extra]\ncaf\xC3\xA9=\xE2\x82\xAC \"q\" \\\\ x\n";
}

// passwd rewrites the hash only: every other value reads back unit for unit,
// whatever the INI reader made of it.
void tst_Configuration::savePasswordHashChangesNothingElse()
{
    QFETCH(QByteArray, text);
    text.replace("%HASH%", m_hash.toLatin1()).replace("%HOME%", QFile::encodeName(path(QStringLiteral("home"))));
    const QString file = write(QStringLiteral("q.conf"), text);
    // Parsed from the same bytes that were written, to have the complete set of values before the
    // change.
    auto before = configurationfile::parse(m_dir->path(), text);
    QVERIFY(before.ok());

    const QString fresh = passwordhash::hash(QStringLiteral("Other"), passwordhash::Strength::Minimum);
    const auto saved = ConfigurationStore(file).savePasswordHash(fresh);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));

    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray after = in.readAll();
    auto reread = configurationfile::parse(m_dir->path(), after);
    QVERIFY(reread.ok());
    // Starts from all old values and changes one. Comparing the whole maps also catches a key that
    // was lost or added.
    QHash<QString, QVariant> expected = before.value();
    expected.insert(QStringLiteral("admin/passwordHash"), fresh);
    QCOMPARE(reread.value(), expected);
    // Makes sure the escapes were read as three units at all; if both readings dropped them, the
    // comparison above would still agree. The CR LF row has another key, and there both sides are
    // false.
    QCOMPARE(expected.value(QStringLiteral("cipher/key")).toString().size() == 3,
             text.contains("\\xd800\\xdc01\\xdfff"));
    // With the new hash swapped back for the old, the bytes must equal the original text. The one
    // difference allowed is in the hash's own line, where "passwordHash = " comes back without its
    // spaces. The "no hash yet" row gains lines and is left out.
    if (text.contains("passwordHash")) // only the hash's line differs
        QCOMPARE(QByteArray(after).replace(fresh.toLatin1(), m_hash.toLatin1()),
                 QByteArray(text).replace("passwordHash = ", "passwordHash="));
}

void tst_Configuration::saveKeepsAwkwardKeys_data()
{
    QTest::addColumn<QString>("text");
    addAwkwardTexts();
    // In QSettings' INI format a leading @ marks special values such as @Variant(...), so as plain
    // text it has to be escaped.
    QTest::newRow("leading @") << QStringLiteral("@Variant(x)");
    // Unit 0x0001 written as \x1 and followed by a plain "a" would read back as the single unit
    // 0x1A. The same goes for 0x00E9 before "F", which would become 0xE9F.
    QTest::newRow("escape then a hex digit") << units({0x0001, u'a', 0x00E9, u'F'});
    QTest::newRow("backslash and quotes") << QStringLiteral("\\\"a\\\\\"");
}

void tst_Configuration::saveKeepsAwkwardKeys()
{
    QFETCH(QString, text);
    // The shared texts include an empty one, which load() refuses as "cipher/key is empty".
    if (text.isEmpty())
        QSKIP("the key needs at least one character");
    Configuration c{text, m_hash, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    const ConfigurationStore store(path(QStringLiteral("q.conf")));
    const auto saved = store.save(c);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    const auto loaded = store.load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().key, text);

    // And a rewrite of the hash keeps it too.
    QVERIFY(store.savePasswordHash(m_hash).ok());
    QCOMPARE(store.load().value().key, text);
}

// A rewrite that would read back something else is refused, the file untouched.
void tst_Configuration::rewriteThatReadsBackOtherwiseIsRefused()
{
    const QByteArray text = ini(QStringLiteral("k"), path(QStringLiteral("home")));
    const QString file = write(QStringLiteral("q.conf"), text);
    // The map says what the new text is expected to read back as. It lists only cipher/key, while
    // the text also holds the hash, the start folder and extra/x, so the two disagree and the
    // replacement must not happen.
    const auto replaced = configurationfile::replace(file, text + "[extra]\nx=1\n",
                                                     {{QStringLiteral("cipher/key"), QStringLiteral("k")}},
                                                     mode0600());
    QVERIFY(!replaced.ok());
    QVERIFY2(replaced.error().reason.contains(QStringLiteral("left unchanged")), qPrintable(replaced.error().message()));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), text);
    // The attempt must not leave a temporary file behind either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("q.conf")});
}

void tst_Configuration::saveModesIgnoreUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("fileMode");

    // The masks are the two extremes. With 000 nothing is held back, and a file created with
    // default rights would be open to all; with 077 the installation's file would come out as 0600
    // and its folders as 0700.
    QTest::newRow("user's file, umask 000") << 0000 << QStringLiteral("user/Quorvale/quorvale.conf") << 0600;
    QTest::newRow("user's file, umask 077") << 0077 << QStringLiteral("user/Quorvale/quorvale.conf") << 0600;
    QTest::newRow("installation's file, umask 000") << 0000 << QStringLiteral("sys/Quorvale/quorvale.conf") << 0644;
    QTest::newRow("installation's file, umask 077") << 0077 << QStringLiteral("sys/Quorvale/quorvale.conf") << 0644;
}

// Folders others can write would let them swap the file; a private folder
// would hide the installation's file from the users who need it.
void tst_Configuration::saveModesIgnoreUmask()
{
    QFETCH(int, mask);
    QFETCH(QString, relative);
    QFETCH(int, fileMode);

    const QString file = path(relative);
    Configuration c{QStringLiteral("k"), m_hash, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    // The umask belongs to the whole process. It is put back straight after the save, before a
    // failing check can return and leave it changed for later tests.
    const mode_t previous = ::umask(mode_t(mask));
    const auto saved = ConfigurationStore(file).save(c);
    ::umask(previous);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));

    // 07777 cuts off the file type and keeps the permission bits together with setuid, setgid and
    // sticky. A failed stat gives -1, which equals none of the expected modes.
    const auto modeOf = [](const QString &name) {
        struct stat status {};
        return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    QCOMPARE(modeOf(file), fileMode);
    // Neither this folder nor its parent existed, so both modes are of save's making. 0755 is
    // wanted whatever the mask, for the user's folders as well.
    QCOMPARE(modeOf(QFileInfo(file).absolutePath()), 0755);
    QCOMPARE(modeOf(QFileInfo(QFileInfo(file).absolutePath()).absolutePath()), 0755);
    // Loading applies its own checks of owner and mode, so what save produces has to satisfy them
    // too.
    QVERIFY2(ConfigurationStore().load().ok(), qPrintable(ConfigurationStore().load().error().message()));
}

void tst_Configuration::saveFollowsSymlink_data()
{
    QTest::addColumn<bool>("hashOnly");
    QTest::newRow("save") << false;
    QTest::newRow("savePasswordHash") << true;
}

// As document saves do: the link stays, its target gets the new text.
void tst_Configuration::saveFollowsSymlink()
{
    QFETCH(bool, hashOnly);
    const QString target = write(QStringLiteral("real/q.conf"), ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    const QString link = path(QStringLiteral("link.conf"));
    // The link's target is relative and resolves from the folder the link is in, not from the
    // current directory.
    QVERIFY(QFile::link(QStringLiteral("real/q.conf"), link));

    const QString fresh = passwordhash::hash(QStringLiteral("Other"), passwordhash::Strength::Minimum);
    const ConfigurationStore store(link);
    Configuration c{QStringLiteral("k"), fresh, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    const auto saved = hashOnly ? store.savePasswordHash(fresh) : store.save(c);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    // Renaming a new file onto the link's own path would have put a regular file in its place.
    QVERIFY(QFileInfo(link).isSymLink());
    // Loaded by the target's path, so the new hash must have reached the real file.
    const auto loaded = ConfigurationStore(target).load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    QCOMPARE(loaded.value().passwordHash, fresh);
}

// sudo quorvale-admin --config ~user/... passwd must not make the file root's,
// which would lock the user out of their own configuration.
void tst_Configuration::rootKeepsTheOwner()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString file = write(QStringLiteral("q.conf"), ini(QStringLiteral("k"), path(QStringLiteral("home"))));
    // Only the file changes hands; the folder stays root's. The file lies outside the
    // installation's locations, where a foreign owner would be refused.
    QCOMPARE(::chown(QFile::encodeName(file).constData(), uid_t(65534), gid_t(65534)), 0);
    const ConfigurationStore store(file);
    // Both ways of writing are run one after the other, as either could put a file of root's own
    // in place of the old one.
    QVERIFY(store.savePasswordHash(m_hash).ok());
    Configuration c{QStringLiteral("k"), m_hash, path(QStringLiteral("home")), QString(), {}, {}, {}, {}, {}};
    QVERIFY(store.save(c).ok());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, gid_t(65534));
}


// Both signing settings are optional; a bad public key stops the program, a
// secret key file only a publishing machine has draws a warning.
void tst_Configuration::signingSettings_data()
{
    QTest::addColumn<QByteArray>("signing"); // the [signing] section's lines; %DIR%: the test's folder
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("warning");
    const QByteArray key = "publicKey=RWRjJA7b5eJR2TJZUh9tjqGVoeUpC7SFlqZgbwPwkmQNI3NKFOENLb/G\n";

    QTest::newRow("neither") << QByteArray() << QString() << QString();
    QTest::newRow("public key line") << key << QString() << QString();
    // An empty line is the same as having no public key: neither a problem nor a warning.
    QTest::newRow("empty public key") << QByteArray("publicKey=\n") << QString() << QString();
    QTest::newRow("public key cut short") << QByteArray("publicKey=RWRjJA7b5eJR2TJZUh9t\n")
                                          << QStringLiteral("signing/publicKey is not a minisign public key line")
                                          << QString();
    QTest::newRow("secret key file") << key + "secretKeyFile=%DIR%/sign.key\n" << QString() << QString();
    QTest::newRow("secret key file readable by others")
        << QByteArray("secretKeyFile=%DIR%/open.key\n") << QString()
        << QStringLiteral("signing/secretKeyFile \"%DIR%/open.key\" can be read by other users");
    QTest::newRow("secret key file missing") << QByteArray("secretKeyFile=%DIR%/gone.key\n") << QString()
                                             << QStringLiteral("signing/secretKeyFile: %DIR%/gone.key: no such file");
    // Points at the configuration file itself, which exists and is private, so that only its
    // content is wrong.
    QTest::newRow("secret key file is no key") << QByteArray("secretKeyFile=%DIR%/q.conf\n") << QString()
                                               << QStringLiteral("is not a secret key file");
    // A relative path is an error and stops loading, whereas a file that is absent or unfit only
    // draws a warning.
    QTest::newRow("relative secret key file") << QByteArray("secretKeyFile=sign.key\n")
                                              << QStringLiteral("signing/secretKeyFile \"sign.key\" is not an absolute")
                                              << QString();
}

void tst_Configuration::signingSettings()
{
    QFETCH(QByteArray, signing);
    QFETCH(QString, problem);
    QFETCH(QString, warning);
    const QString dir = m_dir->path();
    const QByteArray keyFile = "untrusted comment: k\n"
                               "RWRTY0IyrvQCN4C/H/DzW+G6jQYTUOEqisEhTxOlkf1Sl0ZacxMAAAACAAAAAAAAAEAAAAAA1te3T+G1c922xsTcp"
                               "D7ujXcbXu2l3r23+G+asZH8VxKIvCdalBTNQc3TMyvtg1hjxLpcCjEM3qT49/Z243BAUd4p2FFqZTF5XA+8qIvb/"
                               "FlZWrox42ZzqwhCjQybmNR7+S1BByWTujk=\n";
    write(QStringLiteral("sign.key"), keyFile);
    // The same content as sign.key, but readable by others, so the mode is all that can cause the
    // warning.
    QFile::setPermissions(write(QStringLiteral("open.key"), keyFile), mode0600() | QFileDevice::ReadOther);
    const QString file = write(QStringLiteral("q.conf"), ini(QStringLiteral("k"), path(QStringLiteral("home")))
                                                             + "[signing]\n"
                                                             + signing.replace("%DIR%", QFile::encodeName(dir)));

    const auto loaded = ConfigurationStore(file).load();
    problem.replace(QLatin1String("%DIR%"), dir);
    warning.replace(QLatin1String("%DIR%"), dir);
    // These rows give no Configuration to look at, so they end here.
    if (!problem.isEmpty()) {
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error().reason.contains(problem), qPrintable(loaded.error().reason));
        return;
    }
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const Configuration &c = loaded.value();
    // An exact count, so an unexpected second warning fails the row as well.
    QCOMPARE(c.warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(c.warnings.first().contains(warning), qPrintable(c.warnings.first()));
    // Looks for the start of an actual key: the row with the empty "publicKey=" must give an empty
    // value, like the rows without that line.
    QCOMPARE(c.signingPublicKey.isEmpty(), !signing.contains("publicKey=RW"));
    // Here the bare "publicKey=" does count: the value stays empty, yet its source is the file
    // that has the line.
    QCOMPARE(c.signingPublicKeySource, signing.contains("publicKey=") ? file : QString());
    // A warning does not discard the setting: the path is kept even when the file is absent or is
    // no key.
    QCOMPARE(c.secretKeyFile.isEmpty(), !signing.contains("secretKeyFile"));
}

// A reader must not swap in a key of their own for the one the installation
// checks documents with; the secret key file stays each user's own.
void tst_Configuration::installationHoldsPublicKey()
{
    const QByteArray installationKey = "RWRjJA7b5eJR2TJZUh9tjqGVoeUpC7SFlqZgbwPwkmQNI3NKFOENLb/G";
    const QByteArray ownKey = "RWRJVQ7MuboHc5h1fTfz+9iH3N1obszZ7ZtK0qptoDTC3pt7plzkufM1";
    const QString installation = write(QStringLiteral("sys/Quorvale/quorvale.conf"),
                                       ini(QStringLiteral("k"), path(QStringLiteral("home")))
                                           + "[signing]\npublicKey=" + installationKey + "\nsecretKeyFile=/etc/k\n");
    // own.key is never created, which draws a warning of its own. That is why the warnings are
    // joined and searched below, not counted.
    const QString user = write(QStringLiteral("user/Quorvale/quorvale.conf"),
                               "[signing]\npublicKey=" + ownKey + "\nsecretKeyFile=" + QFile::encodeName(path("own.key"))
                                   + "\n");

    const auto loaded = ConfigurationStore().load();
    QVERIFY2(loaded.ok(), qPrintable(loaded.error().message()));
    const Configuration &c = loaded.value();
    QCOMPARE(c.signingPublicKey, QString::fromLatin1(installationKey));
    QCOMPARE(c.signingPublicKeySource, installation);
    // The opposite rule to the public key: here the user's value replaces the installation's
    // /etc/k.
    QCOMPARE(c.secretKeyFile, path(QStringLiteral("own.key")));
    QCOMPARE(c.secretKeyFileSource, user);
    QVERIFY2(c.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("signing/publicKey is ignored")),
             qPrintable(c.warnings.join(QLatin1Char('\n'))));
}

// Runs with a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(tst_Configuration)
#include "tst_configuration.moc"
