// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "findbar.h"
#include "testhelpers.h"
#include "textview.h"
#include "textviewactions.h"
#include "unicodedocument.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A shown view with its actions (and so its find bar), the keyboard on it.
struct Window {
    Window()
    {
        view.resize(500, 300);
        actions = new TextViewActions(&view);
    }
    bool show()
    {
        view.show();
        if (!QTest::qWaitForWindowActive(&view))
            return false;
        view.setFocus();
        return QTest::qWaitFor([this] { return view.hasFocus(); });
    }
    FindBar *bar() const { return actions->findBar(); }
    QString selection() const { return u"%1-%2"_qs.arg(view.selectionStart()).arg(view.selectionEnd()); }

    TextView view;
    TextViewActions *actions = nullptr;
};

// The N of "match 1 of N" or "1 of N+": the count the bar shows.
qsizetype countShown(const QString &status)
{
    static const QRegularExpression count(uR"(of ([0-9,]+))"_qs);
    const QRegularExpressionMatch match = count.match(status);
    return match.hasMatch() ? match.captured(1).remove(u',').toLongLong() : -1;
}

} // namespace

class tst_FindBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void typedKeyDropsStaleSearch();
    void catastrophicPatternEndsWithNote();
    void countGoesOnThroughZoom();
};

void tst_FindBar::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Typing never waits for a search: the keys are taken at once, and a search
// a later key made stale never shows its match (that of "a" here).
void tst_FindBar::typedKeyDropsStaleSearch()
{
    Window window;
    window.view.setText(u"xa yb ab"_qs);
    QVERIFY(window.show());
    QStringList selections;
    connect(&window.view, &TextView::selectionChanged, &window.view,
            [&] { selections.append(window.selection()); });
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"ab"_qs);
    QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), u"ab"_qs);
    QCOMPARE(window.selection(), u"0-0"_qs); // nothing searched on the window's thread yet
    QTRY_COMPARE(window.selection(), u"6-8"_qs);
    QTRY_VERIFY(!window.bar()->isSearching());
    QCOMPARE(selections, QStringList{u"6-8"_qs});
    QTRY_COMPARE(window.bar()->statusText(), u"match 1 of 1"_qs);
}

// An expression that backtracks without end over 20 lines of 100,000 units
// ends on the first line with a note, for the search and the count alike;
// neither goes on to the other lines.
void tst_FindBar::catastrophicPatternEndsWithNote()
{
    Window window;
    window.view.setText((QString(100'000, u'a') + u"b\n"_qs).repeated(20));
    QVERIFY(window.show());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"(a+)+$"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!window.bar()->isSearching(), 20'000);
    QTRY_COMPARE_WITH_TIMEOUT(window.bar()->statusText(), u"The pattern is too costly on line 1 \u00B7 0+ matches"_qs,
                              20'000);
    QVERIFY(!window.view.hasSelection());
}

// The count reads the document, not the index: it covers a document in a
// file that is still being indexed, a zoom (which indexes again) leaves it
// going, and it never shows without "+" before every match is counted.
void tst_FindBar::countGoesOnThroughZoom()
{
    constexpr int Lines = 300'000;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.uni"_qs);
    QString text;
    for (int i = 0; i < Lines; ++i)
        text += u"word %1 of the log\n"_qs.arg(i);
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(text)));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    Window window;
    QVERIFY(window.show());
    window.view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    QVERIFY(!window.view.isIndexComplete());
    QTest::keyClick(&window.view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"wor[d]"_qs);
    QTRY_VERIFY(countShown(window.bar()->statusText()) > 0);
    QTest::keyClick(&window.view, Qt::Key_Plus, Qt::ControlModifier);
    qsizetype shown = 0;
    QString wrong; // a count that went back, or one shown as final too soon
    const auto counted = [&] {
        const QString status = window.bar()->statusText();
        const qsizetype count = countShown(status);
        if (count >= 0 && (count < shown || (!status.contains(u'+') && count != Lines)))
            wrong = status;
        shown = qMax(shown, count);
        return !wrong.isEmpty() || status == u"match 1 of 300,000"_qs;
    };
    QTRY_VERIFY_WITH_TIMEOUT(counted(), 30'000);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(tst_FindBar)
#include "tst_findbar.moc"
