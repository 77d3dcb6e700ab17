// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace benchtexts {

// Log lines of about 100 units, varied like a real service log, each ended
// by lineEnd (a space makes them one line): mib MiB of units.
inline QString logDocument(int mib, char lineEnd = '\n')
{
    static const char *const levels[] = {"INFO ", "DEBUG", "WARN ", "INFO ", "ERROR", "INFO "};
    const qsizetype units = qsizetype(mib) << 19;
    QString text;
    text.reserve(units + 256);
    for (int i = 0; text.size() < units; ++i) {
        text += QString::asprintf("2026-12-22 %02d:%02d:%02d.%03d %s [worker-%d] request id=%d path=/api/v1/items/%d "
                                  "status=%d bytes=%d dur=%dms%c",
                                  (i / 3600000) % 24, (i / 60000) % 60, (i / 1000) % 60, i % 1000, levels[i % 6],
                                  i % 8, 100000 + i, (i * 7919) % 100000, i % 17 ? 200 : 404, (i * 31) % 65536,
                                  i % 250, lineEnd);
    }
    text.truncate(units);
    return text;
}

} // namespace benchtexts
