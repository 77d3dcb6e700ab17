// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configuration.h"

#include "configurationfile.h"
#include "docfile.h"
#include "passwordhash.h"
#include "publickey.h"
#include "secretkey.h"
#include "translate.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

const QString keySetting = QStringLiteral("cipher/key");
const QString passwordHashSetting = QStringLiteral("admin/passwordHash");
const QString startFolderSetting = QStringLiteral("files/startFolder");
const QString codePageSetting = QStringLiteral("files/codePage");
const QString publicKeySetting = QStringLiteral("signing/publicKey");
const QString secretKeyFileSetting = QStringLiteral("signing/secretKeyFile");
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

// Problems as one line: the first problem's file leads, other files are
// named in place.
Error oneError(const std::vector<Problem> &problems)
{
    const QString lead = problems.front().file;
    QStringList texts;
    for (const Problem &problem : problems)
        texts << (problem.file == lead ? problem.text : problem.file + QStringLiteral(": ") + problem.text);
    return Error{lead, texts.join(QStringLiteral("; "))};
}

// The settings one file holds, as QSettings parsed them.
struct FileValues {
    QString path;
    bool installation; // one of the installation's files, not the user's or an explicit one
    QHash<QString, QVariant> values;
    QHash<QString, QVariant> highlight{}; // the [highlight] section's keys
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
    bool installationHolds;   // where an installation's file sets it, a user's value is ignored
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
        return {tr("%1 \"%2\" is not a code page known here").arg(name, codePage), {}};
    return {};
}

Verdict checkPublicKey(const QString &name, const QString &line)
{
    if (line.isEmpty())
        return {};
    if (auto key = PublicKey::fromLine(line.toLatin1()); !key)
        return {tr("%1 is not a minisign public key line: %2").arg(name, key.error().reason), {}};
    return {};
}

