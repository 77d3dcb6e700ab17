// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configuration.h"
#include "filterlist.h"
#include "filterpane.h"
#include "filterrows.h"
#include "filtertab.h"
#include "frmreader.h"
#include "highlightcolours.h"
#include "panehandle.h"
#include "printerobject.h"
#include "scripteddialogservice.h"
#include "testhelpers.h"
#include "textview.h"
#include "textviewactions.h"
#include "unicodedocument.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Lines = QList<qsizetype>;

const QString Log = u"start\nERROR one\ninfo two\nerror three\nWARN four\nERROR five\nend"_s;

// A shown view with its actions (and so its filter pane), the keyboard on it.
struct Window {
    // The actions are made before the text is set, so the pane exists while the view is still
    // empty and takes the text as a document change.
    explicit Window(const QString &text)
    {
        view.resize(640, 480);
        actions = new TextViewActions(&view);
        view.setText(text);
    }
    // Returns false if the window does not become active or the view does not get the keyboard in
    // time. The tests send keys to the application's focus widget, which is null while no window
    // is active, so they check this result first.
    bool show()
    {
        view.show();
        if (!QTest::qWaitForWindowActive(&view))
            return false;
        view.setFocus();
        return QTest::qWaitFor([this] { return view.hasFocus(); });
    }
    // These look the widget up anew on each call. After a tab change, tab() and list() give the
    // new tab's widgets, and focus() follows the keyboard from the view to the field to the list.
    FilterPane *pane() const { return actions->filterPane(); }
    FilterTab *tab() const { return pane()->currentTab(); }
    FilterList *list() const { return tab()->list(); }
    QWidget *focus() const { return QApplication::focusWidget(); }
    // Ctrl+Shift+F, the pattern typed over the field's, Enter; true once the filter is done.
    bool apply(const QString &pattern)
    {
        // From the pane it hides the pane first, then shows it.
        for (int presses = 0; presses < 2 && focus() != tab()->field(); ++presses)
            QTest::keyClick(focus(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // From the view one press opens the pane and reaches the field; from the list the first
        // press hides the pane and the second brings it back. If neither got there, stop before
        // the pattern is typed into some other widget.
        if (focus() != tab()->field())
            return false;
        // The field keeps its text while the pane is hidden, so an old pattern has to be selected
        // for the typing to replace it.
        tab()->field()->selectAll();
        QTest::keyClicks(focus(), pattern);
        QTest::keyClick(focus(), Qt::Key_Return);
        // True means that the filter is no longer running, not that it found something: a refused
        // pattern and one without matches also end here.
        return QTest::qWaitFor([this] { return !tab()->filter().isRunning(); });
    }
    qsizetype caretLine() const { return view.lineAt(view.caretPosition()); }

    // Held by value, so the view goes when the test's Window goes out of scope, which cleanup()
    // relies on.
    TextView view;
    TextViewActions *actions = nullptr;
};

// The document lines a tab's list shows, in order.
Lines rowLines(const FilterTab *tab)
{
    // This is a snapshot. A filter still at work may have just some of its rows, so tests that
    // don't wait for it to finish compare through QTRY_COMPARE.
    Lines lines;
    for (qsizetype row = 0; row < tab->rows().count(); ++row)
        lines.append(tab->rows().lineAt(row));
    return lines;
}

// Finds a button anywhere below the tab by its accessible name or its text, and returns null if no
// button of that type has the name. A caller can thus try one button type and then another.
template<typename Button>
Button *control(const FilterTab *tab, const QString &name)
{
    for (Button *button : tab->findChildren<Button *>()) {
        if (button->accessibleName() == name || button->text() == name)
            return button;
    }
    return nullptr;
}

} // namespace

// The filter pane driven by keys as a reader drives it: Ctrl+Shift+F, a
// pattern and Enter, moves between its lines and the view.
class tst_FilterPane : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests in the order declared here. A slot ending in _data
    // fills the table for the test of the same name, and cleanup() runs after each test and after
    // each row of a table.
    void cleanup();
    void openPutsFocusInField();
    void filterLines_data();
    void filterLines();
    void listKeys_data();
    void listKeys();
    void pageKeys();
    void enterOnRowMovesCaret();
    void caretSelectsNearestRow_data();
    void caretSelectsNearestRow();
    void marksTabListsMarks();
    void atMostFourFilters();
    void hideAndShowKeepFilters();
    void copySelectedRows();
    void editingKeysEditField_data();
    void editingKeysEditField();
    void newDocumentRestarts();
    void countShowsLines_data();
    void countShowsLines();
    void rowsShowHighlights();
    void handleDragsSplit();
    void fileStillIndexed();
    void followsGrowth();
    void insideReaderWindow();
    void contextMenuCopiesRows();
};

