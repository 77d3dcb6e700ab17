// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configurationfile.h"

#include "fileaccess.h"
#include "filechecks.h"
#include "regularfile.h"
#include "translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace configurationfile {

namespace {

using quorvale::tr;

using fileaccess::writableByOthers;
using filechecks::systemReason;

// A folder like /tmp: others may add names to it, but not replace one another's.
bool isSharedStickyFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) && writableByOthers(status);
}

bool othersCanWrite(const struct stat &status)
{
    return writableByOthers(status) && !(S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX));
}

struct PathEntry {
    QString path;
    struct stat status;
};

// The canonical path and every folder above it up to /, nearest first; an
// entry that cannot be looked at is left out.
std::vector<PathEntry> pathAndFoldersAbove(const QString &path)
{
    std::vector<PathEntry> entries;
    for (QString at = QFileInfo(path).canonicalFilePath(); !at.isEmpty(); at = QFileInfo(at).absolutePath()) {
        PathEntry entry{at, {}};
        if (::stat(QFile::encodeName(at).constData(), &entry.status) == 0)
            entries.push_back(std::move(entry));
        if (at == QLatin1String("/"))
            break;
    }
    return entries;
}

// "alice (uid 1000)", or "uid 1000" for a user the system does not name.
QString userName(uid_t uid)
{
    const passwd *user = ::getpwuid(uid);
    if (!user)
        return tr("uid %1").arg(uid);
    return tr("%1 (uid %2)").arg(QString::fromLocal8Bit(user->pw_name)).arg(uid);
}

// Makes the missing folders of folder with mode 0755, whatever the umask.
Result<void> makeFolders(const QString &folder)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (at == QLatin1String("/"))
            break;
    }
    for (const QString &each : missing) {
        const QByteArray name = QFile::encodeName(each);
        if (::mkdir(name.constData(), 0755) != 0 && errno != EEXIST)
            return Error{each, tr("cannot create the folder (%1)").arg(systemReason(errno))};
        if (::chmod(name.constData(), 0755) != 0)
            return Error{each, tr("cannot set the folder's permissions (%1)").arg(systemReason(errno))};
    }
    return {};
}

bool isHexDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

// The name a line sets ("key" in "key = value"), or the section a header opens.
QByteArray lineKey(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

QByteArray sectionOf(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return QByteArray();
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

} // namespace

Result<Contents> readRegularFile(const QString &path, bool bytes)
{
    auto read = regularfile::readSmall(path, {.maxBytes = maxBytes, .bytes = bytes});
    if (!read) {
        // A refusal reads "is not a regular file" and the like; a system error gets a verb.
        const Error &error = read.error();
        if (error.kind == ErrorKind::NotRegular || error.kind == ErrorKind::TooLarge)
            return error;
        return Error{path, tr("cannot be read (%1)").arg(error.reason), error.kind};
    }
    Contents contents;
    contents.othersCanRead = read.value().mode & (S_IRGRP | S_IROTH);
    contents.bytes = std::move(read).value().bytes;
    return contents;
}

QString changeableByOthers(const QString &path)
{
    for (const PathEntry &entry : pathAndFoldersAbove(path)) {
        if (othersCanWrite(entry.status))
            return entry.path;
    }
    return QString();
}

Distrust whyNotTrusted(const QString &path, Owners owners, uid_t user)
{
    const std::vector<PathEntry> entries = pathAndFoldersAbove(path);
    if (entries.empty())
        return {};
    const uid_t fileOwner = entries.front().status.st_uid;
    for (const PathEntry &entry : entries) {
        const uid_t owner = entry.status.st_uid;
        if (othersCanWrite(entry.status))
            return {Distrust::Why::WritableByOthers, entry.path, owner};
        if (owners == Owners::RootOrUser && owner != 0 && owner != user)
            return {Distrust::Why::OwnedByOther, entry.path, owner};
        // Anyone may have put the name there, even as a hard link to another's file.
        if (isSharedStickyFolder(entry.status) && fileOwner != user)
            return {Distrust::Why::InSharedFolder, entry.path, fileOwner};
    }
    return {};
}

QString notTrustedReason(const QString &file, const Distrust &distrust)
{
    const bool isFile = distrust.path == QFileInfo(file).canonicalFilePath();
    switch (distrust.why) {
    case Distrust::Why::Nothing:
        break;
    case Distrust::Why::WritableByOthers: {
        const QString fix = tr("Make it writable by its owner only: chmod go-w %1").arg(distrust.path);
        if (isFile)
            return tr("can be changed by users other than its owner, so it is not used. %1").arg(fix);
        return tr("its folder %1 can be changed by users other than its owner, so the file is not used. %2")
            .arg(distrust.path, fix);
    }
    case Distrust::Why::OwnedByOther: {
        const QString fix = tr("Give it to root: chown root: %1").arg(distrust.path);
        if (isFile)
            return tr("is owned by %1, not by root or by you, so it is not used. %2")
                .arg(userName(distrust.owner), fix);
        return tr("its folder %1 is owned by %2, not by root or by you, so the file is not used. %3")
            .arg(distrust.path, userName(distrust.owner), fix);
    }
    case Distrust::Why::InSharedFolder:
        return tr("lies in %1, where any user can put files, and is owned by %2, not by you, so it is not "
                  "used. Move it to a folder only its owner can change")
            .arg(distrust.path, userName(distrust.owner));
    }
    return QString();
}

QByteArray iniValue(const QString &value)
{
    QByteArray out("\"");
    // QSettings reads a value that starts with @ as a typed value; @@ stands for @.
    if (value.startsWith(QLatin1Char('@')))
        out += '@';
    bool afterEscape = false; // a hex digit here would extend the escape before it
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += char(unit);
            afterEscape = false;
        } else if (unit >= 0x20 && unit < 0x7F && !(afterEscape && isHexDigit(unit))) {
            out += char(unit);
            afterEscape = false;
        } else {
            out += "\\x" + QByteArray::number(unit, 16);
            afterEscape = true;
        }
    }
    return out + '"';
}

