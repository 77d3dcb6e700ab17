// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filewatch.h"

#include "background.h"
#include "filetitle.h"
#include "infobar.h"

#include <QMetaObject>

FileWatch::FileWatch(InfoBar *bar, QAction *reload)
    : QObject(bar)
    , m_bar(bar)
    , m_reload(reload)
{
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
}

FileWatch::~FileWatch()
{
    stopCheck();
}

void FileWatch::watch(const DocumentBuffer &document)
{
    const std::shared_ptr<const UnicodeFile> file = document.isInFile() ? document.document().file() : nullptr;
    if (file == m_file)
        return;
    stopCheck();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_file = file;
    m_failurePosted = false;
    m_readable = m_file ? m_file->readableUnits() : 0;
    m_changeFound = false;
    m_bar->clear(QLatin1String(ReadTopic));
    m_bar->clear(QLatin1String(ChangedTopic));
    if (m_file)
        m_watcher.addPath(m_file->path());
}

void FileWatch::fileChanged()
{
    if (!m_file)
        return;
    refresh();
    // A replaced file is no longer watched under its name: watch the new one.
    if (m_watcher.files().isEmpty())
        m_watcher.addPath(m_file->path());
}

void FileWatch::checkReads()
{
    if (!m_file)
        return;
    if (m_file->readableUnits() != m_readable)
        refresh();
    if (m_failurePosted)
        return;
    const Error failure = m_file->lastFailure();
    if (failure.reason.isEmpty() || failure.kind == ErrorKind::Changed)
        return;
    m_failurePosted = true;
    m_bar->post(QLatin1String(ReadTopic), InfoBar::Level::Warning,
                tr("Part of the document could not be read: %1").arg(failure.reason));
}

// Says what is known of the file now.
void FileWatch::refresh()
{
    const FileChange change = m_file->inspect();
    if (m_file->readableUnits() != m_readable) {
        m_readable = m_file->readableUnits();
        Q_EMIT readsStopped();
    }
    describe(change);
    if (change != FileChange::Touched) // else known once every block is checked
        Q_EMIT changeKnown(change);
}

void FileWatch::describe(FileChange change)
{
    const QString name = filetitle::shownOf(m_file->path());
    const auto post = [&](InfoBar::Level level, const QString &text) {
        m_bar->post(QLatin1String(ChangedTopic), level, text, {m_reload});
    };
    switch (change) {
    case FileChange::None:
        return;
    case FileChange::Touched:
        checkEveryBlock(); // a write, or only a chmod?
        return;
    case FileChange::Grew:
        post(InfoBar::Level::Information, tr("%1 grew").arg(name));
        return;
    case FileChange::CutShort:
        post(InfoBar::Level::Warning, tr("%1 was cut short").arg(name));
        break;
    case FileChange::Rewritten:
        post(InfoBar::Level::Warning, tr("%1 was rewritten").arg(name));
        break;
    case FileChange::Replaced:
        post(InfoBar::Level::Information, tr("%1 was replaced by a newer version").arg(name));
        return;
    case FileChange::Deleted:
        post(InfoBar::Level::Information, tr("%1 was deleted").arg(name));
        return;
    }
    if (!m_changeFound) {
        m_changeFound = true;
        Q_EMIT changeFound();
        checkEveryBlock(); // the first block no longer as opened may lie before the one found
    }
}

void FileWatch::checkEveryBlock()
{
    stopCheck();
    if (!m_file)
        return;
    m_stop = CancelToken();
    m_check = quorvale::runInBackground(m_pool, [this, file = m_file, stop = m_stop] {
        (void)file->verify(stop);
        // stopCheck() waits for this thread, so this is still there; a refresh
        // queued before a stop is dropped when it arrives.
        if (!stop.isCancelled())
            QMetaObject::invokeMethod(this, [this, stop] {
                if (!stop.isCancelled())
                    refresh();
            }, Qt::QueuedConnection);
    });
}

void FileWatch::stopCheck()
{
    m_stop.cancel();
    if (m_check.valid())
        m_check.wait();
}