// Hidden windows count as well, so a view, menu or dialog left behind by a test fails that test
// instead of taking the keyboard from the next one.
void tst_FilterPane::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_FilterPane::openPutsFocusInField()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(!window.pane()->isVisible());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window.pane()->isVisible());
    // The shortcut both shows the pane and moves the keyboard, so a pattern can be typed at once.
    QCOMPARE(window.focus(), window.tab()->field());
    // The pane lies under the text, within the view.
    QVERIFY(window.pane()->geometry().top() > window.view.viewport()->geometry().bottom());
    QVERIFY(window.view.rect().contains(window.pane()->geometry()));
    QVERIFY(window.pane()->height() > 0);
    // Escape gives the keyboard back to the text but leaves the pane open, unlike a second
    // Ctrl+Shift+F.
    QTest::keyClick(window.focus(), Qt::Key_Escape);
    QCOMPARE(window.focus(), &window.view);
    QVERIFY(window.pane()->isVisible());
}

void tst_FilterPane::filterLines_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("options"); // the option buttons clicked first
    // Marks are set before the filter is opened. The lines column is the expected result, in
    // document order.
    QTest::addColumn<Lines>("marks");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("plain, any case") << u"error"_s << QStringList() << Lines() << Lines{1, 3, 5};
    QTest::newRow("match case") << u"error"_s << QStringList{u"Match case"_s} << Lines() << Lines{3};
    QTest::newRow("regular expression") << u"^(WARN|info)"_s << QStringList{u"Regular expression"_s} << Lines()
                                        << Lines{2, 4};
    QTest::newRow("not") << u"error"_s << QStringList{u"Lines that do not match"_s} << Lines() << Lines{0, 2, 4, 6};
    QTest::newRow("and marks") << u"ERROR"_s << QStringList{u"Match case"_s, u"and marks"_s} << Lines{0, 5, 6}
                               << Lines{0, 1, 5, 6};
    QTest::newRow("not and marks") << u"e"_s << QStringList{u"Lines that do not match"_s, u"and marks"_s} << Lines{5}
                                   << Lines{0, 2, 4, 5};
    // Marked in the order 3, 1 but listed as 1, 3, and listed even though the pattern itself finds
    // nothing.
    QTest::newRow("marks only, no match") << u"zzz"_s << QStringList{u"and marks"_s} << Lines{3, 1} << Lines{1, 3};
}

// Enter applies the pattern and puts the keyboard on the first line found.
void tst_FilterPane::filterLines()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, options);
    QFETCH(Lines, marks);
    QFETCH(Lines, lines);

    Window window(Log);
    QVERIFY(window.show());
    for (const qsizetype line : marks)
        window.view.toggleMark(line);
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // An option is either a check box or a tool button, so the name is looked up as the first and
    // then as the second. Names in the table must match a button's accessible name or text.
    for (const QString &option : options) {
        if (auto *box = control<QCheckBox>(window.tab(), option))
            box->click();
        else
            control<QToolButton>(window.tab(), option)->click();
    }
    QVERIFY(window.apply(pattern));
    QCOMPARE(rowLines(window.tab()), lines);
    // The tab's title is the pattern, with "not " before it when the match is turned round. The
    // other options leave the title alone.
    const QString title = window.pane()->tabs()->tabText(window.pane()->tabs()->currentIndex());
    QCOMPARE(title, options.contains(u"Lines that do not match"_s) ? u"not "_s + pattern : pattern);
    QCOMPARE(window.focus(), window.list());
    QCOMPARE(window.list()->currentRow(), 0);
}

