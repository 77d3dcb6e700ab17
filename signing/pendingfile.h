// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;

// A new version of a small file, written whole and synced to a temporary file
// beside it, with the given permissions from the start (a secret key file is
// never readable by others, not even for a moment). commit() puts it in
// place; dropped uncommitted, it goes and the old file stays untouched.
class PendingFile {
public:
    // Refuses what a document save refuses: a name that cannot be used, a
    // folder, a device, a FIFO.
    static Result<PendingFile> write(const QString &path, const QByteArray &bytes,
                                     QFileDevice::Permissions permissions);

    PendingFile(PendingFile &&) noexcept;
    PendingFile &operator=(PendingFile &&) noexcept;
    ~PendingFile();

    Result<void> commit();

private:
    PendingFile(std::unique_ptr<QSaveFile> file, const QString &path);

    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
};