// Only a publishing machine has the secret key: a missing one must not stop
// the program, saves then say that they cannot sign.
Verdict checkSecretKeyFile(const QString &name, const QString &file)
{
    if (file.isEmpty())
        return {};
    if (QDir::isRelativePath(file))
        return {tr("%1 \"%2\" is not an absolute file path").arg(name, file), {}};
    if (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return {{}, tr("%1 \"%2\" can be read by other users; make it mode 0600").arg(name, file)};
    if (auto encrypted = SecretKey::isEncrypted(file); !encrypted)
        return {{}, tr("%1: %2").arg(name, encrypted.error().message())};
    return {};
}

QString fixPublicKey(const QString &)
{
    return tr("Put the line quorvale-admin keygen printed there, or remove the setting");
}

QString fixSecretKeyFile(const QString &)
{
    return tr("Give the absolute path of the file quorvale-admin keygen wrote, or remove the setting");
}

const std::vector<Setting> &settings()
{
    static const std::vector<Setting> table{
        {keySetting, &Configuration::key, &Configuration::keySource, nullptr, false, false, checkKey, writeNew},
        {passwordHashSetting, &Configuration::passwordHash, &Configuration::passwordHashSource, nullptr, true, true,
         checkPasswordHash, writeNew},
        {startFolderSetting, &Configuration::startFolder, &Configuration::startFolderSource, nullptr, false, false,
         checkStartFolder,
         [](const QString &rewrite) {
             return tr("Set one, or write a new configuration with: %1 --start-folder DIR").arg(rewrite);
         }},
        {codePageSetting, &Configuration::codePage, &Configuration::codePageSource, defaultCodePage, false, false,
         checkCodePage,
         [](const QString &rewrite) {
             return tr("Correct it (for example %1), remove it to use %1, or write a new configuration "
                       "with: %2 --code-page NAME")
                 .arg(QString::fromLatin1(defaultCodePage), rewrite);
         }},
        {publicKeySetting, &Configuration::signingPublicKey, &Configuration::signingPublicKeySource, "", true, true,
         checkPublicKey, fixPublicKey},
        {secretKeyFileSetting, &Configuration::secretKeyFile, &Configuration::secretKeyFileSource, "", false, false,
         checkSecretKeyFile, fixSecretKeyFile},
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

QHash<QString, QVariant> highlightKeys(QSettings &parsed)
{
    QHash<QString, QVariant> keys;
    parsed.beginGroup(QStringLiteral("highlight"));
    for (const QString &key : parsed.allKeys())
        keys.insert(key, parsed.value(key));
    parsed.endGroup();
    return keys;
}

// The [highlight] rules of the file of highest precedence that has any.
void readHighlights(const std::vector<FileValues> &sources, Configuration &configuration,
                    std::vector<Problem> &problems)
{
    const auto found = std::find_if(sources.crbegin(), sources.crend(),
                                    [](const FileValues &file) { return !file.highlight.isEmpty(); });
    if (found == sources.crend())
        return;
    QStringList texts;
    configuration.highlights = readHighlightSettings(found->highlight, texts);
    configuration.highlightsSource = found->path;
    for (const QString &text : std::as_const(texts))
        problems.push_back({found->path, text + tr(". Correct the rule, or remove it")});
    for (const HighlightSetting &setting : configuration.highlights) {
        if (setting.costly)
            configuration.warnings << tr("%1: [highlight] rule %2 is too costly on a small sample of lines; the "
                                         "program would switch it off")
                                          .arg(found->path)
                                          .arg(setting.rule);
    }
}

// Reads every file that exists, lowest precedence first, keeping the values of
// the settings in the table; a file that cannot be used becomes a problem, and
// a user's file that others can read, a warning.
std::vector<FileValues> readSources(const QStringList &files, const QString &tool, const QString &rewrite,
                                    std::vector<Problem> &problems, QStringList &warnings, bool &anyFile)
{
    const QStringList installation = installationFiles();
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
        // Only a small regular file gets as far as the INI reader.
        const auto read = configurationfile::readRegularFile(path, false);
        if (!read) {
            problems.push_back({path, tr("%1. Correct it, or write a new configuration with: %2")
                                          .arg(read.error().reason, rewrite)});
            continue;
        }
        const bool isInstallation = installation.contains(path);
        const auto owners = isInstallation ? configurationfile::Owners::RootOrUser
                                           : configurationfile::Owners::AnyOwner;
        if (const auto distrust = configurationfile::whyNotTrusted(path, owners, ::geteuid());
            distrust.why != configurationfile::Distrust::Why::Nothing) {
            problems.push_back({path, configurationfile::notTrustedReason(path, distrust)});
            continue;
        }
        if (!isInstallation && read.value().othersCanRead)
            warnings << tr("%1 can be read by other users, and it holds the password hash. Make it "
                           "private: chmod 600 %1").arg(path);
        QSettings parsed(path, QSettings::IniFormat);
        FileValues file{path, isInstallation, {}};
        for (const Setting &setting : settings()) {
            if (parsed.contains(setting.name))
                file.values.insert(setting.name, parsed.value(setting.name));
        }
        file.highlight = highlightKeys(parsed);
        if (parsed.status() == QSettings::AccessError) {
            problems.push_back({path, tr("cannot be read. Make it readable, or write a new "
                                         "configuration with: %1").arg(rewrite)});
            continue;
        }
        sources.push_back(std::move(file));
    }
    return sources;
}

// The file a setting's value comes from: the one of highest precedence that
// sets it, or for a setting the installation holds, its file where one sets it.
const FileValues *sourceOf(const Setting &setting, const std::vector<FileValues> &sources, QStringList &warnings)
{
    const auto sets = [&](const FileValues &file) { return file.values.contains(setting.name); };
    const auto found = std::find_if(sources.crbegin(), sources.crend(), sets);
    if (found == sources.crend())
        return nullptr;
    if (!setting.installationHolds || found->installation)
        return &*found;
    const auto held = std::find_if(sources.crbegin(), sources.crend(),
                                   [&](const FileValues &file) { return file.installation && sets(file); });
    if (held == sources.crend())
        return &*found;
    warnings << tr("%1: %2 is ignored: the installation's file %3 sets it, and its value holds")
                    .arg(found->path, setting.name, held->path);
    return &*held;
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
    Configuration configuration;
    const std::vector<FileValues> sources
        = readSources(files(), tool, rewrite, problems, configuration.warnings, anyFile);
    // A fresh configuration has a fresh random key, which reads no existing
    // document: lead a reader to the installation's file first.
    if (!anyFile) {
        const QString wanted = m_explicitFile.isEmpty() ? installationFiles().constLast() : m_explicitFile;
        return Error{writableFile(), tr("no configuration file. Documents can be read only with the key they "
                                        "were encrypted with: ask your administrator for the installation's "
                                        "file, %1. Only for a new installation, create one with: %2 init")
                                         .arg(wanted, tool)};
    }

    const bool fileRefused = !problems.empty();
    for (const Setting &setting : settings()) {
        QString &value = configuration.*setting.value;
        QString &source = configuration.*setting.source;
        const FileValues *file = sourceOf(setting, sources, configuration.warnings);
        if (!file) {
            if (setting.defaultValue)
                value = QString::fromLatin1(setting.defaultValue);
            else if (!fileRefused) // a file that could not be used may well set it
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
    readHighlights(sources, configuration, problems);

    if (problems.empty())
        return configuration;
    return oneError(problems);
}

Result<void> ConfigurationStore::save(const Configuration &configuration) const
{
    QByteArray text;
    QHash<QString, QVariant> expected;
    for (const Setting &setting : settings()) {
        const QString &value = configuration.*setting.value;
        if (value.isEmpty() && setting.defaultValue)
            continue;
        text = configurationfile::withValue(text, setting.name.section(QLatin1Char('/'), 0, 0),
                                            setting.name.section(QLatin1Char('/'), 1), value);
        expected.insert(setting.name, value);
    }
    return configurationfile::replace(writableFile(), text, expected, permissionsFor(writableFile()));
}

Result<void> ConfigurationStore::savePasswordHash(const QString &passwordHash) const
{
    // Only the hash changes: every other byte of the file is kept, and the
    // rewrite must read back every other value exactly as before.
    const QString path = writableFile();
    QByteArray old;
    if (QFileInfo::exists(path)) {
        auto read = configurationfile::readRegularFile(path);
        if (!read)
            return read.error();
        old = std::move(read).value().bytes;
    }
    QHash<QString, QVariant> expected;
    if (!old.isEmpty()) {
        auto parsed = configurationfile::parse(QFileInfo(path).absolutePath(), old);
        if (!parsed)
            return Error{path, parsed.error().reason};
        expected = std::move(parsed).value();
    }
    expected.insert(passwordHashSetting, passwordHash);
    const QByteArray text = configurationfile::withValue(old, QStringLiteral("admin"), QStringLiteral("passwordHash"),
                                                         passwordHash);
    return configurationfile::replace(path, text, expected, permissionsFor(path));
}
