// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "caret.h"
#include "celltable.h"
#include "infobar.h"
#include "lineindex.h"
#include "marks.h"
#include "matchpainter.h"
#include "rulepainter.h"
#include "textviewpainter.h"
#include "wordhighlights.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QStringView>

class FileWatch;
class MatchCounter;
class QAction;
class QTimer;
class QMimeData;
class QPainter;

// A read-only view of a document that stays fast on any document.
//
// The view shares the document it is given (a text in memory or a file read
// through its transform; no copy), reads only the units it shows or is asked
// for, and never changes a unit.
// Lines end at LF, CR LF and a lone CR only (textmodel/linerule.h); nothing
// wraps. The model, in textmodel/ (no widgets; the printer lays out its
// lines through it too):
//
//   CellTable        what each unit shows as in the widget's font (a glyph,
//                    a control picture or a hex box) and its advance
//   LineIndex        one pass over the text, begun at setDocument(): a text
//                    in memory at once, a file to its first screen and then
//                    in slices between events, pieces of it on worker
//                    threads; line starts, pen checkpoints every 4096 units,
//                    the widest line; position <-> pen x within a line
//   DocumentText     the document as the Finder (and its MatchCounter) reads
//                    it, on any thread
//   Marks            the marked lines, sorted
//   WordHighlights   the texts Ctrl+H marks, each with its finder and colour
//   Caret            the selection's anchor and moving end, the x kept over
//                    vertical moves and a pending Ctrl+End; the view forwards
//                    its keys and clicks to its moves
//
// Here, drawn over it:
//
//   TextViewPainter  draws the visible slice and the selection
//   RulePainter      colours the visible lines the highlight rules match
//   MatchPainter     marks the counted matches on the visible lines, and
//                    the WordHighlights' texts in their colours
//   TextView         the widget: scroll bars, selection, mouse and clipboard
//                    (textview.cpp), keys (textviewkeys.cpp); it owns its
//                    InfoBar, the FileWatch that posts to it and the
//                    Reload action its notes offer, and offers copies as
//                    LazyTextMimeData; a file that only grew goes on
//                    in place, the view following its end
//                    (textviewfollow.cpp)
//
// A document in a file shows only the units that still read as opened
// (DocumentBuffer::readableUnits()): once the file is found cut short or
// rewritten, the view ends there, and a copy reaching past it is refused.
//
// Every unit is one cell at its own pen position, so a glyph, the selection
// and the scroll range always agree. The view knows nothing of the pieces
// built around it by whoever owns it: TextViewActions (the context menu,
// find, go to line, zoom, line numbers; it makes the FindBar, the
// FilterPane, the LineNumberGutter and the OverviewStrip) and the accessible interface, once
// TextViewAccessible::installFactory() has been called.
//
// Scrolling is by line vertically and by pixel horizontally. When a range
// does not fit a scroll bar (above setMaximumScrollBarRange()), the bar moves in
// steps of several pixels (or lines) and its maximum maps to the exact end.
//
// There is no editing. A thin caret shows where the keyboard is: a click
// and the plain movement keys move it, Shift with them extends the selection
// from it, Ctrl+Up/Down scroll. Ctrl+C (QKeySequence::Copy) copies. Other
// shortcuts (Ctrl+A, Ctrl+X, Ctrl+N, Ctrl+S, ...) are left to the window
// and to the TextViewActions its owner adds.
class TextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Shows a document, sharing its data; scroll position and selection go
    // back to the start. A text in memory is indexed at once; a document in a
    // file is indexed as far as its first screen at once and the rest in
    // slices between events, the scroll bars growing as the index does; a
    // Ctrl+End meanwhile goes to the end so far, then on to the true end.
    void setDocument(const DocumentBuffer &document);
    bool isIndexComplete() const { return m_index.isComplete(); }
    void setText(const QString &text) { setDocument(DocumentBuffer(text)); }
    // Goes on to the end of `grown`, the shown document's file grown in place
    // (UnicodeFile::grown()): selection, caret, scroll position, marks and
    // highlights stay, the new units are indexed on from the old end, and
    // documentGrew() tells of it. The view's own file watch hands these in.
    void growDocument(const DocumentBuffer &grown);
    // Whether the view stays on the last line as lines arrive, as a terminal
    // does: from a scroll to the last line (Ctrl+End) until one away from it.
    bool isFollowingEnd() const { return m_follow; }
    // On: to the last line now, and on with it; off: the view stays put.
    void setFollowingEnd(bool follow);
    // Reads from now on from `same`, which holds the units shown (the file a
    // save wrote them to); the index, scroll position and selection stay.
    void replaceDocument(const DocumentBuffer &same);
    const DocumentBuffer &document() const { return m_index.document(); }
    qsizetype size() const { return qsizetype(document().size()); } // units
    // Units shown, from the start: all but those past the first block of a
    // file found no longer as opened.
    qsizetype shownUnits() const { return qsizetype(document().readableUnits()); }
    // Why a command that reads the whole document refuses to, for the user;
    // empty while every unit still reads as opened.
    QString changeRefusal() const;
    // Opens the shown file afresh (F5, and the notes' button); its owner does
    // the open, on triggered(). Enabled while a document in a file is shown.
    QAction *reloadAction() const { return m_reload; }
    // Puts the caret at the start of line and the view's top at top once the
    // index has got that far, unless the caret or the view moved meanwhile or
    // the document has no such line.
    void showLine(qsizetype line, qsizetype top);
    // Marks these lines (sorted) as the index reaches them; those the
    // document does not have are dropped (Reload keeps the marks so).
    void restoreMarks(std::vector<qsizetype> lines);
    // The whole text: shared for a text in memory, read for a file.
    QString text() const { return document().text(); }
    void clear();

    qsizetype lineCount() const { return m_index.lineCount(); }
    QString line(qsizetype index) const { return m_index.line(index); } // without its line end
    qsizetype lineStart(qsizetype index) const { return m_index.lineStart(index); }
    // Where its line end (if any) begins.
    qsizetype lineEnd(qsizetype index) const { return m_index.lineEnd(index); }
    qsizetype lineAt(qsizetype position) const { return m_index.lineAt(position); }

    // The selection runs between an anchor and a moving end, in units.
    bool hasSelection() const { return m_caret.hasSelection(); }
    qsizetype selectionStart() const { return m_caret.selectionStart(); }
    qsizetype selectionEnd() const { return m_caret.selectionEnd(); }
    void setSelection(qsizetype anchor, qsizetype position);
    QString selectedText() const;
    void selectAll(); // deliberately not bound to any key
    // Offers the selection to the clipboard; one larger than copyLimit()
    // bytes is refused with a note on the info bar.
    void copy() const;
    qint64 copyLimit() const { return m_copyLimit; }
    void setCopyLimit(qint64 bytes) { m_copyLimit = bytes; } // tests make it small
    static constexpr char CopyTopic[] = "copy";

    // Viewport geometry of a position between units: a 1-pixel-wide rect as
    // tall as the line; and the nearest position to a viewport point.
    QRect cursorRect(qsizetype position) const;
    qsizetype positionAt(const QPoint &viewportPoint) const;

    // Scroll state in document terms, not scroll bar values.
    qsizetype firstVisibleLine() const { return m_top; }
    int visibleLines() const; // whole lines the viewport shows, at least 1
    qint64 horizontalOffset() const { return m_left; }
    qint64 maximumHorizontalOffset() const { return m_leftMax; }
    qint64 contentWidth() const; // pixels, margins included
    void scrollToLine(qsizetype line);
    void setHorizontalOffset(qint64 pixels);
    void ensureVisible(qsizetype position);
    // As ensureVisible(), but a line off the screen comes to its middle row
    // (or as near as the document's ends allow); a visible one stays put.
    void centreOn(qsizetype position);

    // The largest scroll bar range used before the bars step (tests set it small).
    void setMaximumScrollBarRange(int range);

    // Bytes the view holds beyond the shared text: indexMemory() grows with
    // the document (2 bytes a line, 8 per 4096 units); memoryUsage() adds the
    // glyph tables (about 0.8 MiB whatever the document).
    qsizetype indexMemory() const { return m_index.memoryUsage(); }
    qsizetype memoryUsage() const;

    // Notes above the text, inside the view's frame; the text moves down to
    // make room while there is one.
    InfoBar *infoBar() const { return m_infoBar; }

    // The caret is the selection's moving end.
    qsizetype caretPosition() const { return m_caret.position(); }
    int lineHeight() const { return m_cells.lineHeight(); }
    // Units indexed so far: lines, positions and x are known up to here.
    qsizetype indexedUnits() const { return m_index.indexedUnits(); }
    // Marks every match counter has counted on the visible lines (null:
    // none), and those it counts from now on as they come.
    void setMatchHighlight(const MatchCounter *counter);
    const MatchCounter *matchHighlight() const { return m_highlight; }
    // Colours lines by these rules (HighlightRules::defaults() until set); a
    // rule found too costly is switched off with a note on the info bar.
    void setHighlightRules(HighlightRules rules);
    const HighlightRules &highlightRules() const { return m_rulePainter.rules(); }
    // Marks every occurrence of text (literal, case matching) in the next
    // of eight colours; false if it is marked already or holds a line end.
    bool addWordHighlight(const QString &text);
    void clearWordHighlights();
    QStringList wordHighlights() const { return m_words.texts(); }
    const WordHighlights &highlightedWords() const { return m_words; }
    // Marked lines, kept while the document is shown; a new one clears them.
    const Marks &marks() const { return m_marks; }
    void toggleMark(qsizetype line);
    // The caret to the start of the next (or previous) marked line, wrapping.
    void goToMark(bool forward);
    // Room left of, below and right of the text for the line numbers, the
    // find bar and the overview strip.
    void setEdgeMargins(int left, int bottom, int right = 0);
    // The model and painters a second view of the same lines paints with
    // (the filter pane's rows).
    const LineIndex &lineIndex() const { return m_index; }
    const CellTable &cells() const { return m_cells; }
    const RulePainter &rulePainter() const { return m_rulePainter; }

