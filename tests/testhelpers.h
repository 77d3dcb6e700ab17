// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers the test programs share: document bytes, whole-file reads and
// writes, and children found by object name.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace testhelpers {

// A UNICODE document: FF FE, then every unit low byte first.
inline QByteArray unicodeBytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar unit : text)
        bytes.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    return bytes;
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
