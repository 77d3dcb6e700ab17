// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentbuffer.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <future>
#include <memory>

class InfoBar;
class QAction;

// Watches the file a shown document is read from, and names on the info bar
// what happened to it after it was opened (it grew, was cut short, rewritten,
// replaced or deleted), each note with a button for the reload action; and
// says when part of it could not be read. Changes are found by the watcher
// and by the reads themselves (UnicodeFile checks each block it reads
// again); a change of status at the same size is told from a chmod by a
// check of every block, on a thread of its own. A file that only grew is
// taken at its new size (UnicodeFile::grown(), on a thread of its own) and
// handed on by grew(), with no note; the watcher's events and a slow poll
// (for file systems whose writes the watcher does not see) both find it.
class FileWatch : public QObject {
    Q_OBJECT

public:
    static constexpr char ChangedTopic[] = "file";
    static constexpr char ReadTopic[] = "read";

    // reload is the action the notes offer; both must outlive the watch.
    FileWatch(InfoBar *bar, QAction *reload);
    ~FileWatch() override; // stops and waits for a check still running

    // The document now shown; its notes go when it does.
    void watch(const DocumentBuffer &document);
    // After the document was read from: names what the reads found, and
    // posts a failure of the system, once.
    void checkReads();
    // Reads every block on a thread of its own: a file the view did not index
    // (the one a save wrote) gets its fingerprints before anything changes it.
    void checkEveryBlock();
    // After the view's index ended: a growth put off until every block was
    // read (UnicodeFile::grown() gave nullptr) is taken now.
    void takeGrowthPutOff();

Q_SIGNALS:
    // The reads stop earlier than they did (UnicodeFile::readableUnits()).
    void readsStopped();
    // The file was cut short or rewritten under what is shown; once a document.
    void changeFound();
    // After each look at the file (an event of the watcher's, a check of
    // every block): what differs from the file opened.
    void changeKnown(FileChange change);
    // The file only grew, and reads as `grown` now: the watch goes on with
    // it once it is shown (watch()).
    void grew(const std::shared_ptr<const UnicodeFile> &grown);

private:
    void fileChanged();
    void refresh();
    void describe(FileChange change);
    void stopCheck();
    void poll();
    void startGrowth();
    void finishGrowth(const Result<std::shared_ptr<UnicodeFile>> &grown);
    void stopGrowth();

    InfoBar *m_bar;
    QAction *m_reload;
    QFileSystemWatcher m_watcher;
    std::shared_ptr<const UnicodeFile> m_file;
    bool m_failurePosted = false;
    qint64 m_readable = 0; // what readsStopped() last told
    bool m_changeFound = false;
    CancelToken m_stop; // of the running check
    std::future<void> m_check;
    QThreadPool m_pool; // the check's thread
    QTimer m_poll;
    CancelToken m_growthStop; // of the growth being taken
    std::future<void> m_growth;
    bool m_growing = false;
    bool m_growAgain = false;   // the file changed again while a growth was taken
    bool m_growRefused = false; // it did not only grow: its notes stand
    int m_growRetries = 0;
    bool m_growPutOff = false; // the last try gave nullptr
    QThreadPool m_growthPool;   // the growth's thread
};
