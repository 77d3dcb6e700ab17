// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "background.h"
#include "canceltoken.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// Work on a pool's threads, and the token that tells it to give up.
class tst_Background : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The work returns its own thread's pointer beside the value, so the waiter can tell that the
    // pool did not run it inline.
    void valueComesBackFromAnotherThread();
    void exceptionReachesTheWaiter();
    void cancelReachesEveryCopy_data();
    void cancelReachesEveryCopy();
    void cancelledWorkStops();
};

void tst_Background::valueComesBackFromAnotherThread()
{
    // Declared before the future, so it is destroyed after it; a QThreadPool waits for its running
    // work when destroyed.
    QThreadPool pool;
    // Move-only work: a packaged_task inside carries it through the pool.
    auto owned = std::make_unique<int>(41);
    auto result = quorvale::runInBackground(pool, [owned = std::move(owned)] {
        return std::make_pair(*owned + 1, QThread::currentThread());
    });
    const auto [value, thread] = result.get();
    QCOMPARE(value, 42);
    QVERIFY(thread != QThread::currentThread());
}

void tst_Background::exceptionReachesTheWaiter()
{
    QThreadPool pool;
    // The lambda only throws, so the written return type is what makes this a result of int rather
    // than void.
    auto result = quorvale::runInBackground(pool, []() -> int { throw std::runtime_error("out of luck"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, result.get());
}

void tst_Background::cancelReachesEveryCopy_data()
{
    // Which token is cancelled, and whether the token the work holds then reads cancelled.
    QTest::addColumn<QString>("cancelled");
    QTest::addColumn<bool>("workSeesIt");

    QTest::newRow("the owner's") << QStringLiteral("owner") << true;
    QTest::newRow("the work's own copy") << QStringLiteral("copy") << true;
    // Reassigning the owner gives it new state, while the copy handed on earlier keeps the old one
    // and stays uncancelled.
    QTest::newRow("a fresh one the owner took after handing a copy on") << QStringLiteral("fresh") << false;
    QTest::newRow("none") << QString() << false;
}

void tst_Background::cancelReachesEveryCopy()
{
    QFETCH(QString, cancelled);
    QFETCH(bool, workSeesIt);

    CancelToken owner;
    // Copied before the owner may be replaced below; in the other order the fresh row would test a
    // copy of the new token.
    const CancelToken work = owner;
    if (cancelled == QLatin1String("fresh"))
        owner = CancelToken();
    if (!cancelled.isEmpty())
        (cancelled == QLatin1String("copy") ? work : owner).cancel();
    QCOMPARE(work.isCancelled(), workSeesIt);
}

void tst_Background::cancelledWorkStops()
{
    QThreadPool pool;
    CancelToken cancel;
    // The lambda holds its own copy, so the cancel below has to reach it through state the copies
    // share.
    auto result = quorvale::runInBackground(pool, [cancel] {
        int rounds = 0;
        for (; !cancel.isCancelled(); ++rounds)
            QThread::yieldCurrentThread();
        return rounds;
    });
    // A timeout here shows that the work does not end by itself before the cancel.
    QCOMPARE(result.wait_for(50ms), std::future_status::timeout);
    cancel.cancel();
    // An upper bound, not a delay: wait_for returns as soon as the result is ready.
    QCOMPARE(result.wait_for(10s), std::future_status::ready);
    // Zero is allowed, since the pool may start the work only after the cancel.
    QVERIFY(result.get() >= 0);
}

QTEST_GUILESS_MAIN(tst_Background)
#include "tst_background.moc"
