// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configuration.h"

#include "docfile.h"
#include "passwordhash.h"
#include "translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <algorithm>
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

using quorvale::tr;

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

// What a setting's check finds: a problem stops the program, a warning does not.
struct Verdict {
    QString problem; // without the fix, which the setting's table row names
    QString warning;
};

// One setting of the file: where its value goes, how it is checked and the fix
// a message about a bad value names (given the command that writes a new file).
struct Setting {
    QString name;
    QString Configuration::*value;
    QString Configuration::*source;
    const char *defaultValue; // nullptr: the setting must be set
    bool joinsList;           // holds no spaces: a list the INI reader made of it joins back exactly
    Verdict (*check)(const QString &name, const QString &value);
    QString (*fix)(const QString &rewrite);
};

QString writeNew(const QString &rewrite)
{
    return tr("Write a new configuration with: %1").arg(rewrite);
}

Verdict checkKey(const QString &name, const QString &key)
{
    if (key.isEmpty())
        return {tr("%1 is empty; the key needs at least one character").arg(name), {}};
    return {};
}

Verdict checkPasswordHash(const QString &name, const QString &hash)
{
    if (!passwordhash::isValidHash(hash))
        return {tr("%1 is not a password hash this program recognises").arg(name), {}};
    return {};
}

Verdict checkStartFolder(const QString &name, const QString &folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {tr("%1 \"%2\" is not an absolute folder path").arg(name, folder), {}};
    const QFileInfo info(folder);
    if (!info.exists())
        return {{}, tr("%1 \"%2\" does not exist").arg(name, folder)};
    if (!info.isDir())
        return {{}, tr("%1 \"%2\" is not a folder").arg(name, folder)};
    return {};
}

Verdict checkCodePage(const QString &name, const QString &codePage)
{
    if (!isKnownCodePage(codePage))
        return {tr("%1 \"%2\" is not a single-byte code page known here").arg(name, codePage), {}};
    return {};
}

const std::vector<Setting> &settings()
{
    static const std::vector<Setting> table{
        {keySetting, &Configuration::key, &Configuration::keySource, nullptr, false, checkKey, writeNew},
        {passwordHashSetting, &Configuration::passwordHash, &Configuration::passwordHashSource, nullptr, true,
         checkPasswordHash, writeNew},
        {startFolderSetting, &Configuration::startFolder, &Configuration::startFolderSource, nullptr, false,
         checkStartFolder,
         [](const QString &rewrite) {
             return tr("Set one, or write a new configuration with: %1 --start-folder DIR").arg(rewrite);
         }},
        {codePageSetting, &Configuration::codePage, &Configuration::codePageSource, defaultCodePage, false,
         checkCodePage,
         [](const QString &rewrite) {
             return tr("Correct it (for example %1), remove it to use %1, or write a new configuration "
                       "with: %2 --code-page NAME")
                 .arg(QString::fromLatin1(defaultCodePage), rewrite);
         }},
    };
    return table;
}

// Turns one file's value into text. An unquoted value with a comma comes back
// from the INI reader as a list; for a value without spaces joining restores
// it exactly, but for the others the spacing is lost.
std::optional<QString> textOf(const Setting &setting, const QVariant &value)
{
    if (value.typeId() != QMetaType::QStringList)
        return value.toString();
    if (setting.joinsList)
        return value.toStringList().join(QLatin1Char(','));
    return std::nullopt;
}

// Reads every file that exists, lowest precedence first, keeping the values of
// the settings in the table; a file that cannot be used becomes a problem.
std::vector<FileValues> readSources(const QStringList &files, const QString &tool, const QString &rewrite,
                                    std::vector<Problem> &problems, bool &anyFile)
{
    std::vector<FileValues> sources;
    anyFile = false;
    for (const QString &path : files) {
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
        const QSettings parsed(path, QSettings::IniFormat);
        if (parsed.status() != QSettings::NoError) {
            problems.push_back({path, tr("is not a valid INI file. Correct it, or write a new "
                                         "configuration with: %1").arg(rewrite)});
            continue;
        }
        FileValues file{path, {}};
        for (const Setting &setting : settings()) {
            if (parsed.contains(setting.name))
                file.values.insert(setting.name, parsed.value(setting.name));
        }
        sources.push_back(std::move(file));
    }
    return sources;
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
    bool anyFile = false;
    const std::vector<FileValues> sources = readSources(files(), tool, rewrite, problems, anyFile);
    if (!anyFile)
        return Error{writableFile(), tr("no configuration file. Create one with: %1 init").arg(tool)};

    // Each value from the file of highest precedence that sets it.
    Configuration configuration;
    for (const Setting &setting : settings()) {
        QString &value = configuration.*setting.value;
        QString &source = configuration.*setting.source;
        const auto file = std::find_if(sources.crbegin(), sources.crend(), [&](const FileValues &candidate) {
            return candidate.values.contains(setting.name);
        });
        if (file == sources.crend()) {
            if (setting.defaultValue)
                value = QString::fromLatin1(setting.defaultValue);
            else
                problems.push_back({writableFile(), tr("%1 is not set. Set it, or write a new configuration "
                                                       "with: %2").arg(setting.name, rewrite)});
            continue;
        }
        source = file->path;
        const auto text = textOf(setting, file->values.value(setting.name));
        if (!text) {
            problems.push_back({source, tr("%1 holds a comma outside double quotes. Put the value in "
                                           "double quotes").arg(setting.name)});
            continue;
        }
        value = *text;
        const Verdict verdict = setting.check(setting.name, value);
        if (!verdict.problem.isEmpty())
            problems.push_back({source, verdict.problem + QStringLiteral(". ") + setting.fix(rewrite)});
        if (!verdict.warning.isEmpty())
            configuration.warnings << source + QStringLiteral(": ") + verdict.warning;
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
