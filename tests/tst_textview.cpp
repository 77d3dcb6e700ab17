// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"
#include "documenttext.h"
#include "filewatch.h"
#include "findbar.h"
#include "highlightrules.h"
#include "infobar.h"
#include "lazytextmimedata.h"
#include "lineindex.h"
#include "linenumbergutter.h"
#include "matchcounter.h"
#include "textview.h"
#include "testhelpers.h"
#include "textviewaccessible.h"
#include "textviewactions.h"
#include "unicodedocument.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>

// One user action on the view, at a position between units or on a key.
struct Step {
    // DragTo is the one kind that depends on the step before it: it starts from where the
    // selection ends, so it belongs after a plain Click.
    enum Kind { Click, ShiftClick, DragTo, DoubleClick, Key } kind;
    // An index into the text in UTF-16 units, naming the gap before that unit. Position 0 is
    // before the first unit and text.size() is after the last. Key steps leave it 0.
    qsizetype position = 0;
    // A Qt::Key value. In scrolling() and ctrlEndWhileIndexing() a negative number is a wheel turn
    // instead. selectionAndCopy() and accessibleCaret() have no such branch and would press it as
    // a key, so wheel steps don't belong in their rows.
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using Steps = QList<Step>;
// QTest::addColumn and QFETCH carry a Steps value through Qt's meta-type system. The macro has to
// stand in the global namespace, so Step and Steps are declared out here and not in the unnamed
// namespace below.
Q_DECLARE_METATYPE(Steps)

namespace {

Step click(qsizetype p) { return {Step::Click, p}; }
Step shiftClick(qsizetype p) { return {Step::ShiftClick, p}; }
Step dragTo(qsizetype p) { return {Step::DragTo, p}; }
Step doubleClick(qsizetype p) { return {Step::DoubleClick, p}; }
// The 0 fills position, which comes before key in the aggregate. Adding or reordering members of
// Step changes what these brace lists initialise.
Step key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return {Step::Key, 0, k, m}; }

// A line as an encrypted document has it: units of mostly CJK and symbols,
// no line ends, a few distinct values.
QString encryptedLine(qsizetype length)
{
    // 38 units without the terminator, the modulus used in the loop. The key below has 31. The two
    // lengths share no factor, so the output repeats only after 38 * 31 = 1178 units. If either
    // string is edited, its modulus has to follow.
    static const char16_t plain[] = u"2026-12-22 16:49:14 INFO worker ready ";
    static const char16_t key[] = u"k3y9s7q2m4x8w1v6b5n0c7z2l9j4h3d";
    // The buffer starts out with undefined contents; the loop writes every index from 0 to length
    // - 1 before the string is returned.
    QString s(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = plain[i % 38];
        // Swaps the two bytes of the unit and XORs the key into the low one. At i = 0, '2' is
        // 0x0032, swapped 0x3200, and XOR with key[1] = '3' (0x33) gives 0x3233. The plain
        // character ends up as the high byte, between 0x20 and 0x79 here, so a result can be
        // neither CR nor LF nor a surrogate.
        s[i] = QChar(char16_t(((c << 8) | (c >> 8)) ^ key[(i + 1) % 31]));
    }
    return s;
}

QString manyLines(int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QStringLiteral("line %1 of the log\n").arg(i);
    return s;
}

// The result is in the viewport's coordinates, so events aimed with it go to view.viewport() and
// not to the view. It lies on the boundary before the unit, not in the middle of the unit's cell,
// and is of use only while the position is scrolled into sight.
QPoint pointOf(const TextView &view, qsizetype position)
{
    return view.cursorRect(position).center();
}

// view with its actions, in font at 10 points, showing 500 lines from line
// 100 once it is exposed.
bool showZoomable(TextView &view, QFont &font)
{
    // The actions exist before the font is changed, so the zoom tests require Ctrl+0 to bring back
    // the font set below, not one remembered from when the actions were made.
    new TextViewActions(&view);
    // Only the size is changed, so the family stays the view's own. The caller gets the exact font
    // back in order to compare it with the view's font after a reset.
    font = view.font();
    font.setPointSizeF(10);
    view.setFont(font);
    view.resize(400, 300);
    view.setText(manyLines(500));
    view.show();
    // The result is returned for the caller to check with QVERIFY, since that macro contains a
    // plain return and cannot be used in a function returning bool. The scroll comes after the
    // wait, once the window has its real size.
    const bool exposed = QTest::qWaitForWindowExposed(&view);
    view.scrollToLine(100);
    return exposed;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the table for the test it is named after, and that test then runs
// once per row. A new test needs its declaration here, or it is never run.
class tst_TextView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void costlyRuleNoted();
    void lines_data();
    void lines();
    void replacementsAreVisible_data();
    void replacementsAreVisible();
    void selectionAndCopy_data();
    void selectionAndCopy();
    void windowShortcutsPassThrough_data();
    void windowShortcutsPassThrough();
    void scrolling_data();
    void scrolling();
    void farEndReachable_data();
    void farEndReachable();
    void copyIsMadeOnPaste();
    void tooLargeACopyIsRefused();
    void fileIndexedInSlices();
    void ctrlEndWhileIndexing_data();
    void ctrlEndWhileIndexing();
    void fileChangedUnderTheView_data();
    void fileChangedUnderTheView();
    void streamedDocumentIndexesAsInMemory_data();
    void streamedDocumentIndexesAsInMemory();
    void focusFrame();
    void accessibleText();
    void accessibleCaret_data();
    void accessibleCaret();
    void findBarKeys_data();
    void findBarKeys();
    void matchesAndCaretDrawn();
    void matchesPastTheKeptOnesDrawn();
    void zoom();
    void zoomKeepsCaretRow_data();
    void zoomKeepsCaretRow();
    void targetPlacement_data();
    void targetPlacement();
    void goToLineCount_data();
    void goToLineCount();
    void contextMenu();
    void lineNumbers();
};

// Qt Test calls this after each test function and after each data row. The views are locals, or
// children of a local window, so they are gone by then even when a failed check returned early. A
// window or menu left on the heap fails the row that left it.
void tst_TextView::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// count is the number of lines in the whole text; index picks the one line compared with expected,
// which is given without its line end.
void tst_TextView::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << 1 << 0 << QString();
    QTest::newRow("one unit") << QStringLiteral("a") << 1 << 0 << QStringLiteral("a");
    // A line end at the end of the text opens one more line, an empty one. That makes two lines
    // here: the empty one before CR LF and the empty one after it.
    QTest::newRow("only CR LF") << QStringLiteral("\r\n") << 2 << 1 << QString();
    QTest::newRow("zero unit") << units({u'a', 0, 0, u'b'}) << 1 << 0 << units({u'a', 0, 0, u'b'});
    QTest::newRow("lone high surrogate") << units({u'a', 0xD800, 0xD800, u'\n', u'b'}) << 2 << 0
                                         << units({u'a', 0xD800, 0xD800});
    QTest::newRow("lone low surrogate at line start") << units({u'x', u'\n', 0xDC00, u'z'}) << 2 << 1
                                                      << units({0xDC00, u'z'});
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80 smile\nx") << 2 << 0
                                    << QString::fromUtf8("\xF0\x9F\x98\x80 smile");
    QTest::newRow("tab") << QStringLiteral("a\tb\t\tc") << 1 << 0 << QStringLiteral("a\tb\t\tc");
    QTest::newRow("100,000-unit line") << QString(100000, u'w') + QStringLiteral("\ny") << 2 << 0 << QString(100000, u'w');
    // The lines are a, b, c, d, an empty one and another empty one. The CR after d ends its line,
    // the CR LF that follows ends an empty line, and the end of the text makes the sixth. Taking
    // CR CR LF as one line end would give five.
    QTest::newRow("mixed line ends") << QStringLiteral("a\nb\r\nc\rd\r\r\n") << 6 << 3 << QStringLiteral("d");
    QTest::newRow("CR then LF ends one line") << QStringLiteral("a\r\nb") << 2 << 1 << QStringLiteral("b");
    // Only CR followed by LF is a pair. In the other order each ends a line of its own, which
    // leaves an empty line between a and b.
    QTest::newRow("LF CR ends two lines") << QStringLiteral("a\n\rb") << 3 << 1 << QString();
    // Qt's own text classes and Unicode treat some of these as line or paragraph breaks. The view
    // splits only at LF, CR LF and CR, so all ten units stay on one line.
    QTest::newRow("separators and form feed are not line ends")
        << units({u'a', 0x2028, u'b', 0x2029, u'c', 0x000C, u'd', 0x0085, u'e', 0x000B})
        << 1 << 0 << units({u'a', 0x2028, u'b', 0x2029, u'c', 0x000C, u'd', 0x0085, u'e', 0x000B});
    QTest::newRow("encrypted line") << encryptedLine(10000) << 1 << 0 << encryptedLine(10000);
}

