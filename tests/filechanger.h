// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Changes a document over and over on a thread of its own while a test checks
// it, as another program could: swaps its name between the regular file and a
// FIFO, or cuts it short and writes the rest back. What a check reads is then
// a regular file, a FIFO or a file that ends early, never anything else.
class FileChanger {
public:
    enum class Change { SwapWithFifo, CutShort };

    // path holds contents already; the FIFO and the spare name sit beside it.
    FileChanger(const QString &path, const QByteArray &contents, Change change)
        : m_path(QFile::encodeName(path)), m_spare(m_path + ".spare"), m_regular(m_path + ".regular"),
          m_fifo(m_path + ".fifo"), m_contents(contents), m_change(change)
    {
        if (::link(m_path.constData(), m_regular.constData()) != 0 || ::mkfifo(m_fifo.constData(), 0600) != 0)
            qFatal("cannot make the fixture beside %s", m_path.constData());
        m_thread = std::thread([this] {
            while (!m_stop.load())
                m_change == Change::SwapWithFifo ? swap() : cutShort();
        });
    }
    ~FileChanger() { stop(); }
    FileChanger(const FileChanger &) = delete;
    FileChanger &operator=(const FileChanger &) = delete;

    // Leaves the whole regular file at the name.
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        ::rename(m_regular.constData(), m_path.constData());
    }

    // Lets every open of the FIFO that waits for a writer go on.
    void releaseReaders() const
    {
        const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

private:
    // Each rename puts the other file at the name in one step: it never is missing.
    void swap() const
    {
        for (const QByteArray *target : {&m_fifo, &m_regular}) {
            if (::link(target->constData(), m_spare.constData()) == 0)
                ::rename(m_spare.constData(), m_path.constData());
        }
    }
    void cutShort() const
    {
        const int fd = ::open(m_regular.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const qsizetype half = m_contents.size() / 2;
        if (::ftruncate(fd, half) == 0)
            (void)!::pwrite(fd, m_contents.constData() + half, std::size_t(m_contents.size() - half), half);
        ::close(fd);
    }

    const QByteArray m_path;
    const QByteArray m_spare;
    const QByteArray m_regular;
    const QByteArray m_fifo;
    const QByteArray m_contents;
    const Change m_change;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Q_DECLARE_METATYPE(FileChanger::Change)

// The rows of a check while its document changes: signed the legacy way
// (minisign -S -l, the whole file at once) or hashed, and either change.
inline void addDocumentChangeRows()
{
    using Change = FileChanger::Change;
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<Change>("change");
    QTest::newRow("legacy, cut short while checked") << true << Change::CutShort;
    QTest::newRow("legacy, name swapped with a FIFO") << true << Change::SwapWithFifo;
    QTest::newRow("hashed, cut short while checked") << false << Change::CutShort;
    QTest::newRow("hashed, name swapped with a FIFO") << false << Change::SwapWithFifo;
}

// Runs work, which should be quick, and says whether it came back within
// limit. If it does not, the FIFO's waiting readers are let go until it does,
// so a test of a check that blocks fails instead of hanging.
inline bool returnsWithin(std::chrono::milliseconds limit, const FileChanger &changer,
                          const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::atomic<bool> late{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                late.store(true);
                changer.releaseReaders();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    work();
    done.store(true);
    watchdog.join();
    return !late.load();
}