void tst_FilterPane::listKeys_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<qsizetype>("current");
    QTest::addColumn<qsizetype>("anchor"); // the selection's other end

    // The keys start from row 0, where applying the filter leaves the list. A plain move takes the
    // anchor along, so current and anchor are then equal; a move with Shift leaves the anchor
    // behind.
    const auto key = [](Qt::Key k) { return QKeyCombination(k); };
    const auto shift = [](Qt::Key k) { return QKeyCombination(Qt::ShiftModifier, k); };
    QTest::newRow("Down, Down, Up") << QList{key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Up)} << qsizetype(1)
                                    << qsizetype(1);
    QTest::newRow("Up at the first row") << QList{key(Qt::Key_Up)} << qsizetype(0) << qsizetype(0);
    QTest::newRow("End") << QList{key(Qt::Key_End)} << qsizetype(99) << qsizetype(99);
    QTest::newRow("End, Home") << QList{key(Qt::Key_End), key(Qt::Key_Home)} << qsizetype(0) << qsizetype(0);
    QTest::newRow("Down past the last row")
        << QList{key(Qt::Key_End), key(Qt::Key_Down)} << qsizetype(99) << qsizetype(99);
    // The current row goes 0, 1, 2 while the anchor stays at 0, so rows 0 to 2 are selected.
    QTest::newRow("Shift+Down twice") << QList{shift(Qt::Key_Down), shift(Qt::Key_Down)} << qsizetype(2)
                                      << qsizetype(0);
    // Shift+End selects rows 0 to 99. Up without Shift then moves from the current end, 99, to 98
    // and drops the selection to that one row.
    QTest::newRow("Shift+End, then Up") << QList{shift(Qt::Key_End), key(Qt::Key_Up)} << qsizetype(98) << qsizetype(98);
    QTest::newRow("Ctrl+Down is no move")
        << QList{QKeyCombination(Qt::ControlModifier, Qt::Key_Down)} << qsizetype(0) << qsizetype(0);
}

// The list's movement keys, with Shift extending the selection from its anchor.
void tst_FilterPane::listKeys()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(qsizetype, current);
    QFETCH(qsizetype, anchor);

    QString text;
    for (int i = 0; i < 100; ++i)
        text += u"match %1\nother\n"_s.arg(i);
    Window window(text);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"match"_s));
    for (const QKeyCombination key : keys)
        QTest::keyClick(window.focus(), key.key(), key.keyboardModifiers());
    QCOMPARE(window.list()->currentRow(), current);
    // The anchor may lie on either side of the current row, while the list reports its selection
    // from low to high.
    QCOMPARE(window.list()->selectionFirst(), qMin(current, anchor));
    QCOMPARE(window.list()->selectionLast(), qMax(current, anchor));
    // The current row is on the screen.
    QVERIFY(current >= window.list()->firstVisibleRow());
    // The row after the last visible one is already off the screen, hence less than and not less
    // or equal.
    QVERIFY(current < window.list()->firstVisibleRow() + window.list()->visibleRows());
    QCOMPARE(window.caretLine(), 0); // moves in the list leave the view's caret
}

void tst_FilterPane::pageKeys()
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += u"match %1\n"_s.arg(i);
    Window window(text);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"match"_s));
    // The page size is asked of the list, as it depends on the font and the pane's height.
    const qsizetype page = window.list()->visibleRows();
    // Two pages down must stay within the 100 rows or the second would be cut short and Page Up
    // would not come back to the same row: at most 2 * 49 = 98. A page above 1 tells Page Down
    // from Down.
    QVERIFY(page > 1 && page < 50);
    QTest::keyClick(window.focus(), Qt::Key_PageDown);
    QCOMPARE(window.list()->currentRow(), page);
    QTest::keyClick(window.focus(), Qt::Key_PageDown);
    QTest::keyClick(window.focus(), Qt::Key_PageUp);
    QCOMPARE(window.list()->currentRow(), page);
    // The first press goes from row page to row 0; the second has nowhere to go and must stay
    // there.
    QTest::keyClick(window.focus(), Qt::Key_PageUp);
    QTest::keyClick(window.focus(), Qt::Key_PageUp);
    QCOMPARE(window.list()->currentRow(), 0);
}