// Line structure, the buffer kept as given, and one cell per unit: every
// position of the line lies strictly right of the one before it.
void tst_TextView::lines()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, expected);

    TextView view;
    view.resize(400, 300);
    view.setText(text);
    QCOMPARE(view.lineCount(), count);
    QCOMPARE(view.line(index), expected);
    QCOMPARE(view.text(), text);
    // The pointer comparison is meant for a real buffer; an empty string need not have one of its
    // own, so that row is left out.
    if (!text.isEmpty())
        QCOMPARE(view.text().constData(), text.constData()); // shared, not copied

    const qsizetype start = view.lineStart(index);
    // At most 300 positions after the line's start are measured, which keeps the rows with 10,000
    // and 100,000 units quick. The loop includes end itself, so the right edge of the last cell is
    // checked too.
    const qsizetype end = qMin(view.lineEnd(index), start + 300);
    int previous = view.cursorRect(start).x();
    for (qsizetype p = start + 1; p <= end; ++p) {
        // The position between the halves of a surrogate pair is no place for the caret, so it is
        // skipped. previous keeps the x from before the pair, and the next position is compared
        // across the whole pair. The size test guards text[p] at the end of the text; p - 1 is at
        // least start.
        if (p < text.size() && text[p].isLowSurrogate() && text[p - 1].isHighSurrogate())
            continue;
        const int x = view.cursorRect(p).x();
        QVERIFY2(x > previous, qPrintable(QStringLiteral("position %1").arg(p)));
        previous = x;
    }
}

void tst_TextView::replacementsAreVisible_data()
{
    // One character as the view shows it, though it may be two UTF-16 units, as in the surrogate
    // pair row. The test therefore measures up to 1 + unit.size() and not up to position 2.
    QTest::addColumn<QString>("unit");
    QTest::newRow("zero") << units({0x0000});
    QTest::newRow("lone high surrogate") << units({0xD83D});
    QTest::newRow("lone low surrogate") << units({0xDE00});
    QTest::newRow("C0 control") << units({0x001B});
    QTest::newRow("DEL") << units({0x007F});
    QTest::newRow("C1 control") << units({0x0085});
    QTest::newRow("zero width space") << units({0x200B});
    QTest::newRow("line separator") << units({0x2028});
    QTest::newRow("combining mark alone") << units({0x0301});
    QTest::newRow("noncharacter") << units({0xFFFF});
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80");
}

// A unit the font cannot show still gets a cell with something drawn in it.
void tst_TextView::replacementsAreVisible()
{
    QFETCH(QString, unit);

    TextView view;
    view.resize(200, 100);
    // The brackets place the unit at position 1 with a neighbour on each side. For the combining
    // mark this matters: ordinary text layout would draw it onto the '[' and give it no width,
    // while the view has to give it a cell.
    view.setText(u'[' + unit + u']');
    const int left = view.cursorRect(1).x();
    const int right = view.cursorRect(1 + unit.size()).x();
    // A cell narrower than 3 pixels counts as not shown. The message carries the measured width.
    QVERIFY2(right - left >= 3, qPrintable(QString::number(right - left)));

    // The view was never shown; grab() renders it all the same. The positions from cursorRect()
    // are used directly as pixel indexes into the image, which holds at a device pixel ratio of 1.
    const QImage image = view.viewport()->grab().toImage();
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    // Stretches the caret's rectangle over the unit's cell. The left edge moves in by one pixel
    // and the right edge out by the cell's width less one, so for a caret rectangle one pixel wide
    // the search ends at the last column before the ']'.
    const QRect cell = view.cursorRect(1).adjusted(1, 0, right - left - 1, 0);
    // One pixel that differs from the base colour is enough. Both loops stop at the first one.
    bool ink = false;
    for (int y = cell.top(); y <= cell.bottom() && !ink; ++y)
        for (int x = cell.left(); x <= cell.right() && !ink; ++x)
            ink = image.pixel(x, y) != base;
    QVERIFY(ink);
}

void tst_TextView::selectionAndCopy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("expected");

    const QString words = QStringLiteral("alpha beta_2 gamma");
    // Positions 2 to 9 cover the units at 2 through 8, "pha bet": the end position is exclusive,
    // as in the view's selectionStart() and selectionEnd().
    QTest::newRow("drag within a line") << words << Steps{click(2), dragTo(9)} << QStringLiteral("pha bet");
    // Dragged from 6 back to 1, the selection still reads forwards, and the CR LF inside it is
    // copied as both of its units.
    QTest::newRow("drag backwards over CR LF") << QStringLiteral("one\r\ntwo") << Steps{click(6), dragTo(1)}
                                               << QStringLiteral("ne\r\nt");
    // Position 8 is inside the word. The underscore and the digit belong to it, so the selection
    // runs from 6 to 12.
    QTest::newRow("double-click a word") << words << Steps{doubleClick(8)} << QStringLiteral("beta_2");
    // Punctuation does not group as a word does: of the two commas only the one under the pointer
    // is selected.
    QTest::newRow("double-click punctuation") << QStringLiteral("a,,b") << Steps{doubleClick(1)}
                                              << QStringLiteral(",");
    QTest::newRow("shift+click extends") << words << Steps{click(1), shiftClick(4)} << QStringLiteral("lph");
    QTest::newRow("shift+click backwards") << words << Steps{click(4), shiftClick(1)} << QStringLiteral("lph");
    // One key press has to take both halves of the pair. The literal is split before the b because
    // a hexadecimal escape takes every hex digit that follows, and b would be read as part of
    // \x80.
    QTest::newRow("shift+right over a surrogate pair")
        << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << Steps{click(1), key(Qt::Key_Right, Qt::ShiftModifier)}
        << QString::fromUtf8("\xF0\x9F\x98\x80");
    // The first press crosses CR and LF together and the second takes the c. If the pair took two
    // presses, the selection would end before the c.
    QTest::newRow("shift+right over CR LF")
        << QStringLiteral("ab\r\ncd")
        << Steps{click(2), key(Qt::Key_Right, Qt::ShiftModifier), key(Qt::Key_Right, Qt::ShiftModifier)}
        << QStringLiteral("\r\nc");
    QTest::newRow("shift+left over a lone CR") << QStringLiteral("ab\rcd")
                                               << Steps{click(3), key(Qt::Key_Left, Qt::ShiftModifier)}
                                               << QStringLiteral("\r");
    // The caret goes from column 2 of the first line to column 2 of the second, position 9, so
    // units 2 through 8 are selected, the line end among them.
    QTest::newRow("shift+down keeps the column") << QStringLiteral("abcdef\nabcdef\n")
                                                 << Steps{click(2), key(Qt::Key_Down, Qt::ShiftModifier)}
                                                 << QStringLiteral("cdef\nab");
    QTest::newRow("shift+end") << QStringLiteral("abc def\nx") << Steps{click(4), key(Qt::Key_End, Qt::ShiftModifier)}
                               << QStringLiteral("def");
    QTest::newRow("ctrl+shift+end")
        << QStringLiteral("ab\ncd") << Steps{click(1), key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier)}
        << QStringLiteral("b\ncd");
    QTest::newRow("zero unit and lone surrogate copied as they are")
        << units({u'a', 0, 0xD800, u'b'}) << Steps{click(0), dragTo(4)} << units({u'a', 0, 0xD800, u'b'});
    QTest::newRow("past a tab") << QStringLiteral("a\tb") << Steps{click(0), dragTo(2)} << QStringLiteral("a\t");
    // The expected text is empty, which also makes the clipboard check below demand that Ctrl+C
    // leaves the clipboard alone.
    QTest::newRow("plain keys move the caret, not select") << QStringLiteral("abc\ndef")
                                                   << Steps{click(0), key(Qt::Key_Right), key(Qt::Key_Down)}
                                                   << QString();
    QTest::newRow("shift extends from the caret the arrows moved")
        << QStringLiteral("abc def\nx")
        << Steps{click(0), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_End, Qt::ShiftModifier)}
        << QStringLiteral("c def");
    // Ctrl+End puts the caret at 5. Shift+Home then selects back to the start of that line,
    // position 3, which proves that the caret had really moved off the first line.
    QTest::newRow("ctrl+end moves the caret") << QStringLiteral("ab\ncd")
                                              << Steps{click(1), key(Qt::Key_End, Qt::ControlModifier),
                                                       key(Qt::Key_Home, Qt::ShiftModifier)}
                                              << QStringLiteral("cd");
    // Ctrl+A is left to the window, see windowShortcutsPassThrough(); in the context menu Select
    // All has no shortcut either.
    QTest::newRow("ctrl+a selects nothing") << words << Steps{click(3), key(Qt::Key_A, Qt::ControlModifier)}
                                            << QString();
}

