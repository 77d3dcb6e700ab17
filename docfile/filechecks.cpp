// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filechecks.h"
#include "translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace filechecks {
namespace {

using quorvale::tr;

// lstat() looks at the entry itself, so a link whose target is gone still exists here and ends the
// walk in checkNameUsable().
bool existsNoFollow(const QByteArray &native)
{
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0;
}

Error unusableName(const QString &path)
{
    return Error{path,
                 tr("the name cannot be used: the system holds it in bytes that are not valid UTF-8 (rename the "
                    "file)"),
                 ErrorKind::Invalid};
}

// Whether folder holds an entry whose bytes are not valid UTF-8 and that
// reads as name.
bool holdsUnwritableName(const QString &folder, const QString &name)
{
    DIR *dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        // Both tests are needed: a name that really contains U+FFFD decodes to the same text, but
        // its bytes (EF BF BD) are valid UTF-8, so it does not count.
        if (QFile::decodeName(raw.toByteArray()) == name && !checkNameBytes(raw)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// path with every link followed and its folder canonical, where it exists.
QString resolved(const QString &path)
{
    const QFileInfo target(linkTarget(path));
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    // Only the folder has to exist for a canonical path, so a file not yet created still compares
    // properly; with the folder missing too, the path is only tidied as text.
    return folder.isEmpty() ? QDir::cleanPath(target.absoluteFilePath()) : QDir(folder).filePath(target.fileName());
}

bool inProc(const QString &absolute)
{
    // The slash in the prefix keeps a sibling such as /process from matching.
    return absolute == QLatin1String("/proc") || absolute.startsWith(QLatin1String("/proc/"));
}

// Follows path's chain of links; true when the path or a link on the way
// leads into /proc, through its own name or its folder's (/dev/fd is a link).
bool linksIntoProc(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // The limit ends a circle of links; the result is then false, and stat() in
    // inspectWriteTarget() reports the circle as an error.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        // The path's own spelling is not enough: /dev/fd/1 does not begin with /proc, but its
        // folder resolves to one that does.
        if (inProc(QDir::cleanPath(current)) || inProc(folder))
            return true;
        if (!info.isSymLink())
            return false;
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target.data(),
                                          size_t(target.size()));
        if (length < 0)
            return false;
        // readlink() writes no terminating zero, so the length it returns is the only end of the
        // target.
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target counts from the link's own folder: /a/b pointing to ../c becomes
        // /a/../c, then /c.
        current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : info.absolutePath() + u'/' + next);
    }
    return false;
}

} // namespace

QString linkTarget(const QString &path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40 && QFileInfo(target).isSymLink(); ++hop)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

Result<void> checkNameBytes(QByteArrayView native)
{
    if (!native.isValidUtf8())
        return unusableName(QFile::decodeName(native.toByteArray()));
    return {};
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    // stat() follows links, so a symbolic link matches its target, and two hard links to one inode
    // match as well.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return resolved(a) == resolved(b);
}

Result<void> checkNameUsable(const QString &path)
{
    const Error unusable = unusableName(path);
    // A name that changes on its way to bytes and back, such as one with an unpaired surrogate,
    // would reach a different file.
    if (QFile::decodeName(QFile::encodeName(path)) != path)
        return unusable;
    if (!path.contains(QChar(QChar::ReplacementCharacter)))
        return {};
    // Up to the first part of the path that does not exist: that part is the
    // one that would be created, or that is missing because of its bytes.
    QString current = QDir::cleanPath(path);
    // An existing path ends the loop at once, so a file truly named with U+FFFD is accepted.
    // Otherwise each missing part is looked up in its parent, from the last part upwards.
    while (!existsNoFollow(QFile::encodeName(current))) {
        const QFileInfo info(current);
        const QString parent = info.path();
        if (info.fileName().contains(QChar(QChar::ReplacementCharacter))
            && holdsUnwritableName(parent, info.fileName()))
            return unusable;
        // The path of "/" or "." is itself, which would repeat forever without this stop.
        if (parent == current || parent.isEmpty())
            break;
        current = parent;
    }
    return {};
}

qint64 memoryLimit()
{
    struct sysinfo system {};
    qint64 limit = std::numeric_limits<qint64>::max();
    if (::sysinfo(&system) == 0)
        limit = qint64((system.totalram + system.totalswap) * system.mem_unit);
    struct rlimit space {};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = std::min(limit, qint64(space.rlim_cur));
    return limit;
}

bool fitsInMemory(qint64 bytes)
{
    return bytes >= 0 && bytes <= memoryLimit();
}

Result<WriteTarget> inspectWriteTarget(const QString &path)
{
    // This must come before stat(), which follows the link: with output redirected to a regular
    // file, /dev/stdout would pass the checks below.
    if (linksIntoProc(path))
        return Error{path,
                     tr("is a link to a file another program has open (such as /dev/stdout), "
                        "not a file that can be replaced"),
                     ErrorKind::NotRegular};
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // ENOENT also covers a link whose target is missing; both give a target with exists false.
        // Other failures, such as a folder that may not be searched, are returned as errors.
        if (errno == ENOENT)
            return WriteTarget{};
        return quorvale::systemError(path, errno);
    }
    if (S_ISDIR(info.st_mode))
        return Error{path, tr("is a folder, not a file"), ErrorKind::NotRegular};
    if (!S_ISREG(info.st_mode))
        return Error{path, tr("is not a regular file: only regular files are replaced"), ErrorKind::NotRegular};
    return WriteTarget{true, info.st_nlink, info.st_uid, info.st_gid, info.st_mode, qint64(info.st_size)};
}

} // namespace filechecks