// Enter on a row: the view's caret at the start of its line, the keyboard
// in the view, so Shift+End and Ctrl+C copy that line.
void tst_FilterPane::enterOnRowMovesCaret()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s));
    QTest::keyClick(window.focus(), Qt::Key_Down);
    QCOMPARE(window.list()->currentRow(), 1);
    QTest::keyClick(window.focus(), Qt::Key_Return);
    QCOMPARE(window.focus(), &window.view);
    QCOMPARE(window.view.caretPosition(), window.view.lineStart(3));
    // From the start of the line, Shift+End selects its text without the line end. The copy
    // therefore has no newline, while a copy made in the list ends each line with one.
    QTest::keyClick(window.focus(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(window.focus(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"error three"_s);

    // A double-click goes as well.
    window.list()->setFocus();
    // Half a line height down is the middle of row 0, since the list's rows are as high as the
    // view's lines.
    const QPoint firstRow(40, window.view.lineHeight() / 2);
    QTest::mouseDClick(window.list()->viewport(), Qt::LeftButton, {}, firstRow);
    QCOMPARE(window.caretLine(), 1);
    QCOMPARE(window.focus(), &window.view);
}

void tst_FilterPane::caretSelectsNearestRow_data()
{
    QTest::addColumn<qsizetype>("caretLine");
    QTest::addColumn<qsizetype>("row"); // of lines 1, 3, 5

    QTest::newRow("before the first") << qsizetype(0) << qsizetype(0);
    QTest::newRow("on a matching line") << qsizetype(3) << qsizetype(1);
    QTest::newRow("between, as near: the earlier") << qsizetype(4) << qsizetype(1);
    QTest::newRow("past the last") << qsizetype(6) << qsizetype(2);
}

void tst_FilterPane::caretSelectsNearestRow()
{
    QFETCH(qsizetype, caretLine);
    QFETCH(qsizetype, row);

    Window window(u"a\nERROR\nb\nERROR\nc\nERROR\nd"_s);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s));
    // The keyboard must be back in the view, or the arrow keys below would move the list's current
    // row themselves and the test would prove nothing.
    QTest::keyClick(window.focus(), Qt::Key_Escape);
    QCOMPARE(window.focus(), &window.view);
    QTest::keyClick(&window.view, Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype line = 0; line < caretLine; ++line)
        QTest::keyClick(&window.view, Qt::Key_Down);
    QCOMPARE(window.caretLine(), caretLine);
    QCOMPARE(window.list()->currentRow(), row);
    // Following the caret selects the row as well as making it current.
    QCOMPARE(window.list()->selectionFirst(), row);
}

// Ctrl+M marks lines; the marks tab lists them in order.
void tst_FilterPane::marksTabListsMarks()
{
    Window window(Log);
    QVERIFY(window.show());
    // Marked out of order on purpose: the expected list is sorted by line, not by when a mark was
    // set.
    for (const int line : {4, 1, 5}) {
        // A selection with both ends at one place just moves the caret, and Ctrl+M acts on the
        // caret's line.
        window.view.setSelection(window.view.lineStart(line), window.view.lineStart(line));
        QTest::keyClick(&window.view, Qt::Key_M, Qt::ControlModifier);
    }
    FilterTab *marks = window.pane()->marksTab();
    QCOMPARE(rowLines(marks), (Lines{1, 4, 5}));
    QCOMPARE(marks->countText(), u"3 marked lines"_s);
    // The caret is still on the last line marked, so the same key takes that mark off again and
    // the list drops the row at once.
    QTest::keyClick(&window.view, Qt::Key_M, Qt::ControlModifier); // line 5 again
    QCOMPARE(rowLines(marks), (Lines{1, 4}));
    QCOMPARE(window.pane()->tabs()->tabText(window.pane()->tabs()->indexOf(marks)), u"Marks"_s);
}