// Replays a row's steps as real events, then checks the selection and what Ctrl+C makes of it.
// Mouse events go to the viewport, whose coordinates pointOf() gives, and key events to the view
// itself, which handles the keyboard.
void tst_TextView::selectionAndCopy()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    QFETCH(QString, expected);

    TextView view;
    view.resize(400, 200);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *viewport = view.viewport();
    for (const Step &step : std::as_const(steps)) {
        switch (step.kind) {
        case Step::Click:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOf(view, step.position));
            break;
        case Step::ShiftClick:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointOf(view, step.position));
            break;
        case Step::DragTo: {
            // Continues the last click as a drag: press again there, move, release.
            const QPoint from = pointOf(view, view.selectionEnd());
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The event names no button as its cause but reports the left one as held, which is
            // how Qt describes a move during a drag. Without the held button the view would see a
            // plain hover.
            QMouseEvent move(QEvent::MouseMove, pointOf(view, step.position), viewport->mapToGlobal(pointOf(view, step.position)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(view, step.position));
            break;
        }
        case Step::DoubleClick: {
            // The cell's middle, as a user points at a character.
            const QPoint at((view.cursorRect(step.position).x() + view.cursorRect(step.position + 1).x()) / 2,
                            pointOf(view, step.position).y());
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            break;
        }
        case Step::Key:
            QTest::keyClick(&view, Qt::Key(step.key), step.modifiers);
            break;
        }
    }
    QCOMPARE(view.selectedText(), expected);

    // The marker tells "copied nothing" from "did not copy". With an empty selection the clipboard
    // must still hold it, not an empty string.
    const QString marker = QStringLiteral("clipboard before");
    QGuiApplication::clipboard()->setText(marker);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.isEmpty() ? marker : expected);
}

void tst_TextView::windowShortcutsPassThrough_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+A") << int(Qt::Key_A);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X);
    QTest::newRow("Ctrl+N") << int(Qt::Key_N);
    QTest::newRow("Ctrl+S") << int(Qt::Key_S);
}

// The window's menu shortcuts fire while the view has the focus and a
// selection, and the view itself does nothing with the key.
void tst_TextView::windowShortcutsPassThrough()
{
    QFETCH(int, key);

    QMainWindow window;
    // On the heap because setCentralWidget() hands the view to the window, which deletes it. A
    // local view would be destroyed twice.
    auto *view = new TextView;
    new TextViewActions(view); // whose keys must not take the window's either
    window.setCentralWidget(view);
    QAction action(QStringLiteral("command"));
    action.setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key(key)));
    // Adding the action to the window is enough to make its shortcut live there; no menu is
    // needed.
    window.addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    view->setText(QStringLiteral("some text\nand more"));
    window.show();
    // Shortcuts and keyboard focus need the active window, so being exposed would not be enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    view->setSelection(0, 4);

    // The key must reach the action exactly once. The comparisons after it show that the view did
    // not act on it too: Ctrl+X, for one, must not cut the selected word, and Ctrl+A must not
    // widen the selection.
    QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(view->selectedText(), QStringLiteral("some"));
    QCOMPARE(view->text(), QStringLiteral("some text\nand more"));
}

void tst_TextView::scrolling_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("top");      // -1: one page
    QTest::addColumn<int>("left");     // 0: none, 1: some, 2: all the way

    QTest::newRow("ctrl+down") << Steps{key(Qt::Key_Down, Qt::ControlModifier), key(Qt::Key_Down, Qt::ControlModifier)}
                               << 2 << 0;
    QTest::newRow("down arrow moves the caret, not the view") << Steps{key(Qt::Key_Down), key(Qt::Key_Down)} << 0 << 0;
    QTest::newRow("page down") << Steps{key(Qt::Key_PageDown)} << -1 << 0;
    QTest::newRow("page down and up") << Steps{key(Qt::Key_PageDown), key(Qt::Key_PageUp)} << 0 << 0;
    // An angle delta of 120 is one notch of an ordinary wheel, and a notch down is expected to
    // move the view by three lines.
    QTest::newRow("wheel down") << Steps{{Step::Key, 0, -120}} << 3 << 0;
    QTest::newRow("shift+wheel") << Steps{{Step::Key, 0, -120, Qt::ShiftModifier}} << 0 << 1;
    QTest::newRow("right arrow moves the caret, not the view") << Steps{key(Qt::Key_Right)} << 0 << 0;
    // The caret starts on the 500-unit line, the widest in the text, so going to its end scrolls
    // as far right as the view can go.
    QTest::newRow("end") << Steps{key(Qt::Key_End)} << 0 << 2;
    QTest::newRow("end then home") << Steps{key(Qt::Key_End), key(Qt::Key_Home)} << 0 << 0;
    QTest::newRow("ctrl+end then ctrl+home")
        << Steps{key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_Home, Qt::ControlModifier)} << 0 << 0;
}

// Keys and the wheel scroll a view with long and many lines (a wheel step
// is a Key step with a negative key: the angle delta).
void tst_TextView::scrolling()
{
    QFETCH(Steps, steps);
    QFETCH(int, top);
    QFETCH(int, left);

    TextView view;
    view.resize(300, 200);
    // One line far wider than the view, then 100 short ones and the empty line after the last line
    // end, so that both directions have room to scroll.
    view.setText(QString(500, u'x') + QStringLiteral("\n") + manyLines(100));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const Step &step : std::as_const(steps)) {
        if (step.key < 0) {
            const QPoint at(10, 10);
            // The pixel delta is left empty, so the view has to go by the angle delta. The delta
            // is vertical in both wheel rows; with Shift held the view is expected to turn it into
            // a sideways scroll.
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, step.key),
                              Qt::NoButton, step.modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        } else {
            QTest::keyClick(&view, Qt::Key(step.key), step.modifiers);
        }
    }
    const qsizetype page = (view.viewport()->height() - 2) / view.cursorRect(0).height();
    QCOMPARE(view.firstVisibleLine(), top < 0 ? page : top);
    // For a document this small one step of the bar is one line, and one step of the horizontal
    // bar is one pixel. farEndReachable() covers bars whose steps are coarser.
    QCOMPARE(view.verticalScrollBar()->value(), int(view.firstVisibleLine()));
    if (left == 0)
        QCOMPARE(view.horizontalOffset(), 0);
    else if (left == 1)
        QVERIFY(view.horizontalOffset() > 0 && view.horizontalOffset() < view.maximumHorizontalOffset());
    else
        QCOMPARE(view.horizontalOffset(), view.maximumHorizontalOffset());
    QCOMPARE(view.horizontalScrollBar()->value(), int(view.horizontalOffset()));
}

void tst_TextView::farEndReachable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("barLimit");

    // Built once and shared by two rows, as is the text of 200,000 lines below. Each text runs
    // with a bar limit high enough for fine steps and with one that forces coarse ones.
    const QString line = encryptedLine(3'000'000);
    QTest::newRow("3 million units on one line") << line << (1 << 30);
    QTest::newRow("one line, bar in steps of many pixels") << line << 1000;
    const QString lines = manyLines(200'000);
    QTest::newRow("200,000 lines") << lines << (1 << 30);
    // With at most 100 steps for 200,000 lines, one step stands for some 2,000 lines. The bar's
    // maximum must still mean the very last line and not the nearest multiple below it.
    QTest::newRow("200,000 lines, bar in steps of many lines") << lines << 100;
}

// Ctrl+End then End, and the scroll bars at their maximum, show the end of
// the document at the edge of the view; the slice there paints cleanly.
void tst_TextView::farEndReachable()
{
    QFETCH(QString, text);
    QFETCH(int, barLimit);
    // Any warning printed from here on fails the row, including those Qt's painting code gives for
    // bad coordinates or sizes. The grabs below are there to provoke them.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

    TextView view;
    view.resize(600, 400);
    view.setMaximumScrollBarRange(barLimit);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *horizontal = view.horizontalScrollBar();
    QScrollBar *vertical = view.verticalScrollBar();
    QVERIFY(horizontal->maximum() <= barLimit && vertical->maximum() <= barLimit);

    const QRect area = view.viewport()->rect();
    // In the rows with many lines this is the empty line after the last line end, where End has
    // nowhere further to go.
    const qsizetype lastLine = view.lineCount() - 1;
    const bool oneLine = lastLine == 0;
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_End);
    // The view's offset is compared with its own maximum and the bar's value with the bar's. With
    // a coarse bar the numbers differ in scale, but the two ends have to coincide.
    QCOMPARE(view.horizontalOffset(), view.maximumHorizontalOffset());
    QCOMPARE(horizontal->value(), horizontal->maximum());
    QCOMPARE(vertical->value(), vertical->maximum());
    const QRect end = view.cursorRect(text.size());
    // The caret's whole rectangle has to be inside the viewport, not just its position. The
    // message gives the coordinates, which for a line of millions of units show rounding or
    // overflow at a glance.
    QVERIFY2(area.contains(end), qPrintable(QStringLiteral("%1,%2").arg(end.x()).arg(end.y())));
    if (oneLine)
        QVERIFY2(end.x() >= area.width() - 10, qPrintable(QString::number(end.x())));
    QVERIFY(!view.viewport()->grab().isNull());

    // The same by the scroll bars, from the start.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home has to undo the sideways scroll as well, otherwise the setValue() calls below
    // would start at the maximum and change nothing.
    QCOMPARE(view.horizontalOffset(), 0);
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(vertical->maximum());
    QCOMPARE(view.horizontalOffset(), view.maximumHorizontalOffset());
    QVERIFY(area.contains(view.cursorRect(oneLine ? text.size() : view.lineStart(lastLine))));
    QVERIFY(!view.viewport()->grab().isNull());
}

