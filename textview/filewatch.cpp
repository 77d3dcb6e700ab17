// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filewatch.h"

#include "background.h"
#include "filetitle.h"
#include "infobar.h"

#include <QMetaObject>

namespace {

// The slow look at the file's size, for file systems whose writes the
// watcher does not see; and the wait before another try at a growth a
// writer was still writing.
constexpr int PollMs = 1000;
constexpr int GrowthRetryMs = 20;
constexpr int GrowthRetries = 10;

} // namespace

FileWatch::FileWatch(InfoBar *bar, QAction *reload)
    : QObject(bar)
    , m_bar(bar)
    , m_reload(reload)
    , m_watcher(this) // a child, for tests that take the watcher's sight away
{
    m_pool.setMaxThreadCount(1);
    m_growthPool.setMaxThreadCount(1);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &FileWatch::poll);
}

FileWatch::~FileWatch()
{
    stopCheck();
    stopGrowth();
}

void FileWatch::watch(const DocumentBuffer &document)
{
    const std::shared_ptr<const UnicodeFile> file = document.isInFile() ? document.document().file() : nullptr;
    if (file == m_file)
        return;
    stopCheck();
    stopGrowth();
    // The same name goes on being watched (the file grown): no event is lost.
    const bool samePath = m_file && file && m_file->path() == file->path() && !m_watcher.files().isEmpty();
    if (!samePath && !m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_file = file;
    m_failurePosted = false;
    m_readable = m_file ? m_file->readableUnits() : 0;
    m_changeFound = false;
    m_growRefused = false;
    m_growPutOff = false;
    m_bar->clear(QLatin1String(ReadTopic));
    m_bar->clear(QLatin1String(ChangedTopic));
    if (m_file && !samePath)
        m_watcher.addPath(m_file->path());
    if (m_file)
        m_poll.start();
    else
        m_poll.stop();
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
        if (!m_growRefused)
            startGrowth(); // no note for a growth taken in place
        else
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

void FileWatch::poll()
{
    if (m_file && !m_growing && !m_growRefused && m_file->inspect() == FileChange::Grew)
        refresh();
}

// Takes the file at its new size on a thread of its own: its new blocks
// are read. Changes meanwhile make one more try once it is done.
void FileWatch::startGrowth()
{
    if (m_growing) {
        m_growAgain = true;
        return;
    }
    m_growing = true;
    m_growAgain = false;
    m_growthStop = CancelToken();
    m_growth = quorvale::runInBackground(m_growthPool, [this, file = m_file, stop = m_growthStop] {
        const Result<std::shared_ptr<UnicodeFile>> grown = file->grown(stop);
        // As in checkEveryBlock(): stopGrowth() waits for this thread.
        if (!stop.isCancelled())
            QMetaObject::invokeMethod(this, [this, stop, grown] {
                if (!stop.isCancelled())
                    finishGrowth(grown);
            }, Qt::QueuedConnection);
    });
}

void FileWatch::finishGrowth(const Result<std::shared_ptr<UnicodeFile>> &grown)
{
    m_growing = false;
    const bool again = std::exchange(m_growAgain, false);
    if (!grown) {
        // Not only grown: the notes say what it is (the check has found a
        // rewritten block), or that it grew.
        m_growRefused = true;
        refresh();
        return;
    }
    m_growPutOff = !grown.value();
    if (!grown.value()) { // a writer still writing: a few more tries, then the next event's
        if (++m_growRetries > GrowthRetries)
            return;
        QTimer::singleShot(GrowthRetryMs, this, [this] {
            if (m_file && !m_growing)
                refresh();
        });
        return;
    }
    m_growRetries = 0;
    Q_EMIT grew(grown.value());
    if (again && m_file)
        refresh();
}

void FileWatch::takeGrowthPutOff()
{
    if (!m_file || !m_growPutOff || m_growing)
        return;
    m_growRetries = 0;
    refresh();
}

void FileWatch::stopGrowth()
{
    m_growthStop.cancel();
    if (m_growth.valid())
        m_growth.wait();
    m_growing = false;
    m_growAgain = false;
}

void FileWatch::stopCheck()
{
    m_stop.cancel();
    if (m_check.valid())
        m_check.wait();
}
