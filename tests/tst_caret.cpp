// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "caret.h"
#include "celltable.h"
#include "lineindex.h"

#include <QGuiApplication>
#include <QTest>

// One move on the caret, as a key or a click asks for it.
struct Move {
    enum Kind { Left, Right, Up, Down, Home, End, PageUp, PageDown, CtrlHome, CtrlEnd,
                Click, DoubleClick, Select, SelectAll, ViewMoved } kind;
    Caret::Mode mode = Caret::Mode::Move;
    qsizetype at = 0;     // Click, DoubleClick; Select: the anchor; pages: lines a page
    qsizetype to = 0;     // Select: the moving end
};
using Moves = QList<Move>;
// Lets the test table store a whole list of moves in one column and QFETCH read it back.
Q_DECLARE_METATYPE(Moves)

namespace {

constexpr Caret::Mode Shift = Caret::Mode::Extend;

Move key(Move::Kind kind, Caret::Mode mode = Caret::Mode::Move) { return {kind, mode}; }
// The page size travels in the field that holds a text position for clicks, and apply() reads it
// back as a line count.
Move page(Move::Kind kind, qsizetype lines, Caret::Mode mode = Caret::Mode::Move) { return {kind, mode, lines}; }
Move click(qsizetype at, Caret::Mode mode = Caret::Mode::Move) { return {Move::Click, mode, at}; }
Move doubleClick(qsizetype at) { return {Move::DoubleClick, Caret::Mode::Move, at}; }
Move select(qsizetype anchor, qsizetype position) { return {Move::Select, Caret::Mode::Move, anchor, position}; }

// Plays one move through the caret's public calls. ViewMoved stands for scrolling: it leaves the
// selection alone and gives up a pending document end.
void apply(Caret &caret, const Move &move)
{
    switch (move.kind) {
    case Move::Left: caret.previousChar(move.mode); break;
    case Move::Right: caret.nextChar(move.mode); break;
    case Move::Up: caret.previousLine(move.mode); break;
    case Move::Down: caret.nextLine(move.mode); break;
    case Move::Home: caret.lineStart(move.mode); break;
    case Move::End: caret.lineEnd(move.mode); break;
    case Move::PageUp: caret.previousPage(move.at, move.mode); break;
    case Move::PageDown: caret.nextPage(move.at, move.mode); break;
    case Move::CtrlHome: caret.documentStart(move.mode); break;
    case Move::CtrlEnd: caret.documentEnd(move.mode); break;
    case Move::Click: caret.moveTo(move.at, move.mode); break;
    case Move::DoubleClick: caret.selectWordAt(move.at); break;
    case Move::Select: caret.setSelection(move.at, move.to); break;
    case Move::SelectAll: caret.selectAll(); break;
    case Move::ViewMoved: caret.dropPendingEnd(); break;
    }
}

// Joins with newlines between the lines and none after the last, so ten times "abcdef" is 69 units
// and the last line starts at 63.
QString repeated(const QString &line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << line;
    return lines.join(u'\n');
}

} // namespace

class tst_Caret : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moves_data();
    void moves();
};

