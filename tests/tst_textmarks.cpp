// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "highlightcolours.h"
#include "linenumbergutter.h"
#include "textview.h"
#include "textviewactions.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Selection = QPair<qsizetype, qsizetype>;

// Pixels of colour rgb in the cells of units [from, to) of one line.
int pixelsOf(TextView &view, qsizetype from, qsizetype to, QRgb rgb)
{
    const QImage image = view.viewport()->grab().toImage();
    // QRect includes its bottom-right corner, so one pixel is taken off to stop just left of the
    // caret at to. With carets at x = 10 and x = 34, columns 10 to 33 are counted. Both positions
    // have to be on the same line.
    const QRect cells(view.cursorRect(from).topLeft(), view.cursorRect(to).bottomLeft() - QPoint(1, 0));
    int count = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        for (int x = cells.left(); x <= cells.right(); ++x)
            count += image.pixel(x, y) == rgb ? 1 : 0;
    }
    return count;
}

// A view with its actions, showing text, with the keyboard's focus.
bool showFocused(TextView &view, const QString &text)
{
    // Not kept in a variable: tests that need the object look it up with findChild on the view.
    new TextViewActions(&view);
    view.resize(500, 200);
    view.setText(text);
    view.show();
    // Key events go to the focused widget, and a widget gains focus only once its window is
    // active, so the wait comes before setFocus.
    if (!QTest::qWaitForWindowActive(&view))
        return false;
    view.setFocus();
    return QTest::qWaitFor([&] { return view.hasFocus(); });
}

} // namespace

// Keys pressed on a focused text view: Ctrl+H marks the selected text,
// Ctrl+Shift+H clears the marks.
class tst_TextMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row, so a view or menu that
    // outlives its test is reported against the row that left it behind.
    void cleanup();
    void highlightSelection_data();
    void highlightSelection();
    void doubleClickThenHighlight();
    void marksByKeys_data();
    void marksByKeys();
    void gutterClickMarks();
};

void tst_TextMarks::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_TextMarks::highlightSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Selection>>("selections"); // each selected, then Ctrl+H
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<qsizetype>("elsewhere"); // an occurrence of the last one marked

    QTest::newRow("one word") << u"alpha beta gamma beta"_s << QList<Selection>{{6, 10}} << QStringList{u"beta"_s}
                              << qsizetype(17);
    // The last word marked is "alpha", found again at 22 to 27. As the second mark it is looked
    // for in colour 1, not colour 0.
    QTest::newRow("two words in two colours")
        << u"alpha beta gamma beta alpha"_s << QList<Selection>{{6, 10}, {0, 5}}
        << QStringList{u"beta"_s, u"alpha"_s} << qsizetype(22);
    // The second Ctrl+H falls on another "ab". The word has to stay listed once, neither removed
    // nor added again, and keep the first colour.
    QTest::newRow("the same word twice") << u"ab ab ab"_s << QList<Selection>{{0, 2}, {3, 5}} << QStringList{u"ab"_s}
                                         << qsizetype(6);
    // Positions count UTF-16 units: the emoji takes two, so the word is 4 units long and its
    // second occurrence starts at 4 + 5 = 9.
    QTest::newRow("a surrogate pair") << u"x\U0001F600y and x\U0001F600y"_s << QList<Selection>{{0, 4}}
                                      << QStringList{u"x\U0001F600y"_s} << qsizetype(9);
    QTest::newRow("case matches") << u"Beta beta"_s << QList<Selection>{{5, 9}} << QStringList{u"beta"_s}
                                  << qsizetype(5);
}

void tst_TextMarks::highlightSelection()
{
    QFETCH(QString, text);
    QFETCH(QList<Selection>, selections);
    QFETCH(QStringList, marked);
    QFETCH(qsizetype, elsewhere);

    TextView view;
    QVERIFY(showFocused(view, text));
    const qsizetype end = elsewhere + marked.constLast().size();
    // Colours are numbered from 0 in the order of marking, so the last of the distinct words has
    // the index size - 1.
    const QRgb colour = highlightcolours::wordColour(int(marked.size()) - 1, view.palette()).rgb();
    // The colour must be absent beforehand, or pixels found later would not prove that the mark
    // was drawn.
    QCOMPARE(pixelsOf(view, elsewhere, end, colour), 0);
    for (const Selection &selection : selections) {
        view.setSelection(selection.first, selection.second);
        QTest::keyClick(&view, Qt::Key_H, Qt::ControlModifier);
    }
    // Drop the selection so that its own background cannot hide or stand in for the mark's colour
    // when the pixels are counted.
    view.setSelection(0, 0);
    QCOMPARE(view.wordHighlights(), marked);
    QTRY_VERIFY(pixelsOf(view, elsewhere, end, colour) > 0);
    // Marking may change only how the text is drawn, not the text itself.
    QCOMPARE(view.text(), text);

    QTest::keyClick(&view, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.wordHighlights(), QStringList());
    QTRY_COMPARE(pixelsOf(view, elsewhere, end, colour), 0);
}