// The frame shows the focus in the highlight colour, and only the focus.
void tst_TextView::streamedDocumentIndexesAsInMemory_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("mixed line ends") << QStringLiteral("a\nb\r\nc\rd\r\r\n");
    // The 4095 units in front put the CR at index 4095 and the LF at 4096, on either side of a
    // multiple of 4096. Counting the two separately would add a line. The next row splits a
    // surrogate pair at the same place.
    QTest::newRow("CR LF across a checkpoint") << QString(4095, u'a') + QStringLiteral("\r\nb\n") + QString(9000, u'c');
    QTest::newRow("surrogate pair across a checkpoint")
        << QString(4095, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(5000, u'\t');
    QTest::newRow("lone surrogates and zero units") << units({0xD800, 0, u'\n', 0xDC00, u'z', 0xD83D});
    QTest::newRow("log lines") << manyLines(3000);
    QTest::newRow("encrypted line") << encryptedLine(70000);
    // The long line starts at 3000 and is 70,000 units long, so offsets within it exceed 65,535.
    // An offset kept in 16 bits would wrap around near the end.
    QTest::newRow("line reaching past 2^16 units from its segment") << QString(2999, u'a') + u'\n' + QString(70000, u'b');
}

// A document read from its file through the transform, in blocks of 7 units
// and with line-start segments of 10 units, indexes, paints and copies as the
// same text in memory does.
void tst_TextView::streamedDocumentIndexesAsInMemory()
{
    QFETCH(QString, text);
    const QString key = QStringLiteral("k3y9s7q2m4x8w1v6b5n0c7z2l9j4h3d");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.uni"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString stored = EncryptText(text, key);
    // Two bytes per unit, in the machine's byte order, with no byte order mark added here. The
    // close() after it flushes the data before the file is opened for reading.
    file.write(reinterpret_cast<const char *>(stored.utf16()), stored.size() * 2);
    file.close();
    auto opened = UnicodeFile::open(path, 7, 3);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    // The key is given before the buffer is made from the document, so that everything read
    // through the buffer is already plain text. It has to be the same key EncryptText() was called
    // with.
    document.decrypt(key);
    const DocumentBuffer streamed(document);

    // One cell table serves all three indexes. A difference in x or in width then comes from the
    // indexing and not from the font.
    CellTable cells;
    cells.setFont(QApplication::font());
    // The index of the text in memory is the reference; the two built from the file are compared
    // with it and not with fixed numbers.
    LineIndex memory(cells);
    memory.build(DocumentBuffer(text));
    LineIndex fromFile(cells);
    // Set before build(), which lays out the segments. Ten units is small enough for even the
    // short rows to need several.
    fromFile.setSegmentUnits(10);
    fromFile.build(streamed);
    QCOMPARE(fromFile.lineCount(), memory.lineCount());
    QCOMPARE(fromFile.maxWidth(), memory.maxWidth());
    for (qsizetype line = 0; line < memory.lineCount(); ++line) {
        QCOMPARE(fromFile.lineStart(line), memory.lineStart(line));
        QCOMPARE(fromFile.lineEnd(line), memory.lineEnd(line));
    }
    // Probes every position up to 50, then takes steps that grow by about two percent: from 50 to
    // 52, and from 5000 to 5101. The start is covered densely, and a text of 70,000 units still
    // takes only a few hundred probes.
    for (qsizetype p = 0; p <= text.size(); p += 1 + p / 50) {
        const qsizetype line = memory.lineAt(p);
        QCOMPARE(fromFile.lineAt(p), line);
        const qint64 x = memory.xAt(line, p);
        QCOMPARE(fromFile.xAt(line, p), x);
        // Looks 100 pixels to the right of the probe, which near the end of a line lies beyond its
        // last cell. Both indexes must resolve such an x to the same position too.
        QCOMPARE(fromFile.positionAtX(line, x + 100, true), memory.positionAtX(line, x + 100, true));
    }
    // Indexed a few units at a time, as a view does up to its first screen.
    LineIndex inSteps(cells);
    inSteps.begin(streamed);
    // indexMore() returns true once the end is reached, so the loop needs no body. Five units per
    // call makes the steps end in the middle of lines, and in some rows between CR and LF or
    // between the halves of a pair.
    while (!inSteps.indexMore(5)) {
    }
    QCOMPARE(inSteps.lineCount(), memory.lineCount());
    QCOMPARE(inSteps.maxWidth(), memory.maxWidth());
    for (qsizetype p = 0; p <= text.size(); p += 1 + p / 50) {
        const qsizetype line = memory.lineAt(p);
        QCOMPARE(inSteps.lineAt(p), line);
        QCOMPARE(inSteps.xAt(line, p), memory.xAt(line, p));
    }

    TextView inMemory;
    TextView inFile;
    for (TextView *view : {&inMemory, &inFile}) {
        view->resize(300, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    inMemory.setText(text);
    inFile.setDocument(streamed);
    // The view of the file goes on indexing between events, so the line count and the maximum
    // offset used below are not final until this holds.
    QTRY_VERIFY(inFile.isIndexComplete());
    for (TextView *view : {&inMemory, &inFile}) {
        // In the row with the empty text this asks for position 1 of a text without units, so both
        // views also have to cope with a position past the end.
        view->setSelection(1, text.size() / 2 + 1);
        // The middle of the document in both directions, so the comparison covers a slice that is
        // reached by seeking and not by reading on from the start.
        view->scrollToLine(view->lineCount() / 2);
        view->setHorizontalOffset(view->maximumHorizontalOffset() / 2);
    }
    // Compares the whole views pixel by pixel, scroll bars and selection included. The sizes were
    // made equal above for this.
    QCOMPARE(inFile.grab().toImage(), inMemory.grab().toImage());
    QCOMPARE(inFile.selectedText(), inMemory.selectedText());
}

// A document in a file shows its first screen before it is indexed to the
// end; the rest follows between events, and then it indexes as in memory.
void tst_TextView::fileIndexedInSlices()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.uni"));
    const QString text = manyLines(150000); // about 3 Mi units
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(text)));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    TextView view;
    view.resize(400, 300);
    // Connected before the document is set, so that the signal cannot come unseen.
    QSignalSpy complete(&view, &TextView::indexComplete);
    view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    // Checked before control returns to the event loop: setDocument() must come back with the
    // first screen ready and the rest still to do.
    QVERIFY(!view.isIndexComplete());
    // 150001 is the final count, the 150,000 lines and the empty one after them. More than 100
    // lines fill a view 300 pixels high; fewer than the final count shows that the indexing really
    // was put off.
    QVERIFY(view.lineCount() > 100 && view.lineCount() < 150001);
    QCOMPARE(view.line(1), QStringLiteral("line 1 of the log"));
    // wait() runs the event loop, which is what lets the remaining slices be indexed.
    QVERIFY(complete.wait());
    QVERIFY(view.isIndexComplete());

    TextView inMemory;
    inMemory.resize(400, 300);
    inMemory.setText(text);
    QCOMPARE(view.lineCount(), inMemory.lineCount());
    QCOMPARE(view.contentWidth(), inMemory.contentWidth());
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.selectionEnd(), text.size());
    QVERIFY(view.viewport()->rect().contains(view.cursorRect(text.size()).center())); // the last line shown
}

void tst_TextView::ctrlEndWhileIndexing_data()
{
    QTest::addColumn<Steps>("steps");
    // True when the view must end up at the real end of the text, false when a later step has
    // called that off.
    QTest::addColumn<bool>("toTrueEnd");
    const Step ctrlEnd = key(Qt::Key_End, Qt::ControlModifier);
    const Step wheelDown{Step::Key, 0, -120};
    QTest::newRow("ctrl+end") << Steps{ctrlEnd} << true;
    QTest::newRow("shift+ctrl+end") << Steps{key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier)} << true;
    QTest::newRow("ctrl+end twice") << Steps{ctrlEnd, ctrlEnd} << true;
    QTest::newRow("ctrl+end, then up arrow") << Steps{ctrlEnd, key(Qt::Key_Up)} << false;
    QTest::newRow("ctrl+end, then ctrl+up scrolls") << Steps{ctrlEnd, key(Qt::Key_Up, Qt::ControlModifier)} << false;
    QTest::newRow("ctrl+end, then the wheel") << Steps{ctrlEnd, wheelDown} << false;
    // The test does not use the step's position: it clicks at a fixed point near the top left of
    // the viewport, because the lines in sight depend on how far the index had got.
    QTest::newRow("ctrl+end, then a click") << Steps{ctrlEnd, click(0)} << false; // on the first line shown
    // The letter does nothing in a view that cannot be edited, yet it counts as the user having
    // moved on.
    QTest::newRow("ctrl+end, then a letter") << Steps{ctrlEnd, key(Qt::Key_X)} << false;
}

