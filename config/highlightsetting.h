// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One rule of the configuration's [highlight] section, which colours the
// lines holding a pattern in the text view:
//   [highlight]
//   1\pattern=timed out    what a line holds (required)
//   1\options=words,case   any of case, words, regex (commas or spaces apart)
//   1\colour=#3366ff       #RRGGBB (required)
//   1\paint=text           background (the default) or text
// Rules are numbered from 1 and tried in their numbers' order, before the
// built-in log-level rules; the first that matches a line colours it.
struct HighlightSetting {
    int rule = 0; // its number in the file
    QString pattern;
    bool matchCase = false;
    bool wholeWords = false;
    bool regex = false;
    bool text = false; // colours the text instead of the background
    quint32 rgb = 0; // 0xRRGGBB
    // Its expression ran past the rules' limit on a small sample of lines
    // (matchlimit.h): the view would switch it off.
    bool costly = false;
};

// The rules of a [highlight] section from its keys as the INI reader gives
// them ("2/pattern" -> value), in their numbers' order. Each problem found
// is appended as "[highlight] rule N: ..." and its rule left out.
std::vector<HighlightSetting> readHighlightSettings(const QHash<QString, QVariant> &keys, QStringList &problems);
