// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "startup.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the handling of the command line at two levels. parseCommandLine and
// graphicalPlatformGiven are called directly, while the program at QUORVALE_PATH is started as a
// child process to see its exit status and output where no display can be reached. Each test is a
// pair: the _data function fills a table, and the function of the same name runs once per row.
// Rows share no state, since each child gets an environment set up for it alone. The declaration
// here lets an Action travel in a QVariant, as the table's columns do.
Q_DECLARE_METATYPE(CommandLine::Action)

// `quorvale [FILE]`: what each command line asks for, and the built program's
// answers to those that need no window, run where there is no display.
class tst_CommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void withoutDisplay_data();
    void withoutDisplay();
    void platformGiven_data();
    void platformGiven();
    void noPlatformAtAll_data();
    void noPlatformAtAll();
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("file");

    using Action = CommandLine::Action;
    QTest::newRow("no argument") << QStringList{} << Action::Run << QString();
    QTest::newRow("a file") << QStringList{u"backup-job.uni"_s} << Action::Run << u"backup-job.uni"_s;
    // After -- an argument is a file name whatever it starts with, so --odd.uni must not be
    // reported as an unknown option.
    QTest::newRow("a file after --") << QStringList{u"--"_s, u"--odd.uni"_s} << Action::Run << u"--odd.uni"_s;
    // -platform takes a value and -reverse takes none. Were offscreen counted as a file, this row
    // would end as WrongUsage, like "two files".
    QTest::newRow("Qt's window options pass")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-reverse"_s, u"f.uni"_s} << Action::Run << u"f.uni"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << Action::Help << QString();
    // A file given next to -h is dropped: rows other than Run expect an empty file.
    QTest::newRow("-h with a file") << QStringList{u"-h"_s, u"f.uni"_s} << Action::Help << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << Action::Version << QString();
    QTest::newRow("an unknown option") << QStringList{u"--bogus"_s} << Action::WrongUsage << QString();
    QTest::newRow("two files") << QStringList{u"a.uni"_s, u"b.uni"_s} << Action::WrongUsage << QString();
    // An empty argument is still an argument, so it is wrong usage and not the same as "no
    // argument".
    QTest::newRow("an empty name") << QStringList{QString()} << Action::WrongUsage << QString();
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);

    // The rows hold only what follows the program name, so that is put in front, as in argv.
    const CommandLine line = parseCommandLine(QStringList{u"quorvale"_s} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.file, file);
    // An error text and WrongUsage go together: both sides are true for Run, Help and Version, and
    // both are false for WrongUsage.
    QCOMPARE(line.error.isEmpty(), action != CommandLine::Action::WrongUsage);
}

void tst_CommandLine::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the start of standard error

    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"Usage: "_s << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"quorvale " QUORVALE_VERSION "\n"_s << QString();
    // Wrong usage leaves standard output empty and exits with 2, which keeps it apart from the 1
    // for a lacking display in noPlatformAtAll.
    QTest::newRow("an unknown option") << QStringList{u"--bogus"_s} << 2 << QString()
                                       << u"quorvale: Unknown option 'bogus'.\n\nUsage: "_s;
    QTest::newRow("two files") << QStringList{u"a.uni"_s, u"b.uni"_s} << 2 << QString()
                               << u"quorvale: One file at most, not 2.\n\nUsage: "_s;
}

void tst_CommandLine::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The X platform and no display: anything that needed one would abort.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test may itself run in a desktop session, whose display the child would otherwise
    // inherit.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVALE_PATH), arguments);
    // This is false for a program that could not be started as well as for one still running after
    // 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    // Every text starts with the empty string, so an empty expectation is checked with isEmpty; a
    // prefix check alone would let stray output pass.
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    if (out.startsWith(u"Usage"_s) || !err.isEmpty()) // the usage names the file argument
        QVERIFY((stdOut + stdErr).contains(u"[options] [FILE]"_s));
}

void tst_CommandLine::platformGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE
    QTest::addColumn<bool>("given");

    QTest::newRow("nothing") << QStringList{} << QStringList{u"HOME=/root"_s} << false;
    QTest::newRow("DISPLAY") << QStringList{} << QStringList{u"DISPLAY=:0"_s} << true;
    QTest::newRow("WAYLAND_DISPLAY") << QStringList{} << QStringList{u"WAYLAND_DISPLAY=wayland-0"_s} << true;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << QStringList{u"QT_QPA_PLATFORM=offscreen"_s} << true;
    // A variable that is set but empty counts as not set.
    QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{u"DISPLAY="_s} << false;
    QTest::newRow("empty QT_QPA_PLATFORM") << QStringList{} << QStringList{u"QT_QPA_PLATFORM="_s} << false;
    QTest::newRow("-platform NAME") << QStringList{u"-platform"_s, u"offscreen"_s} << QStringList{} << true;
    QTest::newRow("--platform NAME after a file")
        << QStringList{u"f.uni"_s, u"--platform"_s, u"offscreen"_s} << QStringList{} << true;
    QTest::newRow("-platform with no name") << QStringList{u"-platform"_s} << QStringList{} << false;
    QTest::newRow("-platform=NAME, which Qt does not read")
        << QStringList{u"-platform=offscreen"_s} << QStringList{} << false;
}

void tst_CommandLine::platformGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, given);

    QProcessEnvironment variables;
    // Splits at the first = only: "DISPLAY=" gives the name DISPLAY with an empty value, and any
    // further = would stay in the value.
    for (const QString &variable : std::as_const(environment))
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QCOMPARE(graphicalPlatformGiven(QStringList{u"quorvale"_s} + arguments, variables), given);
}

void tst_CommandLine::noPlatformAtAll_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // all of standard error

    // Compared with the whole of standard error, so a message of Qt's own before or after it fails
    // the test.
    const QString noDisplay = u"Quorvale needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)\n"_s;
    QTest::newRow("no argument") << QStringList{} << 1 << QString() << noDisplay;
    QTest::newRow("a file") << QStringList{u"backup-job.uni"_s} << 1 << QString() << noDisplay;
    // Help and version need no window, so the check for a display must not stand in their way.
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"Usage: "_s << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"quorvale " QUORVALE_VERSION "\n"_s << QString();
}

// Neither a display nor a platform: a sentence and status 1, not Qt's abort.
void tst_CommandLine::noPlatformAtAll()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess process;
    // withoutDisplay names a platform that cannot start; here QT_QPA_PLATFORM is unset too, which
    // is the case the program has to notice for itself.
    process.setProcessEnvironment(QProcessEnvironment()); // nothing inherited
    process.start(QStringLiteral(QUORVALE_PATH), arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()), err);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