// Ctrl+End while a document in a file is being indexed goes to the end so far
// at once and to the true end when the index completes, unless the caret,
// the view or a key moved in between: then the view stays as it was left.
void tst_TextView::ctrlEndWhileIndexing()
{
    QFETCH(Steps, steps);
    QFETCH(bool, toTrueEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.uni"));
    const QString text = manyLines(150000);
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(text)));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    TextView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy complete(&view, &TextView::indexComplete);
    view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    QVERIFY(!view.isIndexComplete());
    for (const Step &step : std::as_const(steps)) {
        if (step.kind == Step::Click) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        } else if (step.key < 0) {
            const QPoint at(10, 10);
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, step.key), Qt::NoButton,
                              step.modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        } else {
            QTest::keyClick(&view, Qt::Key(step.key), step.modifiers);
        }
    }
    // The steps must have run while the index was still growing. Had it been completed by now, the
    // row would test an ordinary Ctrl+End.
    QVERIFY(!view.isIndexComplete());
    // Both values are taken before the event loop runs again, so they describe the view as the
    // steps left it.
    const qsizetype caret = view.caretPosition();
    const qsizetype top = view.firstVisibleLine();
    if (toTrueEnd) // the end so far shown at once
        QVERIFY(view.viewport()->rect().contains(view.cursorRect(caret).center()));
    QVERIFY(complete.wait());
    // Holds in the rows that go to the true end as well: there the caret is at text.size() from
    // the start, although its line is not indexed yet. What the end of the indexing changes is the
    // line the caret falls on, and with it the scroll position.
    QCOMPARE(view.caretPosition(), caret);
    if (toTrueEnd) {
        QCOMPARE(caret, text.size());
        QCOMPARE(view.lineAt(caret), view.lineCount() - 1);
        QVERIFY(view.viewport()->rect().contains(view.cursorRect(caret).center()));
    } else {
        // Only the top line is compared. The document has grown below it, but the view must not
        // jump.
        QCOMPARE(view.firstVisibleLine(), top);
    }
}

void tst_TextView::fileChangedUnderTheView_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("stops"); // short of the end: no unit of the file's first block reads as opened
    QTest::newRow("truncated") << QStringLiteral("truncate") << QStringLiteral("log.uni was cut short") << true;
    QTest::newRow("appended to, taken in place") << QStringLiteral("append") << QString() << false;
    QTest::newRow("replaced, as log rotation does")
        << QStringLiteral("replace") << QStringLiteral("log.uni was replaced by a newer version") << false;
    QTest::newRow("rewritten in place") << QStringLiteral("rewrite") << QStringLiteral("log.uni was rewritten")
                                        << true;
}

// The view keeps showing what the descriptor still reads as opened, and no
// unit past it; the note names the change; nothing crashes. A change is not
// a failure of the disk: there is no note of a failed read.
void tst_TextView::fileChangedUnderTheView()
{
    QFETCH(QString, change);
    QFETCH(QString, note);
    QFETCH(bool, stops);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.uni"));
    const QString text = manyLines(200000);
    // Returns false when the file cannot be opened or nothing is written, so an empty units would
    // count as a failure. The QFile is closed when the lambda returns, which puts the data into
    // the file before the caller goes on.
    auto write = [](const QString &to, const QString &units, QIODevice::OpenMode mode) {
        QFile file(to);
        return file.open(mode) && file.write(reinterpret_cast<const char *>(units.utf16()), units.size() * 2) > 0;
    };
    QVERIFY(write(path, text, QIODevice::WriteOnly));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    TextView view;
    view.resize(400, 300);
    view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.isIndexComplete());
    const QString firstLine = view.line(0);
    QVERIFY(testhelpers::waitPastStatusTime(path));

    if (change == QStringLiteral("truncate")) {
        // 1000 bytes are 500 units, so the file now ends within the part the view has already
        // shown.
        QVERIFY(QFile::resize(path, 1000));
    } else if (change == QStringLiteral("append")) {
        QVERIFY(write(path, QStringLiteral("more\n"), QIODevice::Append));
    } else if (change == QStringLiteral("replace")) {
        const QString next = dir.filePath(QStringLiteral("next.uni"));
        QVERIFY(write(next, QStringLiteral("a new log\n"), QIODevice::WriteOnly));
        // The C function replaces an existing target in one step, while QFile::rename() refuses
        // when the target exists. The view's open descriptor goes on reading the old file, which
        // is why nothing it shows is lost in this row.
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        // ReadWrite keeps the contents, where WriteOnly alone would empty the file first. Two
        // bytes at byte offset 4000 replace unit 2000, so the size stays the same and only the
        // contents have changed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4000));
        QVERIFY(file.write("x\0", 2) == 2);
    }
    // "more\n" adds five units. Waiting for the new size shows that the view has taken in the
    // change; the empty note expected next would otherwise pass before anything had happened.
    if (change == QStringLiteral("append"))
        QTRY_COMPARE(view.size(), text.size() + 5); // no note: the view goes on to the new end
    // The change is noticed some time after it is made, hence the retries.
    QTRY_COMPARE(view.infoBar()->text(QLatin1String(FileWatch::ChangedTopic)), note);
    // In the rows that stop, nothing is left to show: the changed block is the first one, and the
    // view shows no unit beyond the point where the file stops reading as opened.
    QCOMPARE(view.shownUnits(), stops ? 0 : view.size());
    QCOMPARE(view.line(0), stops ? QString() : firstLine);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // The caret must stop where the shown text stops and not at the size the document had when it
    // was opened.
    QCOMPARE(view.caretPosition(), view.shownUnits());
    QVERIFY(!view.grab().isNull());
    view.scrollToLine(view.lineCount() / 2);
    QCOMPARE(view.firstVisibleLine(), stops ? 0 : view.lineCount() / 2);
    QVERIFY(!view.grab().isNull());
    QVERIFY(view.infoBar()->text(QLatin1String(FileWatch::ReadTopic)).isEmpty());
}

// A selection larger than the clipboard should hold is not copied, and the
// info bar says why; Select All still selects it all.
void tst_TextView::tooLargeACopyIsRefused()
{
    TextView view;
    view.setText(manyLines(1000));
    // The limit is in bytes, two to a unit, so 1000 allows 500 units. The text has many times
    // that.
    view.setCopyLimit(1000);
    const QString marker = QStringLiteral("clipboard before");
    QGuiApplication::clipboard()->setText(marker);
    view.selectAll();
    QCOMPARE(view.selectionEnd() - view.selectionStart(), view.size());
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), marker);
    // Only the beginning is compared, so the wording after it may change without breaking the
    // test.
    QVERIFY(view.infoBar()->text(QLatin1String(TextView::CopyTopic)).startsWith(
        QStringLiteral("The selection is too large to copy")));
    // Exactly at the limit, which must still be allowed. A copy that works also has to take away
    // the note left by the refused one.
    view.setSelection(0, 500); // 1000 bytes
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view.selectedText());
    QVERIFY(view.infoBar()->text(QLatin1String(TextView::CopyTopic)).isEmpty());
}

// Ctrl+C offers the selection without making its text; the paste makes it,
// as it was when copied.
void tst_TextView::copyIsMadeOnPaste()
{
    TextView view;
    view.setText(manyLines(1000));
    view.setSelection(5, 30);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Relies on the clipboard handing back the very object the view put there, as it does inside
    // the process that owns it. Otherwise the cast gives null and the next check fails.
    const auto *offered = qobject_cast<const LazyTextMimeData *>(QGuiApplication::clipboard()->mimeData());
    QVERIFY(offered);
    QVERIFY(!offered->isMade());
    // Taken down before the document is replaced. The clipboard must produce this text afterwards,
    // although the view no longer holds it.
    const QString expected = view.selectedText();
    view.setText(QStringLiteral("another text"));
    // Reading the clipboard's text is the paste, and it is what makes the offer produce its
    // string.
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(offered->isMade());
}

