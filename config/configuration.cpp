// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configuration.h"

#include "docfile.h"
#include "passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

const QString keySetting = QStringLiteral("cipher/key");
const QString passwordHashSetting = QStringLiteral("admin/passwordHash");
const QString startFolderSetting = QStringLiteral("files/startFolder");
const QString codePageSetting = QStringLiteral("files/codePage");
const QString relativeFile = QStringLiteral("Quorvale/quorvale.conf");

QString tr(const char *text)
{
    return QCoreApplication::translate("Configuration", text);
}

// XDG base directories: a relative entry is invalid and ignored.
QString userFile()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(home + QLatin1Char('/') + relativeFile);
}

// Lowest precedence first: XDG_CONFIG_DIRS lists the most important folder first.
QStringList installationFiles()
{
    QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    dirs.removeIf([](const QString &dir) { return QDir::isRelativePath(dir); });
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    QStringList files;
    for (auto dir = dirs.crbegin(); dir != dirs.crend(); ++dir)
        files << QDir::cleanPath(*dir + QLatin1Char('/') + relativeFile);
    files.removeDuplicates();
    return files;
}

struct Problem {
    QString file;
    QString text;
};

// The settings one file holds, as QSettings parsed them.
struct FileValues {
    QString path;
    QHash<QString, QVariant> values;
};

// Turns one file's value into text. An unquoted value with a comma comes back
// from the INI reader as a list; a password hash has no spaces, so joining
// restores it exactly, but for the other values the spacing is lost.
std::optional<QString> textOf(const QString &setting, const QVariant &value)
{
    if (value.typeId() != QMetaType::QStringList)
        return value.toString();
    if (setting == passwordHashSetting)
        return value.toStringList().join(QLatin1Char(','));
    return std::nullopt;
}

Result<void> writeSettings(const QString &path, const QHash<QString, QString> &values, bool keepOthers,
                           QFileDevice::Permissions permissions)
{
    const QFileInfo target(path);
    if (target.isDir())
        return Error{path, tr("is a folder, not a configuration file")};
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        return Error{folder, tr("cannot create the folder")};

    // Build the whole file beside the target, then rename it into place, so a
    // reader sees either the old file or the new one, never half of one.
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return Error{path, temporary.errorString()};
    temporary.close();
    {
        QSettings out(temporary.fileName(), QSettings::IniFormat);
        if (keepOthers && target.exists()) {
            const QSettings old(path, QSettings::IniFormat);
            for (const QString &name : old.allKeys())
                out.setValue(name, old.value(name));
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError)
            return Error{path, tr("cannot write the configuration")};
    }
    if (!QFile::setPermissions(temporary.fileName(), permissions))
        return Error{path, tr("cannot set the file's permissions")};
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return Error{path, QString::fromLocal8Bit(std::strerror(errno))};
    temporary.setAutoRemove(false);
    return {};
}

// A user's file holds the key and the password hash for that user alone; an
// installation file must be readable by every user of the program.
QFileDevice::Permissions permissionsFor(const QString &path)
{
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (installationFiles().contains(path))
        permissions |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return permissions;
}

} // namespace

ConfigurationStore::ConfigurationStore() = default;

ConfigurationStore::ConfigurationStore(const QString &explicitFile)
    : m_explicitFile(QFileInfo(explicitFile).absoluteFilePath())
{
}

QStringList ConfigurationStore::files() const
{
    if (!m_explicitFile.isEmpty())
        return {m_explicitFile};
    return installationFiles() << userFile();
}

QString ConfigurationStore::writableFile() const
{
    return m_explicitFile.isEmpty() ? userFile() : m_explicitFile;
}