void tst_FilterPane::atMostFourFilters()
{
    Window window(Log);
    QVERIFY(window.show());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto *add = window.pane()->findChild<QToolButton *>();
    QVERIFY(add);
    // The pane holds several tool buttons, so the one that adds filters is picked by its
    // accessible name.
    for (QToolButton *button : window.pane()->findChildren<QToolButton *>()) {
        if (button->accessibleName() == u"Add a filter"_s)
            add = button;
    }
    // One filter is open already, so three clicks reach the limit. The button is then disabled,
    // and click() on a disabled button does nothing.
    for (int i = 0; i < 5; ++i)
        add->click();
    QCOMPARE(window.pane()->filterCount(), FilterPane::MaxFilters);
    QVERIFY(!add->isEnabled());
    QCOMPARE(window.pane()->tabs()->count(), FilterPane::MaxFilters + 1); // and the marks tab
    // Each has a pattern of its own.
    QVERIFY(window.apply(u"WARN"_s));
    // Adding a filter makes its tab current, so the pattern went to the last filter, which stands
    // just before the marks tab.
    QCOMPARE(window.pane()->tabs()->currentIndex(), FilterPane::MaxFilters - 1);
    QCOMPARE(rowLines(window.pane()->filterTab(0)), Lines());
    QCOMPARE(rowLines(window.pane()->filterTab(3)), Lines{4});
    QTest::keyClick(window.focus(), Qt::Key_Tab, Qt::ControlModifier); // from the list to the marks tab
    QCOMPARE(window.tab(), window.pane()->marksTab());
    // Emits the signal the tab widget sends for a click on a tab's close button, so the test need
    // not find that button. Closing the first filter brings the count below the limit and enables
    // adding again.
    Q_EMIT window.pane()->tabs()->tabCloseRequested(0);
    QCOMPARE(window.pane()->filterCount(), FilterPane::MaxFilters - 1);
    QVERIFY(add->isEnabled());
}

// Ctrl+Shift+F from the pane hides it; again, it comes back as it was.
void tst_FilterPane::hideAndShowKeepFilters()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s));
    // Taken with the pane open, to compare once it is hidden and shown again: equal geometry at
    // the end means the pane came back at its old height.
    const QRect textShown = window.view.viewport()->geometry();
    QTest::keyClick(window.focus(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!window.pane()->isVisible());
    // The next key goes to the focus widget, so hiding the pane has to hand the keyboard to the
    // view for the same shortcut to bring it back.
    QCOMPARE(window.focus(), &window.view);
    QVERIFY(window.view.viewport()->height() > textShown.height()); // the text takes the room back
    QTest::keyClick(window.focus(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window.pane()->isVisible());
    QCOMPARE(window.tab()->field()->text(), u"ERROR"_s);
    QCOMPARE(rowLines(window.tab()), (Lines{1, 3, 5}));
    QCOMPARE(window.view.viewport()->geometry(), textShown);
}

// Rows selected with Shift+Down (or Shift+click) copy as their lines, each
// with a line end.
void tst_FilterPane::copySelectedRows()
{
    // Three kinds of line end in one text: LF, CR LF and a lone CR. The copies below have a plain
    // newline for each of them.
    Window window(u"x1\nkeep a\nx2\nkeep b\r\nkeep c\rx3"_s);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"keep"_s));
    QTest::keyClick(window.focus(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(window.focus(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"keep a\nkeep b\n"_s);
    // Two and a half line heights down is the middle of row 2.
    const QPoint thirdRow(40, window.view.lineHeight() * 5 / 2);
    // The anchor is still row 0 from before Shift+Down, so the click stretches the selection from
    // rows 0 to 1 to rows 0 to 2.
    QTest::mouseClick(window.list()->viewport(), Qt::LeftButton, Qt::ShiftModifier, thirdRow);
    QCOMPARE(window.list()->selectionLast(), 2);
    QTest::keyClick(window.focus(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"keep a\nkeep b\nkeep c\n"_s);
    QCOMPARE(window.caretLine(), 0); // a click selects, it does not go
}

void tst_FilterPane::editingKeysEditField_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("field");

    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    // The field holds "abc" before each row's keys, so "z" alone shows that Ctrl+A had selected it
    // all; otherwise the result would be "abcz".
    QTest::newRow("Ctrl+A then typing") << QList{ctrl(Qt::Key_A), QKeyCombination(Qt::Key_Z)} << u"z"_s;
    QTest::newRow("Ctrl+A, Ctrl+X") << QList{ctrl(Qt::Key_A), ctrl(Qt::Key_X)} << QString();
    // End drops the selection, so the paste is added after the text instead of replacing it.
    QTest::newRow("Ctrl+A, Ctrl+C, End, Ctrl+V")
        << QList{ctrl(Qt::Key_A), ctrl(Qt::Key_C), QKeyCombination(Qt::Key_End), ctrl(Qt::Key_V)} << u"abcabc"_s;
    // The three letters were typed in one go and are undone as one step, which leaves the field
    // empty.
    QTest::newRow("Ctrl+Z") << QList{ctrl(Qt::Key_Z)} << QString();
}

// The window's own Ctrl+A, Ctrl+X (Save As, Exit in the reader) do not fire
// in the pattern field: the keys edit it.
void tst_FilterPane::editingKeysEditField()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, field);

    Window window(Log);
    int fired = 0;
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_Z}) {
        auto *action = new QAction(&window.view);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WindowShortcut);
        window.view.addAction(action);
        connect(action, &QAction::triggered, &window.view, [&fired] { ++fired; });
    }
    QVERIFY(window.show());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(window.focus(), u"abc"_s);
    for (const QKeyCombination key : keys)
        QTest::keyClick(window.focus(), key.key(), key.keyboardModifiers());
    QCOMPARE(window.tab()->field()->text(), field);
    // The right text is not enough: an action could have run as well.
    QCOMPARE(fired, 0);
}

