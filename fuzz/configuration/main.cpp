// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input as a configuration file, loaded. Each run writes files of its
// own: QSettings keeps what it parsed from a path. A configuration that
// loads is written again by save() and, in a copy of the file, by
// savePasswordHash(): each either refuses or keeps every value.
#include "configuration.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

static bool sameValues(const Configuration &a, const Configuration &b)
{
    return a.key == b.key && a.passwordHash == b.passwordHash && a.startFolder == b.startFolder
           && a.codePage == b.codePage;
}

// Loads path again after a write that succeeded; it must give configuration.
static void checkRewrite(const QString &path, const Result<void> &written, const Configuration &configuration,
                         const char *what)
{
    if (!written)
        return;
    const auto again = ConfigurationStore(path).load();
    if (!again || !sameValues(again.value(), configuration))
        qFatal("%s changed the configuration: %s", what,
               qPrintable(again ? QStringLiteral("other values") : again.error().message()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    static quint64 runs = 0;
    const QString path = folder.filePath(QStringLiteral("%1.conf").arg(++runs));
    QFile file(path);
    const auto length = qint64(size);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data), length) != length)
        qFatal("cannot write %s", qPrintable(path));
    file.close();

    if (const auto loaded = ConfigurationStore(path).load()) {
        const Configuration &configuration = loaded.value();
        const QString saved = folder.filePath(QStringLiteral("%1-saved.conf").arg(runs));
        checkRewrite(saved, ConfigurationStore(saved).save(configuration), configuration, "save()");
        const QString copy = folder.filePath(QStringLiteral("%1-copy.conf").arg(runs));
        if (!QFile::copy(path, copy))
            qFatal("cannot copy %s", qPrintable(path));
        checkRewrite(copy, ConfigurationStore(copy).savePasswordHash(configuration.passwordHash), configuration,
                     "savePasswordHash()");
        QFile::remove(saved);
        QFile::remove(copy);
    }
    file.remove();
    return 0;
}
