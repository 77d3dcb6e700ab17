// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchstore.h"

#include <QTest>

#include <limits>

namespace {

// count matches one after another: each length and the gap after it taken
// from lengths and gaps in turn.
QList<Finder::Match> someMatches(int count, const QList<qint64> &lengths, const QList<qint64> &gaps)
{
    QList<Finder::Match> all;
    qint64 position = 0;
    for (int i = 0; i < count; ++i) {
        // The two lists go round independently of each other, so six lengths with two gaps pair up
        // differently from match to match. Neither list may be empty, as its size is the divisor.
        const qint64 length = lengths[i % lengths.size()];
        all.append({position, length});
        // Length 3 with gap 2 gives positions 0, 5, 10. With a gap of 0 the next match starts
        // exactly where this one ends.
        position += length + gaps[i % gaps.size()];
    }
    return all;
}

} // namespace

class tst_MatchStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsUpToTheLimit_data();
    void keepsUpToTheLimit();
    void literalMatchesTakeFourBytes();
};

void tst_MatchStore::keepsUpToTheLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<QList<qint64>>("gaps");
    QTest::addColumn<qsizetype>("limit");

    const qsizetype segment = MatchStore::SegmentSize;
    const qint64 gigaUnits = qint64(1) << 30;
    // The limit is never reached here, so keptBefore() has to give the largest qsizetype.
    QTest::newRow("a literal's, all kept") << 100 << QList<qint64>{1} << QList<qint64>{1} << qsizetype(1000);
    QTest::newRow("none kept") << 10 << QList<qint64>{3} << QList<qint64>{0} << qsizetype(0);
    QTest::newRow("one kept") << 10 << QList<qint64>{3} << QList<qint64>{2} << qsizetype(1);
    QTest::newRow("exactly as many as the limit") << 10 << QList<qint64>{3} << QList<qint64>{2} << qsizetype(10);
    // The first segment is full and the second holds five matches when the refusals begin.
    QTest::newRow("the limit in the second segment")
        << int(2 * segment) << QList<qint64>{2} << QList<qint64>{1} << segment + 5;
    // The lengths lie on both sides of 65,535, the most that 16 bits can hold, and 2^33 does not
    // fit in 32 bits either.
    QTest::newRow("lengths that differ, long ones among them")
        << int(segment + 100) << QList<qint64>{1, 70'000, 3, 65'535, 65'534, qint64(1) << 33} << QList<qint64>{0, 7}
        << segment + 40;
    // Three equal lengths come first, so the store meets a different one only at the fourth match.
    QTest::newRow("one long length, then another length")
        << 50 << QList<qint64>{70'000, 70'000, 70'000, 2} << QList<qint64>{1} << qsizetype(45);
    // The second match already starts at 5 * 2^30 + 4, beyond the 2^32 that 32 bits can count.
    QTest::newRow("positions more than 32 bits apart")
        << 20 << QList<qint64>{4} << QList<qint64>{5 * gigaUnits, 1, 3 * gigaUnits} << qsizetype(15);
}

// Every match up to the limit is kept as it came, found by its position
// and by any unit of it; none after it is, and keptBefore() says where the
// first one refused starts.
void tst_MatchStore::keepsUpToTheLimit()
{
    QFETCH(int, count);
    QFETCH(QList<qint64>, lengths);
    QFETCH(QList<qint64>, gaps);
    QFETCH(qsizetype, limit);

    const QList<Finder::Match> all = someMatches(count, lengths, gaps);
    MatchStore store;
    store.setLimit(limit);
    // Appending goes on after the first refusal. The later refusals must not move what
    // keptBefore() reports.
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(store.append(all[i]), i < limit);
    store.squeeze();
    const qsizetype kept = qMin(limit, all.size());
    QCOMPARE(store.size(), kept);
    QCOMPARE(store.keptBefore(), kept < all.size() ? all[kept].position : std::numeric_limits<qsizetype>::max());
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray where = "match " + QByteArray::number(i);
        if (i < kept)
            QVERIFY2(store.at(i) == all[i], where.constData());
        // For a refused match the answer is the number kept, meaning that no kept match ends after
        // that position. Ends are exclusive: where the gap is 0, match i starts at the end of
        // match i - 1 and must still be found as i.
        const qsizetype expected = qMin(i, kept);
        QVERIFY2(store.firstEndingAfter(all[i].position) == expected, where.constData());
        QVERIFY2(store.firstEndingAfter(all[i].end() - 1) == expected, where.constData());
    }
    QCOMPARE(store.firstEndingAfter(all.last().end()), kept);
    // The limit outlives clear(): with a limit of 0 the next append is still refused, with any
    // other it is taken again.
    store.clear();
    QCOMPARE(store.size(), 0);
    QVERIFY(store.append(all[0]) == (limit > 0));
}

// A literal's matches are all as long: a position each, 4 bytes.
void tst_MatchStore::literalMatchesTakeFourBytes()
{
    const int count = 10 * int(MatchStore::SegmentSize);
    // No limit is set, so a new store has to take all ten segments by itself.
    MatchStore store;
    for (const Finder::Match &match : someMatches(count, {7}, {100}))
        QVERIFY(store.append(match));
    store.squeeze();
    // The 4096 bytes are room for whatever the store needs besides the positions. They do not grow
    // with count, so even one more byte a match would exceed them.
    QVERIFY2(store.memoryUsage() <= 4 * count + 4096, qPrintable(QString::number(store.memoryUsage())));
}

QTEST_GUILESS_MAIN(tst_MatchStore)
#include "tst_matchstore.moc"