// A new document: every filter searches it from the start.
void tst_FilterPane::newDocumentRestarts()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s));
    QCOMPARE(rowLines(window.tab()), (Lines{1, 3, 5}));
    window.view.setText(u"ERROR\nok\nok\nERROR again\nERROR"_s);
    QTRY_COMPARE(rowLines(window.tab()), (Lines{0, 3, 4}));
    // The rows can be complete before the filter has reached the end of the document, so its end
    // is awaited separately.
    QTRY_VERIFY(window.tab()->filter().isFinal());
    QCOMPARE(window.list()->currentRow(), 0);
}

void tst_FilterPane::countShowsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("refused"); // the keyboard stays in the field

    const QString costly = u"ab\nxy\nab\n"_s + QString(100'000, u'a') + u"b\nab\nxy\n"_s;
    QTest::newRow("lines") << Log << u"ERROR"_s << false << u"3 lines"_s << false;
    QTest::newRow("one line") << Log << u"WARN"_s << false << u"1 line"_s << false;
    QTest::newRow("none") << Log << u"nothing like it"_s << false << u"No lines"_s << false;
    // This pattern is refused before any line is searched, and the count shows the reason. The
    // costly one below is accepted and stops midway, so its lines are kept and the keyboard moves
    // to them.
    QTest::newRow("an invalid expression") << Log << u"("_s << true << u"missing closing parenthesis"_s << true;
    QTest::newRow("too costly") << costly << u"(a+)+$|b"_s << true
                                << u"The pattern is too costly on line 4 \u00B7 2+ lines"_s << false;
}

void tst_FilterPane::countShowsLines()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, regex);
    QFETCH(QString, count);
    QFETCH(bool, refused);

    Window window(text);
    QVERIFY(window.show());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    if (regex)
        control<QToolButton>(window.tab(), u"Regular expression"_s)->click();
    QVERIFY(window.apply(pattern));
    QCOMPARE(window.tab()->countText(), count);
    // A refused pattern keeps the keyboard in the field; else it goes to the lines.
    QCOMPARE(window.focus() == window.tab()->field(), refused);
}