Q_SIGNALS:
    void selectionChanged();
    void textChanged();
    void zoomRequested(int steps); // Ctrl+wheel: steps up (> 0) or down
    void contextMenuRequested(const QPoint &globalPosition);
    void marksChanged();
    void matchHighlightChanged(); // setMatchHighlight(): a count begun, or none
    void wordHighlightsChanged();
    void indexComplete(); // after a document in a file is indexed to its end
    // The document grew in place from oldSize units (growDocument()); its new
    // lines are indexed from there on, indexComplete() telling when all are.
    void documentGrew(qint64 oldSize);
    // The shown document's file was found cut short or rewritten (once a document).
    void fileChangeFound();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // A movement key's move; a page move goes `pageLines` lines.
    using CaretMove = void (*)(Caret &caret, Caret::Mode mode, qsizetype pageLines);

    void updateScrollBars();
    void paintMarkBars(QPainter &painter) const;
    void syncBars();
    bool handleSelectionKey(QKeyEvent *event);
    bool handleCaretKey(QKeyEvent *event);
    bool isHandledKey(QKeyEvent *event) const;
    void moveCaret(CaretMove apply, Caret::Mode mode);
    // Runs a change of the caret, then shows what it changed.
    template <typename Change>
    void changeCaret(Change change)
    {
        const Caret before = m_caret;
        change(m_caret);
        keepCaretShown();
        showCaretChange(before);
    }
    void keepCaretShown();
    void noteScroll();
    void noteRulesSwitchedOff();
    void followCaret();
    qsizetype shownLineCount() const;
    void showPendingLine();
    void markPendingLines();
    void showCaretChange(const Caret &before);
    void scrollToShow(qsizetype position, bool centre = false); // ensureVisible() that keeps a pending end
    qsizetype cellAt(const QPoint &viewportPoint) const;
    void publishSelection();
    void startIndexing(const DocumentBuffer &document);
    bool indexFirstScreen();
    void indexSlice();
    QMimeData *selectionData() const;

    CellTable m_cells;
    LineIndex m_index{m_cells}; // the document, measured by m_cells
    TextViewPainter m_painter{m_index, m_cells};

    qsizetype m_top = 0;
    qint64 m_left = 0;
    qsizetype m_topMax = 0;
    qint64 m_leftMax = 0;
    qint64 m_leftFactor = 1; // pixels per horizontal scroll bar step
    qint64 m_topFactor = 1;  // lines per vertical scroll bar step
    int m_barLimit = 1 << 30;
    bool m_syncing = false;

    Caret m_caret{m_index};
    bool m_dragging = false;
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;

    InfoBar *m_infoBar = nullptr;
    int m_infoHeight = 0;
    int m_edgeLeft = 0;
    int m_edgeBottom = 0;
    int m_edgeRight = 0;
    MatchPainter m_matchPainter{m_index, m_cells};
    RulePainter m_rulePainter{m_index, m_cells};
    WordHighlights m_words;
    Marks m_marks;
    std::vector<QColor> m_rowText; // each visible row's text colour, kept between frames
    const MatchCounter *m_highlight = nullptr;
    int m_wheelZoom = 0;
    FileWatch *m_fileWatch = nullptr; // notes on the info bar about the document's file
    QAction *m_reload = nullptr;
    qsizetype m_pendingLine = -1;     // showLine()'s, until the index has it
    qsizetype m_pendingTop = 0;
    std::vector<qsizetype> m_pendingMarks; // restoreMarks()'s, until the index has them
    QTimer *m_indexTimer = nullptr;   // indexes a document in a file a slice at a time
    bool m_follow = false;            // the view stays on the last line as the document grows
    bool m_followRefused = false;     // switched off at the end: not again until the view leaves it
    bool m_caretFollows = false;      // and the caret at the end, once the new units are indexed
    qint64 m_copyLimit;               // bytes: 1 GiB, or a quarter of the memory when less
};