void tst_Caret::moves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("indexed"); // units indexed before the moves; -1: all
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<bool>("toTrueEnd"); // the view goes on to the end once the index completes

    // The literal is split before b because b is a hex digit and would otherwise be read into the
    // \x80 escape. The units are a at 0, the pair at 1 and 2, b at 3.
    const QString pair = QString::fromUtf8("a\xF0\x9F\x98\x80" "b"); // a, U+1F600, b
    // CR is at 2 and LF at 3, so the second line starts at 4 and the text ends at 6.
    const QString crLf = QStringLiteral("ab\r\ncd");
    // The lines start at 0, 7 and 10; the middle one has room for columns 0 to 2 only.
    const QString shortLine = QStringLiteral("abcdef\nab\nabcdef");
    const QString ten = repeated(QStringLiteral("abcdef"), 10); // line k starts at 7 k
    // 300 lines of 15 units and 299 newlines make 4799 units, far more than the 40 indexed first,
    // so the index is still partial when the moves run.
    const QString log = repeated(QStringLiteral("line of the log"), 300);
    const qsizetype all = -1;
    const qsizetype some = 40;

    // Positions are UTF-16 units. An anchor equal to the position means no selection; the anchor
    // may also lie after the position.
    auto row = [&](const char *name, const QString &text, qsizetype indexed, const Moves &moves, qsizetype anchor,
                   qsizetype position, bool toTrueEnd = false) {
        QTest::newRow(name) << text << indexed << moves << anchor << position << toTrueEnd;
    };
    row("next char over a surrogate pair", pair, all, {click(1), key(Move::Right)}, 3, 3);
    row("previous char over a surrogate pair", pair, all, {click(3), key(Move::Left)}, 1, 1);
    // Without a partner a surrogate counts as one character, so the step is one unit, not two.
    row("next char over a lone high surrogate", units({u'a', 0xD800, u'b'}), all, {click(1), key(Move::Right)}, 2, 2);
    row("previous char over a lone low surrogate", units({u'a', 0xDC00, u'b'}), all, {click(2), key(Move::Left)}, 1, 1);
    row("next char over CR LF", crLf, all, {click(2), key(Move::Right)}, 4, 4);
    row("previous char over CR LF", crLf, all, {click(4), key(Move::Left)}, 2, 2);
    row("next char over a lone CR", QStringLiteral("ab\rcd"), all, {click(2), key(Move::Right)}, 3, 3);
    row("next char at the end stays", crLf, all, {click(6), key(Move::Right)}, 6, 6);
    row("previous char at the start stays", crLf, all, {click(0), key(Move::Left)}, 0, 0);
    // The first step crosses both units to 4, the second goes to 5, and the anchor stays at 2.
    row("shift+right twice over CR LF", crLf, all, {click(2), key(Move::Right, Shift), key(Move::Right, Shift)}, 2, 5);
    // The selection 0 to 1 does not collapse to its edge: the plain move steps on from 1 to 2.
    row("a plain move after shift+right moves on from the caret", crLf, all,
        {click(0), key(Move::Right, Shift), key(Move::Right)}, 2, 2);

    // From column 4 the short line holds the caret at its end, 9. The next line starts at 10, and
    // the remembered column gives 14.
    row("down keeps desired x across a short line", shortLine, all, {click(4), key(Move::Down), key(Move::Down)}, 14, 14);
    row("up keeps desired x across a short line", shortLine, all, {click(14), key(Move::Up), key(Move::Up)}, 4, 4);
    // Down lands on 9 and left on 8, which is column 1 of its line. That becomes the new column,
    // so down gives 10 + 1 = 11.
    row("left after down forgets the desired x", shortLine, all,
        {click(4), key(Move::Down), key(Move::Left), key(Move::Down)}, 11, 11);
    row("a click forgets the desired x", shortLine, all, {click(4), key(Move::Down), click(8), key(Move::Down)}, 11, 11);
    row("down on the last line stays", shortLine, all, {click(12), key(Move::Down)}, 12, 12);
    row("up on the first line stays", shortLine, all, {click(3), key(Move::Up)}, 3, 3);
    // Down goes from 2 to 9 and home to 7, the start of the second line; the anchor stays at 2
    // throughout.
    row("shift+down then home", QStringLiteral("abcdef\nabcdef\n"), all,
        {click(2), key(Move::Down, Shift), key(Move::Home, Shift)}, 2, 7);
    row("shift+down then a plain home", QStringLiteral("abcdef\nabcdef\n"), all,
        {click(2), key(Move::Down, Shift), key(Move::Home)}, 7, 7);
    row("end stops before CR LF", crLf, all, {click(0), key(Move::End)}, 2, 2);
    row("home after a lone CR", QStringLiteral("ab\rcd"), all, {click(5), key(Move::Home)}, 3, 3);

    // Four lines of 7 units each: 3 + 28 = 31.
    row("page down keeps desired x", ten, all, {click(3), page(Move::PageDown, 4)}, 31, 31);
    row("page down at the end", ten, all, {click(59), page(Move::PageDown, 4)}, 66, 66);
    row("page down on the last line stays", ten, all, {click(66), page(Move::PageDown, 4)}, 66, 66);
    row("page up at the start", ten, all, {click(10), page(Move::PageUp, 4)}, 3, 3);
    row("shift+page down selects", ten, all, {click(3), page(Move::PageDown, 2, Shift)}, 3, 17);
    row("page down across a short line keeps desired x", shortLine, all,
        {click(4), page(Move::PageDown, 1), page(Move::PageDown, 1)}, 14, 14);

    row("ctrl+shift+end then ctrl+home", crLf, all, {click(1), key(Move::CtrlEnd, Shift), key(Move::CtrlHome)}, 0, 0);
    row("shift+click extends", crLf, all, {click(1), click(4, Shift)}, 1, 4);
    // The anchor stays where the first click put it, so the position ends up before it.
    row("shift+click backwards", crLf, all, {click(4), click(1, Shift)}, 4, 1);
    row("set selection clamps to the document", crLf, all, {select(-5, 99)}, 0, 6);
    row("select all", crLf, all, {click(3), {Move::SelectAll}}, 0, 6);

    const QString words = QStringLiteral("alpha beta_2 gamma");
    // The digit and the underscore belong to the word, which covers 6 to 11; the end is exclusive.
    row("word selection in a word", words, all, {doubleClick(8)}, 6, 12);
    row("word selection on spaces", QStringLiteral("a   b"), all, {doubleClick(2)}, 1, 4);
    // A run of spaces is taken whole, but punctuation one character at a time, so the second comma
    // stays out.
    row("word selection on punctuation", QStringLiteral("a,,b"), all, {doubleClick(1)}, 1, 2);
    row("word selection on a surrogate pair", pair, all, {doubleClick(1)}, 1, 3);
    // Unit 2 is the pair's second half; the selection widens back to 1 so that it never splits the
    // pair.
    row("word selection inside a surrogate pair", pair, all, {doubleClick(2)}, 1, 3);
    row("word selection with a letter outside the BMP", QString::fromUtf8("x\xF0\x9D\x90\x80y z"), all,
        {doubleClick(1)}, 0, 4); // U+1D400 is a letter
    row("word selection on a lone high surrogate", units({u'a', 0xD800, u'b'}), all, {doubleClick(1)}, 1, 2);
    // No character of the line follows the caret here, so the selection is empty; line break units
    // are not selected.
    row("word selection at a line end", crLf, all, {doubleClick(2)}, 2, 2);
    // A position inside the break is pulled back to before the CR.
    row("word selection between CR and LF", crLf, all, {doubleClick(3)}, 2, 2);
    row("word selection stops at the line end", crLf, all, {doubleClick(0)}, 0, 2);
    // The double click selects 7 to 9 and leaves the caret at column 2, so down gives 10 + 2 = 12.
    // The column from the first click would have given 14.
    row("word selection forgets the desired x", shortLine, all, {click(4), key(Move::Down), doubleClick(7), key(Move::Down)},
        12, 12);

    const qsizetype end = log.size();
    row("ctrl+end pending then index completes", log, some, {key(Move::CtrlEnd)}, end, end, true);
    row("ctrl+shift+end pending then index completes", log, some, {click(2), key(Move::CtrlEnd, Shift)}, 2, end, true);
    row("ctrl+end twice stays pending", log, some, {key(Move::CtrlEnd), key(Move::CtrlEnd)}, end, end, true);
    row("ctrl+end on a complete index is not pending", log, all, {key(Move::CtrlEnd)}, end, end);
    row("pending end dropped by a move", log, some, {key(Move::CtrlEnd), key(Move::CtrlHome)}, 0, 0);
    // Right cannot go past the end, yet it still counts as a move and drops the pending end. The
    // position is the true end all the same, so what is dropped is the later follow-up, not the
    // caret's place.
    row("pending end dropped by a move that stays", log, some, {key(Move::CtrlEnd), key(Move::Right)}, end, end);
    row("pending end dropped by a click", log, some, {key(Move::CtrlEnd), click(3)}, 3, 3);
    row("pending end dropped by the view", log, some, {key(Move::CtrlEnd), {Move::ViewMoved}}, end, end);
    row("pending end dropped by a new selection", log, some, {key(Move::CtrlEnd), select(1, 4)}, 1, 4);
    // Setting the selection the caret already has changes nothing, so it must not cancel the
    // pending end as the row above does.
    row("pending end kept by the same selection", log, some, {key(Move::CtrlEnd), select(end, end)}, end, end, true);
}