// A row is painted as the view paints its line: the rule's tint, the
// highlighted words.
void tst_FilterPane::rowsShowHighlights()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s)); // rows of lines 1, 3, 5; the first selected
    window.view.addWordHighlight(u"five"_s);
    const QImage text = window.view.viewport()->grab().toImage();
    const int lineHeight = window.view.lineHeight();
    // Taken near the right edge, past the end of the short line, so the pixel is background and
    // not part of a letter.
    const QRgb tint = text.pixel(text.width() - 5, window.view.cursorRect(window.view.lineStart(5)).center().y());
    // Without a tint of its own the line would have the plain background, and the count of tinted
    // pixels below would pass for any unpainted row.
    QVERIFY(tint != window.view.palette().color(QPalette::Base).rgb());
    const QRgb word = highlightcolours::wordColour(0, window.view.palette()).rgb();
    // Counts the pixels of exactly this colour in the band of one row, from row * lineHeight up to
    // the start of the next. This holds while the list is not scrolled. The list is grabbed on
    // each call, so a retry sees the latest painting.
    const auto rowPixels = [&](int row, QRgb rgb) {
        const QImage rows = window.list()->viewport()->grab().toImage();
        int count = 0;
        for (int y = row * lineHeight; y < (row + 1) * lineHeight; ++y) {
            for (int x = 0; x < rows.width(); ++x)
                count += rows.pixel(x, y) == rgb ? 1 : 0;
        }
        return count;
    };
    // Retried, as the list may take up the new highlight after the call returns.
    QTRY_VERIFY(rowPixels(2, word) > 0);
    QVERIFY(rowPixels(2, tint) > window.list()->viewport()->width() / 2);
    // Row 1 is "error three", without the word, so the highlight must not spill over from the row
    // below.
    QCOMPARE(rowPixels(1, word), 0);
}

// Dragging the pane's top edge up gives the pane what the text gives up.
void tst_FilterPane::handleDragsSplit()
{
    Window window(Log);
    QVERIFY(window.show());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto *handle = window.pane()->findChild<PaneHandle *>();
    QVERIFY(handle);
    const int paneHeight = window.pane()->height();
    const int textHeight = window.view.viewport()->height();
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Up is towards smaller y. Over the move and the release together the edge must go 40 pixels,
    // not 40 for each.
    QTest::mouseMove(handle, grip - QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 40));
    QCOMPARE(window.pane()->height(), paneHeight + 40);
    QCOMPARE(window.view.viewport()->height(), textHeight - 40);
    // QRect::bottom() is the last pixel row inside the rectangle, so adding 1 means that the pane
    // starts right below the text, with no gap and no overlap.
    QCOMPARE(window.pane()->geometry().top(), window.view.viewport()->geometry().bottom() + 1);
    // Never so far that the text has no lines left.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Far more than the 480 pixels the view is high, so the drag has to be stopped by the limit
    // and not by the mouse.
    QTest::mouseMove(handle, grip - QPoint(0, 2000));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 2000));
    QVERIFY(window.view.visibleLines() >= 3);
}

// A document in a file being indexed: the filter reads the file itself, and
// Enter on its line near the end puts the caret there once the view's index
// has it.
void tst_FilterPane::fileStillIndexed()
{
    // Large enough that the view is still indexing when the filter starts, which is checked below
    // before any key is pressed.
    constexpr int Count = 300'000;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.uni"_s);
    QString text;
    for (int i = 0; i < Count; ++i)
        text += u"word %1 of the log\n"_s.arg(i);
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(text)));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    // With parentheses in place of the braces this line would declare a function, not a variable.
    Window window{QString()};
    QVERIFY(window.show());
    window.view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    // The precondition of the whole test: with a finished index, Enter would have nothing to wait
    // for.
    QVERIFY(!window.view.isIndexComplete());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // Typed by hand instead of through apply(), whose wait may be too short for a file of this
    // size.
    QTest::keyClicks(window.focus(), u"word 299998 "_s);
    QTest::keyClick(window.focus(), Qt::Key_Return);
    const qsizetype found = Count - 2;
    constexpr int Timeout = 30000;
    QTRY_COMPARE_WITH_TIMEOUT(rowLines(window.tab()), Lines{found}, Timeout);
    // The list already has the row, but the view may not have indexed that far. The caret's move
    // is kept until it has, so the next check waits too.
    QTest::keyClick(window.focus(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(window.caretLine(), found, Timeout);
    QCOMPARE(window.focus(), &window.view);
    QVERIFY(window.view.isIndexComplete());
}

// A document that grows in place: the filter goes on over the new lines.
void tst_FilterPane::followsGrowth()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.uni"_s);
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(u"ERROR a\nok\n"_s)));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    Window window{QString()};
    QVERIFY(window.show());
    window.view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    QVERIFY(window.apply(u"ERROR"_s));
    QCOMPARE(rowLines(window.tab()), Lines{0});
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // Goes in the middle of a file, so the first two bytes of the encoded text, which belong at a
    // file's start, are left off.
    const QByteArray more = testhelpers::unicodeBytes(u"ok\nERROR b\n"_s).mid(2);
    QCOMPARE(file.write(more), more.size());
    // QFile buffers what is written; closing it puts the bytes in the file before its new size is
    // read.
    file.close();
    auto grown = opened.value()->grown();
    QVERIFY(grown.ok());
    // Growing, unlike setDocument(), tells the view that the old lines still stand, so the filter
    // keeps row 0 and goes on from there.
    window.view.growDocument(window.view.document().grownTo(grown.value()));
    QTRY_COMPARE(rowLines(window.tab()), (Lines{0, 3}));
}

