// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentbuffer.h"
#include "highlightrules.h"
#include "result.h"
#include "wordhighlights.h"

#include <QFont>
#include <QPrinter>
#include <QString>
#include <QStringView>

#include <functional>

// The program's printer: the platform printer the print dialog chooses (or a
// PDF file, QPrinter::PdfFormat with an output file name), a print position
// and the font properties the window copies from its text area.
//
// PrintDocument prints a document page by page, starting at the print
// position. The page's text column is the same on every page:
//   left  = CurrentX, top = CurrentY (twips from the top-left of the printable area),
//   right = 1 cm (567 twips) inside the printable area's right edge,
//   bottom = 1 cm inside its bottom edge, above which one line holds the page
//            number, centred on the printable width, and one line stays blank.
// Every page takes at least one line and every line at least one character,
// so margins that leave no room still print everything (past the edge).
class PrinterObject {
public:
    PrinterObject();
    PrinterObject(const PrinterObject &) = delete;
    PrinterObject &operator=(const PrinterObject &) = delete;

    float CurrentX = 0;     // twips
    float CurrentY = 0;     // twips
    QString FontName;       // empty: the application's default family
    float FontSize = 10;    // points; 0 or less: the default size
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;

    QPrinter &printer() { return m_printer; }
    QFont font() const;

    // Colours the printed lines as the text view colours its own: a line a
    // rule matches gets its tint across the column (or its text colour), and
    // each marked text its colour behind it, in the tints of a white page's
    // palette. Nothing is coloured until this is called.
    void setHighlights(HighlightRules rules, WordHighlights words);
    const HighlightRules &highlightRules() const { return m_rules; }
    const WordHighlights &highlightedWords() const { return m_words; }

    // Prints text as one job, its lines laid out by the text model as the
    // text view lays them out: they end where the view's do (LF, CR LF, a
    // lone CR), every unit is one cell at its own pen position (no kerning),
    // tabs stop every 8 space widths from the left margin; a line wider than
    // the column is cut at the right margin and goes on in the next line.
    // Control characters print as their control pictures where the fonts
    // have them, and what the view shows as a box (unpaired surrogates,
    // noncharacters, marks, units no font has) as U+FFFD. The text is read
    // and indexed as the pages need it; memory grows only by the line index
    // (2 bytes a line). Fails with the output file (or printer name) as path
    // when the job cannot start or a page cannot be added, and is given up
    // (ErrorKind::Changed) once part of a file no longer reads as opened.
    //
    // progress, when given, is called after every page with the units printed
    // so far and the total; returning false cancels the job.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;
    // A document in a file is read a window at a time.
    Result<void> PrintDocument(const DocumentBuffer &text, const Progress &progress = {});

private:
    QPrinter m_printer;
    HighlightRules m_rules;
    WordHighlights m_words;
};
