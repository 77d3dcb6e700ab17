// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentbuffer.h"
#include "finder.h"
#include "literalsearch.h"

#include <vector>

// What each piece of a line filter looks for: the finder's pattern, and for
// an expression whose every match starts with a literal (ERR(OR)? with
// "ERR") that literal, looked for first without the expression engine.
struct FilterSearch {
    explicit FilterSearch(const Finder &finder);

    Finder finder;
    LiteralSearch prefix;
    bool hasPrefix = false;
};

// One piece of a line filter's search, made on a worker thread: units
// [start, end) of a document. It finds the matches that start in it and
// counts the line ends in it, a CR or an LF not right after a CR each ending
// a line (a CR LF ends it once, at its CR), so the pieces' lines number on
// from one to the next. Lines are numbered from the one holding `start`.
struct FilterPiece {
    qsizetype start = 0;
    qsizetype end = 0;
    qint64 lineEnds = 0;          // line ends in [start, end)
    qsizetype lastLineStart = -1; // where the line after the last of them starts; -1 when none
    std::vector<quint32> lines;   // lines holding a match starting in the piece, ascending
    Finder::End outcome = Finder::End::Complete;
    quint32 costlyLine = 0; // when too costly: the line the search gave up in

    // Searches units [start, end) of document (the finder's expression is
    // compiled anew, so none is shared between threads); end - start < 2^31.
    // Gives up soon after cancel is set (the piece is then of no use).
    static FilterPiece make(const FilterSearch &search, const DocumentBuffer &document, qsizetype start,
                            qsizetype end, const CancelToken &cancel);
};