Result<Configuration> ConfigurationStore::load() const
{
    // The fix named in every problem: the tool's command, with --config when
    // this store reads one explicit file.
    const QString tool = m_explicitFile.isEmpty()
        ? QStringLiteral("quorvale-admin")
        : QStringLiteral("quorvale-admin --config %1").arg(m_explicitFile);
    const QString rewrite = tool + QStringLiteral(" init --force --key-file FILE");

    std::vector<Problem> problems;
    std::vector<FileValues> sources;
    bool anyFile = false;
    for (const QString &path : files()) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        anyFile = true;
        if (info.isDir()) {
            problems.push_back({path, tr("is a folder, not a configuration file. Remove it, then create "
                                         "a configuration with: %1 init").arg(tool)});
            continue;
        }
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            problems.push_back({path, tr("cannot be read (%1). Make it readable, or write a new "
                                         "configuration with: %2").arg(probe.errorString(), rewrite)});
            continue;
        }
        probe.close();
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError) {
            problems.push_back({path, tr("is not a valid INI file. Correct it, or write a new "
                                         "configuration with: %1").arg(rewrite)});
            continue;
        }
        FileValues file{path, {}};
        for (const QString &name : {keySetting, passwordHashSetting, startFolderSetting, codePageSetting}) {
            if (settings.contains(name))
                file.values.insert(name, settings.value(name));
        }
        sources.push_back(std::move(file));
    }
    if (!anyFile)
        return Error{writableFile(), tr("no configuration file. Create one with: %1 init").arg(tool)};

    // Each value from the file of highest precedence that sets it.
    Configuration configuration;
    auto take = [&](const QString &setting, QString &value, QString &source) -> bool {
        for (auto file = sources.crbegin(); file != sources.crend(); ++file) {
            const auto found = file->values.constFind(setting);
            if (found == file->values.cend())
                continue;
            source = file->path;
            if (const auto text = textOf(setting, *found)) {
                value = *text;
                return true;
            }
            problems.push_back({source, tr("%1 holds a comma outside double quotes. Put the value in "
                                           "double quotes").arg(setting)});
            return false;
        }
        return false;
    };
    auto missing = [&](const QString &setting) {
        problems.push_back({writableFile(), tr("%1 is not set. Set it, or write a new configuration with: %2")
                                              .arg(setting, rewrite)});
    };

    if (!take(keySetting, configuration.key, configuration.keySource)) {
        if (configuration.keySource.isEmpty())
            missing(keySetting);
    } else if (configuration.key.isEmpty()) {
        problems.push_back({configuration.keySource,
                            tr("%1 is empty; the key needs at least one character. Write a "
                               "new configuration with: %2").arg(keySetting, rewrite)});
    }

    if (!take(passwordHashSetting, configuration.passwordHash, configuration.passwordHashSource)) {
        if (configuration.passwordHashSource.isEmpty())
            missing(passwordHashSetting);
    } else if (!passwordhash::isValidHash(configuration.passwordHash)) {
        problems.push_back({configuration.passwordHashSource,
                            tr("%1 is not a password hash this program recognises. Write a new "
                               "configuration with: %2").arg(passwordHashSetting, rewrite)});
    }

    if (!take(startFolderSetting, configuration.startFolder, configuration.startFolderSource)) {
        if (configuration.startFolderSource.isEmpty())
            missing(startFolderSetting);
    } else if (configuration.startFolder.isEmpty() || QDir::isRelativePath(configuration.startFolder)) {
        problems.push_back({configuration.startFolderSource,
                            tr("%1 \"%2\" is not an absolute folder path. Set one, or write a "
                               "new configuration with: %3 --start-folder DIR")
                                .arg(startFolderSetting, configuration.startFolder, rewrite)});
    } else {
        const QFileInfo folder(configuration.startFolder);
        if (!folder.exists())
            configuration.warnings << tr("%1: %2 \"%3\" does not exist")
                                          .arg(configuration.startFolderSource, startFolderSetting,
                                               configuration.startFolder);
        else if (!folder.isDir())
            configuration.warnings << tr("%1: %2 \"%3\" is not a folder")
                                          .arg(configuration.startFolderSource, startFolderSetting,
                                               configuration.startFolder);
    }

    if (!take(codePageSetting, configuration.codePage, configuration.codePageSource)) {
        if (configuration.codePageSource.isEmpty())
            configuration.codePage = QString::fromLatin1(defaultCodePage);
    } else if (!isKnownCodePage(configuration.codePage)) {
        problems.push_back({configuration.codePageSource,
                            tr("%1 \"%2\" is not a single-byte code page known here. Correct it "
                               "(for example %3), remove it to use %3, or write a new configuration "
                               "with: %4 --code-page NAME")
                                .arg(codePageSetting, configuration.codePage,
                                     QString::fromLatin1(defaultCodePage), rewrite)});
    }

    if (problems.empty())
        return configuration;

    // One line: the first problem's file leads, other files are named in place.
    const QString lead = problems.front().file;
    QStringList texts;
    for (const Problem &problem : problems)
        texts << (problem.file == lead ? problem.text : problem.file + QStringLiteral(": ") + problem.text);
    return Error{lead, texts.join(QStringLiteral("; "))};
}

Result<void> ConfigurationStore::save(const Configuration &configuration) const
{
    QHash<QString, QString> values{{keySetting, configuration.key},
                                   {passwordHashSetting, configuration.passwordHash},
                                   {startFolderSetting, configuration.startFolder}};
    if (!configuration.codePage.isEmpty())
        values.insert(codePageSetting, configuration.codePage);
    return writeSettings(writableFile(), values, false,
                         permissionsFor(writableFile()));
}

Result<void> ConfigurationStore::savePasswordHash(const QString &passwordHash) const
{
    return writeSettings(writableFile(), {{passwordHashSetting, passwordHash}}, true,
                         permissionsFor(writableFile()));
}