// Two views share a window so that the focus has somewhere to go. The pixel looked at is on the
// left edge, halfway down. The view itself is grabbed and not its viewport, because the frame is
// drawn outside the viewport.
void tst_TextView::focusFrame()
{
    QWidget window;
    auto *view = new TextView(&window);
    auto *other = new TextView(&window);
    view->setGeometry(0, 0, 200, 100);
    other->setGeometry(0, 100, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRgb highlight = view->palette().color(QPalette::Highlight).rgb();
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QCOMPARE(view->grab().toImage().pixel(0, 50), highlight);
    other->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QVERIFY(view->grab().toImage().pixel(0, 50) != highlight);
}

void tst_TextView::accessibleText()
{
    // Installed before the interface is asked for: without the factory Qt would answer with a
    // generic interface for the widget's base class.
    TextViewAccessible::installFactory();
    TextView view;
    // A zero unit, a CR LF and a lone surrogate. The interface has to count and return them
    // unchanged, since a reader that dropped or merged any would shift the offsets after it.
    const QString text = units({u'a', 0, u'\r', u'\n', 0xD800, u'b'});
    view.setText(text);
    view.setSelection(1, 4);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().multiLine);
    QCOMPARE(iface->text(QAccessible::Value), text);
    QAccessibleTextInterface *textInterface = iface->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->characterCount(), text.size());
    QCOMPARE(textInterface->text(0, int(text.size())), text);
    // Starting from -1, which is no valid offset, makes a selection() call that sets nothing fail
    // the comparison.
    int start = -1;
    int end = -1;
    textInterface->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 4);
}

void tst_TextView::accessibleCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    const QString two = u"first line\nsecond one"_qs;
    // Without a selection the interface reports 0 and 0 for its ends, not the caret's position
    // twice.
    QTest::newRow("a click") << two << Steps{click(4)} << 4 << 0 << 0;
    QTest::newRow("shift+home: the caret at the line's start")
        << two << Steps{click(8), key(Qt::Key_Home, Qt::ShiftModifier)} << 0 << 0 << 8;
    QTest::newRow("shift+left twice: the caret at the left end")
        << two << Steps{click(5), key(Qt::Key_Left, Qt::ShiftModifier), key(Qt::Key_Left, Qt::ShiftModifier)} << 3
        << 3 << 5;
    // Position 9 is column 2 of the second line, as the first line and its LF take seven units.
    // One line up is position 2.
    QTest::newRow("shift+up: the caret on the line above")
        << u"abcdef\nabcdef"_qs << Steps{click(9), key(Qt::Key_Up, Qt::ShiftModifier)} << 2 << 2 << 9;
    QTest::newRow("shift+right: the caret at the right end")
        << two << Steps{click(2), key(Qt::Key_Right, Qt::ShiftModifier)} << 3 << 2 << 3;
    QTest::newRow("ctrl+shift+home: the caret at the start")
        << two << Steps{click(15), key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier)} << 0 << 0 << 15;
}

// The text area is named for screen readers, and tells them the caret where
// it is: at the moving end of a selection made backwards by keys, not at
// its anchor.
void tst_TextView::accessibleCaret()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    QFETCH(int, caret);
    QFETCH(int, start);
    QFETCH(int, end);

    TextViewAccessible::installFactory();
    TextView view;
    view.resize(400, 200);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const Step &step : std::as_const(steps)) {
        // The rows here use only clicks and keys. Any other kind of step would fall into the key
        // branch and press key 0.
        if (step.kind == Step::Click)
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, step.position));
        else
            QTest::keyClick(&view, Qt::Key(step.key), step.modifiers);
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), u"Document text"_qs);
    QAccessibleTextInterface *textInterface = iface->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->cursorPosition(), caret);
    // Equal ends in a row stand for no selection, and the count must then be 0.
    QCOMPARE(textInterface->selectionCount(), start == end ? 0 : 1);
    int from = -1;
    int to = -1;
    textInterface->selection(0, &from, &to);
    QCOMPARE(from, start);
    QCOMPARE(to, end);
}

void tst_TextView::findBarKeys_data()
{
    // A small script, one word per step: click:N, select:A-B, type:TEXT, or a key named in the
    // test's map. The words are split at spaces, so the typed text cannot contain one.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("selection"); // "start-end" after the steps
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("open");

    // alpha ERROR one / beta error two / gamma ERROR three: matches at 6, 21, 37.
    const auto steps = [](const char *script) { return QString::fromLatin1(script).split(u' '); };
    // No Enter is pressed: typing alone searches, and the first match after the caret becomes the
    // selection.
    QTest::newRow("ctrl+f and typing finds from the caret") << steps("click:0 ctrl+f type:error") << u"6-11"_qs
                                                            << u"match 1 of 3"_qs << true;
    QTest::newRow("enter and f3 find the next") << steps("ctrl+f type:error enter f3") << u"37-42"_qs
                                                << u"match 3 of 3"_qs << true;
    // Typing selects the first match, the two F3 the second and third, and Enter goes round to the
    // first again.
    QTest::newRow("next wraps at the end") << steps("ctrl+f type:error f3 f3 enter") << u"6-11"_qs
                                           << u"Wrapped \u00B7 match 1 of 3"_qs << true;
    QTest::newRow("shift+f3 wraps at the start") << steps("ctrl+f type:error shift+f3") << u"37-42"_qs
                                                 << u"Wrapped \u00B7 match 3 of 3"_qs << true;
    // From position 40, inside the last match, typing finds nothing further on and goes round to
    // the first match. The first Shift+Enter then wraps back to the third and the second reaches
    // 21.
    QTest::newRow("shift+enter finds the previous") << steps("click:40 ctrl+f type:error shift+enter shift+enter")
                                                    << u"21-26"_qs << u"match 2 of 3"_qs << true;
    QTest::newRow("alt+c matches case") << steps("ctrl+f alt+c type:error") << u"21-26"_qs << u"match 1 of 1"_qs
                                        << true;
    // The letters "on" occur only inside "one", so as a whole word there is nothing to find, and
    // no selection may be left from the letters typed on the way.
    QTest::newRow("alt+w whole words") << steps("ctrl+f alt+w type:on enter") << u"-"_qs << u"No matches"_qs << true;
    // The pattern never compiles, so the caret has to stay where the click put it.
    QTest::newRow("alt+r, an invalid expression") << steps("click:3 ctrl+f alt+r type:(E") << u"3-3"_qs
                                                  << u"missing closing parenthesis"_qs << true;
    // The field is filled with "ERROR" from the selection, and Enter goes to the next match. That
    // one is in lower case, so the search ignores case until Alt+C is pressed.
    QTest::newRow("one-line selection fills the field") << steps("select:6-11 ctrl+f enter") << u"21-26"_qs
                                                        << u"match 2 of 3"_qs << true;
    QTest::newRow("esc closes, f3 goes on") << steps("ctrl+f type:error esc f3") << u"21-26"_qs
                                            << u"match 2 of 3"_qs << false;
    QTest::newRow("ctrl+g and a number") << steps("ctrl+g type:3 enter") << u"31-31"_qs << QString() << false;
    QTest::newRow("ctrl+g out of range") << steps("click:2 ctrl+g type:9 enter") << u"2-2"_qs
                                         << u"There is no line 9: the lines are 1 to 3"_qs << true;
}

// The find bar's keys, pressed on whatever has the focus; a "-" selection
// means none, and the status is compared up to its length.
void tst_TextView::findBarKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, selection);
    QFETCH(QString, status);
    QFETCH(bool, open);

    TextView view;
    auto *actions = new TextViewActions(&view);
    view.resize(500, 300);
    view.setText(u"alpha ERROR one\nbeta error two\ngamma ERROR three"_qs);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    FindBar *bar = actions->findBar();
    const QMap<QString, QPair<int, Qt::KeyboardModifiers>> keys = {
        {u"ctrl+f"_qs, {Qt::Key_F, Qt::ControlModifier}},  {u"ctrl+g"_qs, {Qt::Key_G, Qt::ControlModifier}},
        {u"enter"_qs, {Qt::Key_Return, Qt::NoModifier}},   {u"shift+enter"_qs, {Qt::Key_Return, Qt::ShiftModifier}},
        {u"f3"_qs, {Qt::Key_F3, Qt::NoModifier}},          {u"shift+f3"_qs, {Qt::Key_F3, Qt::ShiftModifier}},
        {u"esc"_qs, {Qt::Key_Escape, Qt::NoModifier}},     {u"alt+c"_qs, {Qt::Key_C, Qt::AltModifier}},
        {u"alt+w"_qs, {Qt::Key_W, Qt::AltModifier}},       {u"alt+r"_qs, {Qt::Key_R, Qt::AltModifier}},
    };
    for (const QString &step : std::as_const(steps)) {
        // Looked up again for every step, because the steps move the focus: Ctrl+F takes it to the
        // field and Esc gives it back to the view.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (step.startsWith(u"type:"_qs)) {
            QTest::keyClicks(focus, step.mid(5));
        } else if (step.startsWith(u"click:"_qs)) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(view, step.mid(6).toInt()));
        } else if (step.startsWith(u"select:"_qs)) {
            const QStringList range = step.mid(7).split(u'-');
            view.setSelection(range[0].toInt(), range[1].toInt());
        } else {
            // A misspelt word fails here and names itself; looking it up regardless would press
            // key 0 and the row would fail further on for no visible reason.
            QVERIFY2(keys.contains(step), qPrintable(step));
            QTest::keyClick(focus, Qt::Key(keys[step].first), keys[step].second);
        }
    }
    QTRY_VERIFY(!bar->isSearching()); // found off the window's thread
    QTRY_COMPARE(bar->statusText().left(status.size()), status);
    if (selection == u"-"_qs)
        QVERIFY(!view.hasSelection());
    else
        QCOMPARE(u"%1-%2"_qs.arg(view.selectionStart()).arg(view.selectionEnd()), selection);
    QCOMPARE(bar->isVisible(), open);
    // The focus is in the view exactly when the bar is closed, so a bar that closes has to return
    // it.
    QCOMPARE(view.hasFocus(), !open);

    // Ctrl+C copies the current match, from the field as from the view.
    if (view.hasSelection()) {
        // Cleared first, so that the text compared can only come from this key press and not from
        // an earlier row.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), view.selectedText());
    }
}