// The moves on a caret over an index, then the rest of the index: where the
// ends are, and whether a document end move was still pending.
void tst_Caret::moves()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, indexed);
    QFETCH(Moves, moves);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, position);
    QFETCH(bool, toTrueEnd);

    CellTable cells;
    // Takes the application's default font, so the QGuiApplication in main() has to exist by now.
    cells.setFont(QGuiApplication::font());
    LineIndex index(cells);
    index.setWorkerThreads(0);
    index.begin(DocumentBuffer(text));
    index.indexMore(indexed < 0 ? text.size() : indexed);
    // Guards the table itself: if a row meant to be partial were already complete, its pending end
    // would prove nothing.
    QCOMPARE(index.isComplete(), indexed < 0);

    Caret caret(index);
    for (const Move &move : std::as_const(moves))
        apply(caret, move);
    // Checked before finishPendingEnd(), which settles the pending state.
    QCOMPARE(caret.isEndPending(), toTrueEnd);
    if (!index.isComplete())
        QVERIFY(!caret.finishPendingEnd()); // the end so far is not the true end
    // indexMore() returns true once the index is complete, so the loop needs no body.
    while (!index.indexMore(text.size())) {
    }
    // The result tells whether an end was still waiting; a dropped one must not come back when the
    // index completes.
    QCOMPARE(caret.finishPendingEnd(), toTrueEnd);
    QVERIFY(!caret.isEndPending());
    QCOMPARE(caret.anchor(), anchor);
    QCOMPARE(caret.position(), position);
}

int main(int argc, char *argv[])
{
    // Fonts need a QGuiApplication; nothing here needs widgets.
    QGuiApplication application(argc, argv);
    // Created after the application, so it is also destroyed before it.
    tst_Caret test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_caret.moc"
