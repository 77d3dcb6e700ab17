// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "marks.h"

#include <QTest>

// Marked lines without a window: toggles, then next and previous from a line.
class tst_Marks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moves_data();
    void moves();
};

void tst_Marks::moves_data()
{
    QTest::addColumn<QList<qsizetype>>("toggles");
    QTest::addColumn<QList<qsizetype>>("marked");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("next");
    QTest::addColumn<qsizetype>("previous");

    QTest::newRow("none marked") << QList<qsizetype>{} << QList<qsizetype>{} << qsizetype(3) << qsizetype(-1)
                                 << qsizetype(-1);
    // The second toggle of 4 takes the first one back. The list is empty again, and both
    // directions must give -1, just as if nothing had ever been marked.
    QTest::newRow("marked then unmarked") << QList<qsizetype>{4, 4} << QList<qsizetype>{} << qsizetype(0)
                                          << qsizetype(-1) << qsizetype(-1);
    // The search starts past the line it is given, so from 7 it goes all the way round and comes
    // back to 7. A result of -1 would wrongly say that nothing is marked.
    QTest::newRow("one mark is its own next and previous")
        << QList<qsizetype>{7} << QList<qsizetype>{7} << qsizetype(7) << qsizetype(7) << qsizetype(7);
    QTest::newRow("kept sorted whatever the order") << QList<qsizetype>{9, 2, 5} << QList<qsizetype>{2, 5, 9}
                                                    << qsizetype(5) << qsizetype(9) << qsizetype(2);
    QTest::newRow("between marks") << QList<qsizetype>{2, 9} << QList<qsizetype>{2, 9} << qsizetype(4)
                                   << qsizetype(9) << qsizetype(2);
    QTest::newRow("past the last wraps to the first")
        << QList<qsizetype>{2, 9} << QList<qsizetype>{2, 9} << qsizetype(9) << qsizetype(2) << qsizetype(2);
    QTest::newRow("before the first wraps to the last")
        << QList<qsizetype>{2, 9} << QList<qsizetype>{2, 9} << qsizetype(0) << qsizetype(2) << qsizetype(9);
    QTest::newRow("one of three unmarked") << QList<qsizetype>{1, 3, 5, 3} << QList<qsizetype>{1, 5}
                                           << qsizetype(1) << qsizetype(5) << qsizetype(5);
}

void tst_Marks::moves()
{
    QFETCH(QList<qsizetype>, toggles);
    QFETCH(QList<qsizetype>, marked);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, next);
    QFETCH(qsizetype, previous);

    Marks marks;
    for (qsizetype line : toggles) {
        // Read before the toggle, which changes the answer. toggle() must return the new state,
        // and contains() must then agree with it.
        const bool wasMarked = marks.contains(line);
        QCOMPARE(marks.toggle(line), !wasMarked);
        QCOMPARE(marks.contains(line), !wasMarked);
    }
    // Compared element by element, so the order counts too: toggles 9, 2, 5 must come out as 2, 5,
    // 9.
    QCOMPARE(QList<qsizetype>(marks.lines().cbegin(), marks.lines().cend()), marked);
    QCOMPARE(marks.isEmpty(), marked.isEmpty());
    QCOMPARE(marks.next(from), next);
    QCOMPARE(marks.previous(from), previous);
}

QTEST_GUILESS_MAIN(tst_Marks)
#include "tst_marks.moc"