// The current match is the selection; the other visible one is marked in a
// lighter colour; with the bar closed the caret shows as a thin bar.
void tst_TextView::matchesAndCaretDrawn()
{
    TextView view;
    new TextViewActions(&view);
    view.resize(400, 200);
    view.setText(u"xx ab xx ab"_qs);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"ab"_qs);
    QTRY_COMPARE(view.selectionStart(), 3); // found, and counted, off the window's thread
    const QRgb base = view.palette().color(QPalette::Base).rgb();
    const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();
    // One pixel in from the cell's corner, where the test counts on seeing the background and not
    // part of the glyph. The same offset is used for the other cells.
    const QPoint current = view.cursorRect(3).topLeft() + QPoint(1, 1);
    const QPoint other = view.cursorRect(9).topLeft() + QPoint(1, 1);
    // The second match gets its mark only when the counter has delivered it, which can be after
    // the selection has moved.
    QTRY_VERIFY(view.viewport()->grab().toImage().pixel(other) != base);
    QImage image = view.viewport()->grab().toImage();
    QCOMPARE(image.pixel(current), highlight);
    QVERIFY(image.pixel(other) != base && image.pixel(other) != highlight);
    // Position 7 is inside the second "xx", which does not match, so the marking must not spill
    // over to it.
    QVERIFY(image.pixel(view.cursorRect(7).topLeft() + QPoint(1, 1)) == base);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(view.hasFocus());
    QTest::keyClick(&view, Qt::Key_Left); // the caret to the match's end, less one
    image = view.viewport()->grab().toImage();
    const QRect caret = view.cursorRect(4);
    QCOMPARE(image.pixel(caret.x(), caret.center().y()), view.palette().color(QPalette::Text).rgb());
    // Position 6 is outside the match and without a caret. The same height in the cell must be
    // plain background there, which shows that the bar at 4 is the caret and not something drawn
    // at every position.
    QCOMPARE(image.pixel(view.cursorRect(6).x(), caret.center().y()), base);
}

// Matches a counter counted and did not keep are marked as the kept ones are.
void tst_TextView::matchesPastTheKeptOnesDrawn()
{
    TextView view;
    view.resize(400, 200);
    view.setText(u"xx ab xx ab\nab ab\nxx\nab"_qs);
    Finder finder;
    finder.setPattern(u"ab"_qs, Finder::MatchCase);
    const auto text = std::make_shared<DocumentText>(view.document());
    MatchCounter every;
    every.start(finder, text);
    every.finish();
    MatchCounter first;
    // This counter keeps one match out of five, so the view has to find the other four by itself
    // when it paints.
    first.setStoreLimit(1);
    first.start(finder, text);
    first.finish();
    QCOMPARE(first.count(), every.count());
    // Taken without any highlight. The check against it further down rules out two equal pictures
    // that are equal because neither shows a mark.
    const QImage plain = view.viewport()->grab().toImage();
    view.setMatchHighlight(&every);
    const QImage marked = view.viewport()->grab().toImage();
    view.setMatchHighlight(&first);
    QCOMPARE(view.viewport()->grab().toImage(), marked);
    QVERIFY(marked != plain);
    // The counters are declared after the view and so are destroyed before it. The view must not
    // be left with a pointer to one of them.
    view.setMatchHighlight(nullptr);
}

// Ctrl+plus, Ctrl+minus and Ctrl+wheel change the size and keep the top
// line; Ctrl+0 goes back to the font the view had.
void tst_TextView::zoom()
{
    TextView view;
    QFont font;
    QVERIFY(showZoomable(view, font));
    const int height = view.lineHeight();

    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    // Ctrl+= works like Ctrl+plus, since on many keyboards the plus sign is Shift and that key.
    // Two steps from 10 points have to pass 11.5, while one step stays below it.
    QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(view.font().pointSizeF() > 11.5);
    QVERIFY(view.lineHeight() > height);
    QCOMPARE(view.firstVisibleLine(), 100);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(view.font().pointSizeF() > 10 && view.font().pointSizeF() < 11.5);
    const QPoint at(10, 10);
    // One notch up with Ctrl held is one zoom step, which leads back above 11.5 from the single
    // step that was left.
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QVERIFY(view.font().pointSizeF() > 11.5);
    QCOMPARE(view.firstVisibleLine(), 100);
    // More steps than the range has: the size stops at 6 points and does not go on towards zero.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view.font().pointSizeF(), 6);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    // Compares the whole font and not only its size, after a detour to the smallest one. A reset
    // that worked back step by step could miss the original by a rounding error.
    QCOMPARE(view.font(), font);
    QCOMPARE(view.lineHeight(), height);
    QCOMPARE(view.firstVisibleLine(), 100);
}

void tst_TextView::zoomKeepsCaretRow_data()
{
    QTest::addColumn<QList<int>>("keys"); // pressed with Ctrl
    QTest::addColumn<int>("row");         // the caret's screen row; -1: the last one

    QTest::newRow("zoom in, caret on row 5") << QList<int>{Qt::Key_Plus, Qt::Key_Plus} << 5;
    QTest::newRow("zoom out, caret on row 5") << QList<int>{Qt::Key_Minus, Qt::Key_Minus} << 5;
    QTest::newRow("zoom in and reset, caret on row 7") << QList<int>{Qt::Key_Plus, Qt::Key_0} << 7;
    QTest::newRow("zoom in far, caret on the last row: on the new last row")
        << QList<int>(12, Qt::Key_Plus) << -1;
}

// Zoom keeps the caret's line on the screen row it was on, or on the last
// row when the larger font shows fewer.
void tst_TextView::zoomKeepsCaretRow()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, row);

    TextView view;
    QFont font;
    QVERIFY(showZoomable(view, font));
    // The last row can be worked out only now that the view has its size and font.
    if (row < 0)
        row = view.visibleLines() - 1;
    view.setSelection(view.lineStart(100 + row) + 2, view.lineStart(100 + row) + 2);
    const qsizetype caretLine = 100 + row;

    for (int key : std::as_const(keys))
        QTest::keyClick(&view, Qt::Key(key), Qt::ControlModifier);
    // Makes sure that the keys had an effect, as a view that ignored them would keep the caret's
    // row too. The row ending in Ctrl+0 is exempt, because it returns to the first font.
    QVERIFY(view.font() != font || keys.constLast() == Qt::Key_0);
    QCOMPARE(view.lineAt(view.caretPosition()), caretLine);
    // With the caret on row 5 and 14 rows visible afterwards, it stays on row 5. From row 17 with
    // only 8 rows left, it moves to row 7.
    QCOMPARE(caretLine - view.firstVisibleLine(), qMin<qsizetype>(row, view.visibleLines() - 1));
    QVERIFY(view.viewport()->rect().contains(view.cursorRect(view.caretPosition())));
}

void tst_TextView::targetPlacement_data()
{
    QTest::addColumn<QString>("opener"); // ctrl+g: typed and Enter; ctrl+f: typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("top");        // the view's first line before
    QTest::addColumn<int>("line");       // where the target is
    QTest::addColumn<bool>("centred");   // or else the view stays where it was

    QTest::newRow("go to a line below the screen: centred") << u"ctrl+g"_qs << u"300"_qs << 0 << 299 << true;
    QTest::newRow("go to a line above the screen: centred") << u"ctrl+g"_qs << u"100"_qs << 400 << 99 << true;
    QTest::newRow("go to a line on the screen: the view stays") << u"ctrl+g"_qs << u"6"_qs << 0 << 5 << false;
    QTest::newRow("go to a line on a scrolled screen: the view stays")
        << u"ctrl+g"_qs << u"203"_qs << 200 << 202 << false;
    QTest::newRow("go to the last line: as near the middle as the end allows")
        << u"ctrl+g"_qs << u"500"_qs << 0 << 499 << true;
    QTest::newRow("go to the first line: as near the middle as the start allows")
        << u"ctrl+g"_qs << u"1"_qs << 300 << 0 << true;
    QTest::newRow("find below the screen: centred") << u"ctrl+f"_qs << u"line 300 "_qs << 0 << 300 << true;
    QTest::newRow("find above the screen: centred") << u"ctrl+f"_qs << u"line 100 "_qs << 400 << 100 << true;
    QTest::newRow("find on the screen: the view stays") << u"ctrl+f"_qs << u"line 7 "_qs << 0 << 7 << false;
}

