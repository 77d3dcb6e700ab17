// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The input as a configuration file, loaded. Each run writes a file of its
// own: QSettings keeps what it parsed from a path.
#include "configuration.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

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

    (void)ConfigurationStore(path).load();
    file.remove();
    return 0;
}
