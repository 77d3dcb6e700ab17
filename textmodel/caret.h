// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class LineIndex;

// The caret and the selection over a line index, with the moves a user
// makes as methods: positions are in units between 0 and the document's size.
//
// The selection runs from the anchor to the moving end, which is the caret.
// Vertical moves keep the pen x the first of them started from, so the
// caret comes back to its column past a shorter line; every other move
// forgets it. A move to the document's end while the index is incomplete
// stays pending until the index completes, unless the caret, the view or a
// key moved since (dropPendingEnd()).
//
// The value only reads the index; the view shows what changed.
class Caret {
public:
    // Move: the anchor goes along, nothing is selected. Extend: the anchor
    // stays, the selection runs to the new position.
    enum class Mode { Move, Extend };

    explicit Caret(const LineIndex &index) : m_index(&index) { }

    qsizetype anchor() const { return m_anchor; }
    qsizetype position() const { return m_position; }
    bool hasSelection() const { return m_anchor != m_position; }
    qsizetype selectionStart() const { return qMin(m_anchor, m_position); }
    qsizetype selectionEnd() const { return qMax(m_anchor, m_position); }

    // Back to the document's start, nothing selected, kept or pending.
    void reset();
    // Both ends clamped to the document; the desired x stays. A selection
    // that changes drops the pending end.
    void setSelection(qsizetype anchor, qsizetype position);
    void selectAll();
    // Where a click puts the caret.
    void moveTo(qsizetype position, Mode mode);
    // The word, run of spaces or single other character of the cell at
    // `position`; at a line end, nothing there.
    void selectWordAt(qsizetype position);

    // A surrogate pair is one step; so is a line end (CR LF too).
    void previousChar(Mode mode);
    void nextChar(Mode mode);
    void previousLine(Mode mode);
    void nextLine(Mode mode);
    void previousPage(qsizetype lines, Mode mode);
    void nextPage(qsizetype lines, Mode mode);
    void lineStart(Mode mode);
    void lineEnd(Mode mode);
    void documentStart(Mode mode);
    void documentEnd(Mode mode);

    // The document end was moved to before the index reached it.
    bool isEndPending() const { return m_endPending; }
    void dropPendingEnd() { m_endPending = false; }
    // Once the index is complete: true, once, when the end move is pending
    // still, for the view to show the true end the caret is at.
    bool finishPendingEnd();

private:
    enum class Column { Forget, Keep };

    qsizetype documentSize() const;
    // Every move ends here: the desired x kept or forgotten, and the pending end dropped.
    void select(qsizetype anchor, qsizetype position, Column column);
    // The moving end to target, the anchor with it unless extending.
    void land(qsizetype target, Mode mode, Column column);
    // The position in `line` (clamped to the lines) at the desired x,
    // which a vertical move takes from the caret if it has none yet.
    qsizetype atDesiredX(qsizetype line);

    const LineIndex *m_index;
    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    qint64 m_desiredX = -1; // pen x in 1/64 px, or -1 when none is kept
    bool m_endPending = false;
};
