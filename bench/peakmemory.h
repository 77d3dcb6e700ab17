// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <functional>

#include <malloc.h>

// Peak resident memory of one call, from /proc/self/status: writing 5 to
// /proc/self/clear_refs sets VmHWM back to the current resident set.
namespace peakmemory {

// The value of a /proc/self/status field given in KiB ("VmRSS", "VmHWM");
// -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// Runs run once and returns how far the resident set rose above where it
// stood before, in MiB; -1 when not measured (no /proc, or the kernel
// refused the reset).
inline double riseMiB(const std::function<void()> &run)
{
    // Pages an earlier run freed go back to the kernel first, or the run
    // reuses them unseen.
    malloc_trim(0);
    const bool reset = resetPeak();
    const qint64 before = statusKiB("VmRSS");
    run();
    const qint64 peak = statusKiB("VmHWM");
    if (!reset || before < 0 || peak < 0)
        return -1;
    // The kernel counts resident pages in per-thread batches, so a call that
    // maps nothing new can read a few pages below where it started.
    return double(std::max<qint64>(peak - before, 0)) / 1024.0;
}

} // namespace peakmemory
