// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "minuteclock.h"

#include <QLocale>
#include <QTimer>

namespace {

QDateTime toMinute(const QDateTime &moment)
{
    QDateTime minute = moment;
    minute.setTime(QTime(moment.time().hour(), moment.time().minute()));
    return minute;
}

int msecsToNextMinute(const QDateTime &moment)
{
    return 60'000 - (moment.time().second() * 1000 + moment.time().msec());
}

} // namespace

MinuteClock::MinuteClock(QObject *parent)
    : MinuteClock(TimeSource(), parent)
{
}

MinuteClock::MinuteClock(TimeSource source, QObject *parent)
    : QObject(parent)
    , m_source(source ? std::move(source) : TimeSource(&QDateTime::currentDateTime))
    , m_timer(new QTimer(this))
{
    // A coarse timer may fire up to 5% early, seconds before the minute.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MinuteClock::tick);

    const QDateTime now = m_source();
    m_current = toMinute(now);
    m_timer->start(msecsToNextMinute(now));
}

QString MinuteClock::dateText() const
{
    return QLocale::system().toString(m_current.date(), QLocale::ShortFormat);
}

QString MinuteClock::timeText() const
{
    return QLocale::system().toString(m_current.time(), QLocale::ShortFormat);
}

void MinuteClock::tick()
{
    const QDateTime now = m_source();
    // Re-armed from the reading, so a timer that woke a little early simply
    // waits out the rest of the minute.
    m_timer->start(msecsToNextMinute(now));
    if (const QDateTime minute = toMinute(now); minute != m_current) {
        m_current = minute;
        Q_EMIT minuteChanged(m_current);
    }
}
