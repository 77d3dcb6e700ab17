// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// quorvale-admin run as a script would run it: the built program in a
// QProcess with a private home, configuration folders and working folder.
// The admin test programs derive from it beside QObject.
class AdminHarness {
protected:
    struct Run {
        int exitCode = -1; // -1: it did not start, crashed or hung
        QByteArray out;
        QByteArray err;
    };

    static inline const QByteArray password = "Adm1n pass\xC3\xA9";
    static inline const QByteArray passwordLine = password + '\n';

    // A fresh folder for one test; call it in init().
    bool prepare()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        return m_dir->isValid() && QDir().mkpath(path(QStringLiteral("home")))
               && QDir().mkpath(path(QStringLiteral("sys")));
    }

    // outputFile, when given, takes standard output.
    Run admin(const QStringList &arguments, const QByteArray &input = QByteArray(),
              const QString &outputFile = QString()) const
    {
        return run(QStringLiteral(QUORVALE_ADMIN_PATH), arguments, input, outputFile);
    }

    // admin() with every U+FFFD in the arguments passed as the byte FF, which
    // is not UTF-8: QProcess passes only UTF-8, so a shell puts the byte in.
    Run adminWithByteFF(const QStringList &arguments, const QByteArray &input = QByteArray()) const
    {
        QString script = QStringLiteral("ff=$(printf '\\377'); exec \"$0\"");
        for (QString argument : arguments) {
            argument.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            argument.replace(QChar(QChar::ReplacementCharacter), QStringLiteral("'\"$ff\"'"));
            script += QStringLiteral(" '") + argument + QLatin1Char('\'');
        }
        return run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(QUORVALE_ADMIN_PATH)},
                   input);
    }

    // Any program (minisign too) in the same private folders.
    Run run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
            const QString &outputFile = QString()) const
    {
        QProcess process;
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        placeInFolders(process);
        process.start(program, arguments);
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

    // Gives process the private home, configuration folders and working folder.
    void placeInFolders(QProcess &process) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("sys")));
        // Times in one zone and the C locale's format, so a test can name them.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LC_TIME"), QStringLiteral("C"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir->path());
    }

    // init with the key in a key file and the test password, fast hash.
    Run setUp(const QByteArray &key, const QStringList &extra = {}) const
    {
        write(QStringLiteral("key.txt"), key + "\n");
        return admin(QStringList{QStringLiteral("init"), QStringLiteral("--key-file"), path(QStringLiteral("key.txt")),
                                 QStringLiteral("--password-stdin"), QStringLiteral("--hash-strength"),
                                 QStringLiteral("minimum")}
                         + extra,
                     passwordLine);
    }

    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString userFile() const { return path(QStringLiteral("home/.config/Quorvale/quorvale.conf")); }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(path(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", qPrintable(file.fileName()));
    }

    // Owner, group and others; not Qt's bits for the user running the test.
    static QFileDevice::Permissions mode(const QString &file)
    {
        return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};
