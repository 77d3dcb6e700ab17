// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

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
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("file");

    using Action = CommandLine::Action;
    QTest::newRow("no argument") << QStringList{} << Action::Run << QString();
    QTest::newRow("a file") << QStringList{u"backup-job.uni"_s} << Action::Run << u"backup-job.uni"_s;
    QTest::newRow("a file after --") << QStringList{u"--"_s, u"--odd.uni"_s} << Action::Run << u"--odd.uni"_s;
    QTest::newRow("Qt's window options pass")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-reverse"_s, u"f.uni"_s} << Action::Run << u"f.uni"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << Action::Help << QString();
    QTest::newRow("-h with a file") << QStringList{u"-h"_s, u"f.uni"_s} << Action::Help << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << Action::Version << QString();
    QTest::newRow("an unknown option") << QStringList{u"--bogus"_s} << Action::WrongUsage << QString();
    QTest::newRow("two files") << QStringList{u"a.uni"_s, u"b.uni"_s} << Action::WrongUsage << QString();
    QTest::newRow("an empty name") << QStringList{QString()} << Action::WrongUsage << QString();
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, file);

    const CommandLine line = parseCommandLine(QStringList{u"quorvale"_s} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.file, file);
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
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORVALE_PATH), arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    if (out.startsWith(u"Usage"_s) || !err.isEmpty()) // the usage names the file argument
        QVERIFY((stdOut + stdErr).contains(u"[options] [FILE]"_s));
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
