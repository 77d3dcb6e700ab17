// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

// Local date and time to the minute, announced as each minute begins. One
// single-shot timer is re-armed for the next minute boundary each time, so
// the clock wakes once a minute and never drifts from the wall clock by more
// than the timer's lateness.
class MinuteClock : public QObject {
    Q_OBJECT

public:
    // Returns the current local date and time; tests pass their own.
    using TimeSource = std::function<QDateTime()>;

    explicit MinuteClock(QObject *parent = nullptr);
    explicit MinuteClock(TimeSource source, QObject *parent = nullptr);

    // The last reading, seconds and milliseconds dropped.
    QDateTime current() const { return m_current; }
    // In the user's locale (QLocale(), the system's unless set), short
    // formats; the time never shows seconds.
    QString dateText() const;
    QString timeText() const;

Q_SIGNALS:
    // A new minute has begun (or the wall clock jumped to another one).
    void minuteChanged(const QDateTime &current);

private:
    void tick();

    TimeSource m_source;
    QDateTime m_current;
    QTimer *m_timer = nullptr; // single-shot, armed for the next minute
};