// In the reader's window: the pane opens inside Text1, which stays where
// the window's layout put it; the window's Ctrl+A (Save As) and Ctrl+X
// (Exit) edit the pattern field instead; Enter and Enter reach the line.
void tst_FilterPane::insideReaderWindow()
{
    QTemporaryDir dir;
    Configuration configuration;
    configuration.key = u"k3y"_s;
    configuration.startFolder = dir.path();
    configuration.codePage = u"windows-1252"_s;
    ScriptedDialogService dialogs;
    PrinterObject printer;
    // The window is declared after the configuration, dialogs and printer it is given, so it is
    // destroyed before them.
    frmReader window(configuration, dialogs, printer);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *text1 = window.findChild<TextView *>(u"Text1"_s);
    QVERIFY(text1);
    text1->setText(Log);
    text1->setFocus();
    QTRY_VERIFY(text1->hasFocus());
    // Taken before the pane opens. The pane has to find its room inside the view, so this
    // rectangle must be the same at the end.
    const QRect placed = text1->geometry();
    QTest::keyClick(text1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto *pane = text1->findChild<FilterPane *>();
    QVERIFY(pane && pane->isVisible());
    QCOMPARE(text1->geometry(), placed);
    QVERIFY(pane->height() > 0);
    QWidget *field = pane->currentTab()->field();
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, u"info"_s);
    // Ctrl+A selects "info" and Ctrl+X cuts it, so typing WARN leaves just that. If the window had
    // taken the keys, the field would read "infoWARN".
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClicks(field, u"WARN"_s);
    QCOMPARE(pane->currentTab()->field()->text(), u"WARN"_s);
    // A Save As would have left a request with the scripted dialogs, and an Exit would have closed
    // the window.
    QVERIFY(dialogs.fileRequests.isEmpty());
    QVERIFY(window.isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(rowLines(pane->currentTab()), Lines{4});
    // The first Enter moved the keyboard from the field to the list, so this one goes to the row
    // and from there to the view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), text1);
    QCOMPARE(text1->lineAt(text1->caretPosition()), 4);
    QCOMPARE(text1->geometry(), placed);
}

// A right-click on a row offers the rows' own Copy, never the view's menu.
void tst_FilterPane::contextMenuCopiesRows()
{
    Window window(Log);
    QVERIFY(window.show());
    QVERIFY(window.apply(u"ERROR"_s));
    QSignalSpy viewMenu(&window.view, &TextView::contextMenuRequested);
    const QPoint secondRow(40, window.view.lineHeight() * 3 / 2);
    // The event is made by hand and sent straight to the list, so the test does not depend on
    // which mouse action the platform opens a menu on.
    QContextMenuEvent event(QContextMenuEvent::Mouse, secondRow, window.list()->viewport()->mapToGlobal(secondRow));
    QApplication::sendEvent(window.list()->viewport(), &event);
    // sendEvent() returns once the event is handled, so the menu has to be opened without waiting
    // for a choice. One that ran its own event loop would hold the test on the line above.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(viewMenu.count(), 0);
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().constFirst()->trigger();
    menu->close();
    // Row 0 was selected after the filter, yet the copy is row 1: the right-click moves the
    // selection to the row under it before the menu opens.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"error three\n"_s);
}

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its moc output has to be included at the end.
QTEST_MAIN(tst_FilterPane)
#include "tst_filterpane.moc"
