// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers the test programs share: document bytes, a text's lines,
// whole-file reads and writes, a full disk, and children found by object name.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace testhelpers {

// A UNICODE document: FF FE, then every unit low byte first.
inline QByteArray unicodeBytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar unit : text)
        bytes.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    return bytes;
}

// Each line's [start, end), split at LF, CR LF and a lone CR.
inline QList<std::pair<qsizetype, qsizetype>> lineSpans(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append({start, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append({start, text.size()});
    return lines;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The names in folder, sorted, each byte as one Latin-1 character: QDir leaves
// out the names that are not valid UTF-8.
inline QStringList rawEntries(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QString::fromLatin1(entry->d_name);
    }
    if (dir)
        ::closedir(dir);
    names.sort();
    return names;
}

// A filesystem of 64 KiB mounted over folder: a full disk binds root too.
// False where it cannot be had (only root may mount); unmount it after.
inline bool mountSmallFilesystem(const QString &folder)
{
    return ::geteuid() == 0
           && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                          QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                          QStringLiteral("tmpfs"), folder})
                  == 0;
}

inline void unmount(const QString &folder)
{
    QProcess::execute(QStringLiteral("umount"), {folder});
}

// Fills the filesystem folder is on with the file name in it, whole pages
// first, then byte by byte, until not one byte more fits.
inline bool fillFilesystem(const QString &folder, const QString &name = QStringLiteral("filler"))
{
    QFile filler(folder + QLatin1Char('/') + name);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray page(4096, 'f');
    while (filler.write(page) == page.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
    return filler.size() > 0;
}

// Waits (with events) until a change made now gets a later status change
// time than path has: the kernel stamps it from its coarse clock, so two
// changes within one tick of it could not be told apart by that time.
inline bool waitPastStatusTime(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return QTest::qWaitFor([&info] {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec > info.st_ctim.tv_sec
            || (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec);
    });
}

// Writes bytes over path at offset, in place, then puts its access and
// modification times back, as a program hiding its change would: only the
// status change time tells.
inline bool overwriteInPlace(const QString &path, qint64 offset, const QByteArray &bytes)
{
    struct stat before {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &before) != 0)
        return false;
    const int fd = ::open(name.constData(), O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
    ::close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return written && ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

template<typename T>
T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Makes every warning from here to the end of the running test function a
// failure, but the offscreen platform's note that it has no window manager to
// pass size hints to. Call it in init().
inline void failOnWarnings()
{
    static const QRegularExpression allButSizeHints(
        QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$)"));
    QTest::failOnWarning(allButSizeHints);
}

} // namespace testhelpers