// A double-click selects a word; the menu item names it and marks it.
void tst_TextMarks::doubleClickThenHighlight()
{
    TextView view;
    QVERIFY(showFocused(view, u"one two three two"_s));
    // Position 5 lies inside the first "two", which covers 4 to 7, so the double-click lands on
    // that word.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(5).center());
    QCOMPARE(view.selectedText(), u"two"_s);
    auto *actions = view.findChild<TextViewActions *>();
    QVERIFY(actions);
    // The caller owns the menu. Being declared after the view, it is destroyed before it, and both
    // are gone when cleanup() looks for top-level widgets.
    std::unique_ptr<QMenu> menu(actions->createMenu());
    QAction *item = nullptr;
    for (QAction *action : menu->actions()) {
        // The ampersand marks the keyboard mnemonic and is part of what text() returns, so it has
        // to be in the string compared.
        if (action->text() == u"&Highlight 'two'"_s)
            item = action;
    }
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(view.wordHighlights(), QStringList{u"two"_s});
}

void tst_TextMarks::marksByKeys_data()
{
    QTest::addColumn<QList<qsizetype>>("marked"); // Ctrl+M on each of these lines
    QTest::addColumn<qsizetype>("from");          // the caret's line before the moves
    QTest::addColumn<QList<qsizetype>>("nexts");  // the lines F2 goes to, in turn
    QTest::addColumn<qsizetype>("previous");      // where Shift+F2 goes from the last

    QTest::newRow("forward, wrapping") << QList<qsizetype>{1, 4} << qsizetype(0) << QList<qsizetype>{1, 4, 1}
                                       << qsizetype(4);
    // The caret's own line is passed over: from 3, F2 wraps to 2 rather than staying put.
    QTest::newRow("from a marked line") << QList<qsizetype>{2, 3} << qsizetype(3) << QList<qsizetype>{2, 3}
                                        << qsizetype(2);
    QTest::newRow("one mark") << QList<qsizetype>{5} << qsizetype(0) << QList<qsizetype>{5, 5} << qsizetype(5);
    QTest::newRow("marked twice is unmarked") << QList<qsizetype>{2, 4, 2} << qsizetype(3)
                                              << QList<qsizetype>{4, 4} << qsizetype(4);
}

void tst_TextMarks::marksByKeys()
{
    QFETCH(QList<qsizetype>, marked);
    QFETCH(qsizetype, from);
    QFETCH(QList<qsizetype>, nexts);
    QFETCH(qsizetype, previous);

    TextView view;
    QVERIFY(showFocused(view, u"l0\nl1\nl2\nl3\nl4\nl5\nl6"_s));
    for (qsizetype line : marked) {
        // The caret is put one unit into the line, so Ctrl+M is shown to work from inside a line
        // and not just at its start.
        view.setSelection(view.lineStart(line) + 1, view.lineStart(line) + 1);
        QTest::keyClick(&view, Qt::Key_M, Qt::ControlModifier);
    }
    view.setSelection(view.lineStart(from) + 1, view.lineStart(from) + 1);
    for (qsizetype line : nexts) {
        QTest::keyClick(&view, Qt::Key_F2);
        // A move ends at the start of the marked line, whatever column the caret had before.
        QCOMPARE(view.caretPosition(), view.lineStart(line));
    }
    QTest::keyClick(&view, Qt::Key_F2, Qt::ShiftModifier);
    QCOMPARE(view.caretPosition(), view.lineStart(previous));

    // Marks belong to the text they were set on, so new text has to start without them.
    view.setText(u"new"_s);
    QVERIFY(view.marks().isEmpty());
}

// With line numbers shown, a click beside a line marks it, a second unmarks it.
void tst_TextMarks::gutterClickMarks()
{
    TextView view;
    QVERIFY(showFocused(view, u"a\nb\nc"_s));
    auto *actions = view.findChild<TextViewActions *>();
    // Line numbers are switched on before the gutter is measured, as the click is placed by its
    // width.
    actions->setLineNumbersShown(true);
    QWidget *gutter = actions->gutter();
    const QPoint atLine1(gutter->width() / 2, view.cursorRect(view.lineStart(1)).center().y());
    QTest::mouseClick(gutter, Qt::LeftButton, {}, atLine1);
    QCOMPARE(view.marks().lines(), std::vector<qsizetype>{1});
    QTest::mouseClick(gutter, Qt::LeftButton, {}, atLine1);
    QVERIFY(view.marks().isEmpty());
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(tst_TextMarks)
#include "tst_textmarks.moc"
