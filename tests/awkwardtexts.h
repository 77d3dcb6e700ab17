// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTest>

#include <initializer_list>

// Texts that trip up code treating a document as Unicode rather than as
// plain 16-bit units. Shared by the cipher, file and tool round trips.
inline QString units(std::initializer_list<char16_t> list)
{
    QString s;
    s.reserve(qsizetype(list.size()));
    for (char16_t u : list)
        s.append(QChar(u));
    return s;
}

// Adds one row per awkward text to the current _data() table, which must have
// a QString column named "text".
inline void addAwkwardTexts()
{
    QTest::newRow("empty") << QString();
    QTest::newRow("one unit") << QStringLiteral("a");
    QTest::newRow("zero unit") << units({u'a', 0x0000, u'b'});
    QTest::newRow("only zero") << units({0x0000});
    QTest::newRow("FF FE as content") << units({0xFEFF, u'x', 0xFFFE});
    QTest::newRow("U+FFFF") << units({0xFFFF, 0xFFFF});
    QTest::newRow("lone high surrogate") << units({u'a', 0xD800, u'b'});
    QTest::newRow("lone low surrogate") << units({0xDC00, u'z'});
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80 smile");
    QTest::newRow("CR LF") << QStringLiteral("line 1\r\nline 2\r\n");
    QTest::newRow("latin-1 and beyond") << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 100 \xE6\x97\xA5");
    QTest::newRow("longer than key")
        << QStringLiteral("2026-12-22 16:49:14 INFO service started, pid 4711, 3 workers ready\n").repeated(9);
}
