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

// The locale's short time format without its seconds (the C locale's short
// format has them, and a clock that wakes once a minute would show ":00").
// Text in quotes is kept as it is.
QString withoutSeconds(const QString &format)
{
    QString result;
    bool quoted = false;
    for (qsizetype at = 0; at < format.size(); ++at) {
        const QChar c = format.at(at);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u's') {
            result += c;
            continue;
        }
        while (at + 1 < format.size() && format.at(at + 1) == u's')
            ++at;
        // The separator before the seconds goes with them.
        if (!result.isEmpty() && (result.back() == u':' || result.back() == u'.'))
            result.chop(1);
    }
    return result.trimmed();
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
    return QLocale().toString(m_current.date(), QLocale::ShortFormat);
}

QString MinuteClock::timeText() const
{
    const QLocale locale;
    return locale.toString(m_current.time(), withoutSeconds(locale.timeFormat(QLocale::ShortFormat)));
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
