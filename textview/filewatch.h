// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentbuffer.h"

#include <QFileSystemWatcher>
#include <QObject>

class InfoBar;

// Watches the file a shown document is read from, and says on the info bar
// when it changed on disk after it was opened (cut, grown, rewritten or
// replaced) or when part of it could not be read. The view keeps showing
// what the descriptor still reads.
class FileWatch : public QObject {
    Q_OBJECT

public:
    static constexpr char ChangedTopic[] = "file";
    static constexpr char ReadTopic[] = "read";

    explicit FileWatch(InfoBar *bar);

    // The document now shown; its notes go when it does.
    void watch(const DocumentBuffer &document);
    // Posts a read failure, once, after the document was read from.
    void checkReads();

private:
    void fileChanged();

    InfoBar *m_bar;
    QFileSystemWatcher m_watcher;
    std::shared_ptr<const UnicodeFile> m_file;
    bool m_failurePosted = false;
};