QByteArray withValue(const QByteArray &ini, const QString &section, const QString &key, const QString &value)
{
    const QByteArray wantedSection = section.toUtf8();
    const QByteArray wantedKey = key.toUtf8();
    const QByteArray newline = ini.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray line = wantedKey + '=' + iniValue(value);

    QList<QByteArray> lines = ini.split('\n');
    QByteArray current;
    qsizetype endOfSection = -1; // the line after the wanted section's last setting
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray opened = sectionOf(lines[i]);
        if (!opened.isEmpty()) {
            current = opened;
            continue;
        }
        if (current != wantedSection)
            continue;
        if (lineKey(lines[i]) == wantedKey) {
            lines[i] = line + (lines[i].endsWith('\r') ? "\r" : "");
            replaced = true;
        }
        if (!lines[i].trimmed().isEmpty())
            endOfSection = i + 1;
    }
    if (replaced)
        return lines.join('\n');
    if (endOfSection >= 0) {
        lines.insert(endOfSection, line + (newline.size() == 2 ? "\r" : ""));
        return lines.join('\n');
    }
    QByteArray text = ini;
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += newline;
    if (!text.isEmpty())
        text += newline;
    return text + '[' + wantedSection + ']' + newline + line + newline;
}

Result<QHash<QString, QVariant>> parse(const QString &folder, const QByteArray &ini)
{
    // A fresh name each time: QSettings caches what it read under the file's name.
    QTemporaryFile copy(folder + QStringLiteral("/.quorvale.conf.XXXXXX"));
    if (!copy.open())
        return Error{folder, copy.errorString()};
    if (copy.write(ini) != ini.size() || !copy.flush())
        return Error{copy.fileName(), copy.errorString()};
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
    QHash<QString, QVariant> values;
    for (const QString &name : settings.allKeys())
        values.insert(name, settings.value(name));
    // QSettings reads on first use. A line it cannot parse (a "#" comment) only
    // sets FormatError and is skipped, as it always was here; a read that
    // failed is refused.
    if (settings.status() == QSettings::AccessError)
        return Error{folder, tr("the configuration cannot be read back")};
    return values;
}

Result<void> replace(const QString &path, const QByteArray &bytes, const QHash<QString, QVariant> &expected,
                     QFileDevice::Permissions permissions)
{
    const QFileInfo target(filechecks::linkTarget(path));
    if (target.isDir())
        return Error{path, tr("is a folder, not a configuration file")};
    // A device or a FIFO is never replaced by a regular file.
    if (auto kind = filechecks::inspectWriteTarget(target.absoluteFilePath()); !kind)
        return Error{path, kind.error().reason};
    if (auto made = makeFolders(target.absolutePath()); !made)
        return made;
    if (const QString loose = changeableByOthers(target.absolutePath()); !loose.isEmpty())
        return Error{path, tr("the folder %1 can be changed by users other than its owner, so nothing is "
                              "written there. Make it writable by its owner only: chmod go-w %1")
                               .arg(loose)};

    // The whole file is written beside the target and checked, then renamed
    // into place: a reader sees the old file or the new one, never half of one.
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return Error{path, temporary.errorString()};
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return Error{path, tr("cannot write the configuration (%1)").arg(temporary.errorString())};
    // A file root rewrites for a user stays the user's; only root can give it away.
    struct stat old;
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0 && ::geteuid() == 0
        && ::fchown(temporary.handle(), old.st_uid, old.st_gid) != 0)
        return Error{path, tr("cannot keep the file's owner (%1)").arg(systemReason(errno))};
    temporary.close();
    {
        const QSettings written(temporary.fileName(), QSettings::IniFormat);
        QHash<QString, QVariant> found;
        for (const QString &name : written.allKeys())
            found.insert(name, written.value(name));
        if (written.status() == QSettings::AccessError || found != expected)
            return Error{path, tr("the rewritten file would not read back every value as it was, so the "
                                  "file was left unchanged")};
    }
    if (!QFile::setPermissions(temporary.fileName(), permissions))
        return Error{path, tr("cannot set the file's permissions")};
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return Error{path, systemReason(errno)};
    temporary.setAutoRemove(false);
    return {};
}

} // namespace configurationfile
