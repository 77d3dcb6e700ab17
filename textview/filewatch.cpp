// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filewatch.h"

#include "infobar.h"

using namespace Qt::StringLiterals;

FileWatch::FileWatch(InfoBar *bar)
    : QObject(bar)
    , m_bar(bar)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
}

void FileWatch::watch(const DocumentBuffer &document)
{
    const std::shared_ptr<const UnicodeFile> file = document.isInFile() ? document.document().file() : nullptr;
    if (file == m_file)
        return;
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    const bool sameFile = file && m_file && file->path() == m_file->path();
    m_file = file;
    m_failurePosted = false;
    m_bar->clear(QLatin1String(ReadTopic));
    if (!sameFile)
        m_bar->clear(QLatin1String(ChangedTopic));
    if (m_file)
        m_watcher.addPath(m_file->path());
}

void FileWatch::fileChanged()
{
    if (!m_file)
        return;
    if (m_file->changedOnDisk())
        m_bar->post(QLatin1String(ChangedTopic), InfoBar::Level::Warning,
                    tr("The file changed on disk after it was opened"));
    // A replaced file is no longer watched under its name: watch the new one.
    if (m_watcher.files().isEmpty())
        m_watcher.addPath(m_file->path());
}

void FileWatch::checkReads()
{
    if (!m_file || m_failurePosted)
        return;
    const QString failure = m_file->failure();
    if (failure.isEmpty())
        return;
    m_failurePosted = true;
    m_bar->post(QLatin1String(ReadTopic), InfoBar::Level::Warning,
                tr("Part of the document could not be read: %1").arg(failure));
}