// Go to Line and Find bring a target from off the screen to its middle row,
// and leave the view alone when the target is on the screen already.
void tst_TextView::targetPlacement()
{
    QFETCH(QString, opener);
    QFETCH(QString, typed);
    QFETCH(int, top);
    QFETCH(int, line);
    QFETCH(bool, centred);

    TextView view;
    auto *actions = new TextViewActions(&view);
    view.resize(500, 300);
    view.setText(manyLines(500));
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    view.scrollToLine(top);
    QCOMPARE(view.firstVisibleLine(), top);

    const bool goTo = opener == u"ctrl+g"_qs;
    QTest::keyClick(&view, goTo ? Qt::Key_G : Qt::Key_F, Qt::ControlModifier);
    // The field is reached through the focus, so the cast also checks that the key opened the bar
    // and put the cursor in it.
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QTest::keyClicks(field, typed);
    if (goTo)
        QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!actions->findBar()->isSearching()); // found off the window's thread
    QCOMPARE(view.lineAt(view.selectionStart()), line);
    const qsizetype middle = line - view.visibleLines() / 2;
    const qsizetype last = view.lineCount() - view.visibleLines();
    QCOMPARE(view.firstVisibleLine(), centred ? qBound<qsizetype>(0, middle, last) : top);
    QVERIFY(view.viewport()->rect().contains(view.cursorRect(view.selectionStart())));
}

void tst_TextView::goToLineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("one line without a line end") << u"a"_qs << 1;
    // The view's lineCount() is 2 here. Go to Line leaves out the empty line after the final line
    // end, so the number is one less than the view's whenever the text ends with one.
    QTest::newRow("only a line end") << u"\n"_qs << 1;
    QTest::newRow("LF at the end") << u"a\nb\n"_qs << 2;
    QTest::newRow("CR LF at the end") << u"a\r\nb\r\n"_qs << 2;
    QTest::newRow("a lone CR at the end") << u"a\rb\r"_qs << 2;
    QTest::newRow("no line end at the end") << u"a\nb"_qs << 2;
    QTest::newRow("an empty line before the end") << u"a\n\n"_qs << 2;
    QTest::newRow("20,000 lines") << manyLines(20000) << 20000;
}

// Go to Line counts the lines as wc -l does for a text that ends with a line
// end, in its "of" label and in the range it takes, also with the caret after
// the last line end.
void tst_TextView::goToLineCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);

    TextView view;
    new TextViewActions(&view);
    view.resize(500, 300);
    view.setText(text);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    // Puts the caret after the last line end, on the line that is not counted. The field must then
    // offer the last counted line and not the one after it.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_G, Qt::ControlModifier);
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QCOMPARE(field->text(), QString::number(count));
    // The label is written with thousands separators, "20,000", while the number in the field and
    // the rejected number in the message have none.
    const QString label = QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
    const auto labels = field->parentWidget()->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [&](const QLabel *shown) { return shown->isVisible() && shown->text() == u"of "_qs + label; }));

    // Typed without clearing the field first, so the number offered there must be selected when
    // the bar opens. If it were not, the digits would be added to it and the message would name
    // another line.
    QTest::keyClicks(field, QString::number(count + 1));
    QTest::keyClick(field, Qt::Key_Return);
    auto *bar = qobject_cast<FindBar *>(field->parentWidget());
    QVERIFY(bar);
    QCOMPARE(bar->statusText(), u"There is no line %1: the lines are 1 to %2"_qs.arg(count + 1).arg(label));
    field->selectAll();
    QTest::keyClicks(field, QString::number(count));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!bar->isVisible());
    // Taking the number closes the bar and puts the caret on the line with that number less one as
    // its index.
    QCOMPARE(view.lineAt(view.caretPosition()), count - 1);
}

void tst_TextView::contextMenu()
{
    TextView view;
    auto *actions = new TextViewActions(&view);
    view.setText(u"some text"_qs);
    view.setSelection(0, 4);
    // The caller owns the menu. If it were not deleted here, cleanup() would find it among the
    // top-level widgets.
    std::unique_ptr<QMenu> menu(actions->createMenu());
    QStringList items;
    // Each entry becomes "text|shortcut" without the mnemonic's ampersand, so a single comparison
    // covers order, wording and keys. An entry without a shortcut ends in the bar, as "Select
    // All|" does.
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            items.append(action->text().remove(u'&') + u'|' + action->shortcut().toString());
    }
    QCOMPARE(items, QStringList({u"Copy|Ctrl+C"_qs, u"Select All|"_qs, u"Find\u2026|Ctrl+F"_qs, u"Find Next|F3"_qs,
                                 u"Find Previous|Shift+F3"_qs, u"Go to Line\u2026|Ctrl+G"_qs,
                                 u"Show matching lines|Ctrl+Shift+F"_qs, u"Zoom In|Ctrl++"_qs,
                                 u"Zoom Out|Ctrl+-"_qs, u"Reset Zoom|Ctrl+0"_qs, u"Show Line Numbers|"_qs,
                                 u"Highlight 'some'|Ctrl+H"_qs, u"Clear Highlights|Ctrl+Shift+H"_qs,
                                 u"Toggle Mark|Ctrl+M"_qs, u"Next Mark|F2"_qs, u"Previous Mark|Shift+F2"_qs,
                                 u"Reload|F5"_qs, u"Follow the end|"_qs}));
    // Copy comes first and is enabled because there is a selection, the same one that is quoted in
    // the Highlight entry.
    QVERIFY(menu->actions().constFirst()->isEnabled());
}

// Off at first; on, a gutter as wide as the largest number pushes the text
// right, and its numbers follow the scrolling.
void tst_TextView::lineNumbers()
{
    TextView view;
    auto *actions = new TextViewActions(&view);
    view.resize(400, 300);
    view.setText(manyLines(12'345));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    LineNumberGutter *gutter = actions->gutter();
    QVERIFY(!gutter->isVisible());
    // Measured before the gutter appears, so a frame to the left of the viewport does not enter
    // into the comparison.
    const int left = view.viewport()->x();
    actions->setLineNumbersShown(true);
    QVERIFY(gutter->isVisible());
    QVERIFY(gutter->width() >= view.fontMetrics().horizontalAdvance(u"12345"_qs));
    QCOMPARE(view.viewport()->x(), left + gutter->width());
    // QRect::right() is the last column inside the rectangle, so one more is the first column of
    // the text area: the two touch without gap or overlap.
    QCOMPARE(gutter->geometry().right() + 1, view.viewport()->x());
    actions->setLineNumbersShown(false);
    QCOMPARE(view.viewport()->x(), left);
}

// A highlight rule found too costly while painting is named on the info bar
// (its pattern in the tool tip) and its note goes with the rules.
void tst_TextView::costlyRuleNoted()
{
    HighlightRules rules;
    // The nested repetition makes a backtracking matcher try every way of dividing a run of a's
    // before it gives up. The 24 a's followed by b below can be divided in 2^23, over eight
    // million, ways.
    QVERIFY(rules.add({QStringLiteral("(a+)+$"), Finder::RegularExpression, HighlightRule::Kind::Background,
                       HighlightRule::Tint::Own, Qt::cyan, 7}));
    TextView view;
    view.resize(400, 200);
    view.setText(QStringLiteral("ERROR first\n") + QString(24, u'a') + QStringLiteral("b\nlast"));
    view.setHighlightRules(rules);
    view.show();
    // Joins text and tool tip for each topic, so that one comparison also shows that no other note
    // is on the bar.
    const auto notes = [&view] {
        QStringList texts;
        for (const QString &topic : view.infoBar()->topics())
            texts << view.infoBar()->text(topic) + u'|' + view.infoBar()->toolTip(topic);
        return texts;
    };
    QTRY_COMPARE(notes(), QStringList{QStringLiteral("Highlight rule 7 is too costly and was switched off|(a+)+$")});
    // The argument is the rule's place in the list. The 7 in the message is the number the rule
    // was given when it was added.
    QVERIFY(view.highlightRules().isSwitchedOff(0));
    view.setHighlightRules(HighlightRules::defaults());
    // Compared without retrying: the note has to be gone as soon as the new rules are set, not at
    // the next painting.
    QCOMPARE(notes(), QStringList());
}

// Supplies main() with a QApplication and runs the slots. The class is declared in a .cpp file, so
// the moc output is included after it; without that include its meta-object would be missing when
// linking.
QTEST_MAIN(tst_TextView)
#include "tst_textview.moc"
