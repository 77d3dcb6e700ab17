// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "infobar.h"
#include "testhelpers.h"
#include "textview.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Drives the note bar of a TextView through its public calls and checks what it then shows: the
// notes' order, level and text, the room taken from the viewport, and the buttons made for
// actions. The table-driven tests replay small scripts of post and clear steps and flatten the
// bar's state into strings for one comparison. The layout and press tests show a real window and
// wait until it is exposed before they measure or click. Each test makes its own view, so no note
// passes from one test or data row to the next.
class tst_InfoBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each test function and again for each data row, so the setting is
    // made afresh every time.
    void init() { testhelpers::failOnWarnings(); }
    void topics_data();
    void topics();
    void makesRoomAboveTheText();
    void buttons_data();
    void buttons();
    void buttonTriggersItsAction();
    void noteWithAButton();
};

void tst_InfoBar::topics_data()
{
    // Steps: "post TOPIC LEVEL TEXT" (LEVEL i or w), "clear TOPIC", "clearAll".
    // Expected: "topic=level:text" for every note, in order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing posted") << QStringList{} << QStringList{};
    QTest::newRow("one note") << QStringList{u"post key w wrong key?"_s} << QStringList{u"key=w:wrong key?"_s};
    // The second post changes level and text together, from i to w, and still leaves one note.
    QTest::newRow("same topic replaces") << QStringList{u"post signature i unsigned"_s,
                                                        u"post signature w bad signature"_s}
                                         << QStringList{u"signature=w:bad signature"_s};
    // The repeated post of signature keeps its first place ahead of key, so the order is that of
    // each topic's first post.
    QTest::newRow("topics coexist in posting order")
        << QStringList{u"post signature i signed"_s, u"post key w wrong key?"_s, u"post signature i signed again"_s}
        << QStringList{u"signature=i:signed again"_s, u"key=w:wrong key?"_s};
    QTest::newRow("clear one topic") << QStringList{u"post a i one"_s, u"post b i two"_s, u"clear a"_s}
                                     << QStringList{u"b=i:two"_s};
    // Clearing an unknown topic must leave the other notes alone.
    QTest::newRow("clear a topic never posted")
        << QStringList{u"post a i one"_s, u"clear z"_s} << QStringList{u"a=i:one"_s};
    QTest::newRow("clear all") << QStringList{u"post a i one"_s, u"post b w two"_s, u"clearAll"_s} << QStringList{};
    QTest::newRow("post after clear all")
        << QStringList{u"post a i one"_s, u"clearAll"_s, u"post a w back"_s} << QStringList{u"a=w:back"_s};
}

void tst_InfoBar::topics()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    TextView view;
    InfoBar *bar = view.infoBar();
    for (const QString &step : steps) {
        // "post key w wrong key?" splits into five words; those from index 3 on are joined again
        // with spaces, so the text comes back as "wrong key?".
        const QStringList words = step.split(u' ');
        if (words.at(0) == "post"_L1)
            bar->post(words.at(1), words.at(2) == "w"_L1 ? InfoBar::Level::Warning : InfoBar::Level::Information,
                      words.mid(3).join(u' '));
        else if (words.at(0) == "clear"_L1)
            bar->clear(words.at(1));
        else
            bar->clearAll();
    }
    QStringList actual;
    for (const QString &topic : bar->topics())
        actual << topic + u'=' + (bar->level(topic) == InfoBar::Level::Warning ? u'w' : u'i') + u':' + bar->text(topic);
    QCOMPARE(actual, expected);
    // One row a note, each showing its text.
    const QList<QLabel *> texts = bar->findChildren<QLabel *>(u"text"_s);
    // findChildren() searches all descendants, and no events run between the steps and this line.
    // A replaced or cleared row must therefore have left the bar's children by the time the call
    // returns, or the count is too high.
    QCOMPARE(texts.size(), expected.size());
}

void tst_InfoBar::makesRoomAboveTheText()
{
    TextView view;
    view.setText(u"line 1\nline 2\n"_s);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Both rectangles are taken after the window is exposed and before the first note, so they are
    // the state that clearing the bar has to bring back.
    const QRect viewGeometry = view.geometry();
    const QRect before = view.viewport()->geometry();
    InfoBar *bar = view.infoBar();
    QVERIFY(!bar->isVisible());

    bar->post(u"key"_s, InfoBar::Level::Warning, u"This does not look like text"_s);
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(bar->height() > 0);
    // The bar is above the text, as wide as the text; the view keeps its place.
    QCOMPARE(bar->geometry().bottom() + 1, view.viewport()->geometry().top());
    // QRect::bottom() is the last row inside the rectangle, top() + height() - 1, hence the + 1
    // above. A bar at top 0 and 24 high ends at 23, and the text starts at 24.
    QCOMPARE(bar->geometry().top(), before.top());
    QCOMPARE(bar->width(), view.viewport()->width());
    // An unchanged bottom means the viewport gave up height at its top and was not merely pushed
    // down.
    QCOMPARE(view.viewport()->geometry().bottom(), before.bottom());
    QCOMPARE(view.geometry(), viewGeometry);
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);

    // A second topic adds a row; the text moves down further, and back when cleared.
    const int oneRow = bar->height();
    bar->post(u"signature"_s, InfoBar::Level::Information, u"Signed"_s);
    // Compared without waiting, so post() has to lay out the grown bar before it returns.
    QVERIFY(bar->height() > oneRow);
    QCOMPARE(bar->geometry().bottom() + 1, view.viewport()->geometry().top());
    bar->clearAll();
    QVERIFY(!bar->isVisible());
    QCOMPARE(view.viewport()->geometry(), before);

    // A resized view keeps the bar across the text's width.
    bar->post(u"key"_s, InfoBar::Level::Information, u"note"_s);
    view.resize(600, 300);
    // This one waits, since the resize of a shown window may take effect only as events are
    // handled.
    QTRY_COMPARE(bar->width(), view.viewport()->width());
}

void tst_InfoBar::buttons_data()
{
    // Steps: "post TOPIC ACTION..." (the actions by name; none after the
    // topic: no buttons), "clear TOPIC". Expected: "topic:Button,Button" for
    // every note, in order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no action, no button") << QStringList{u"post a"_s} << QStringList{u"a:"_s};
    QTest::newRow("one action") << QStringList{u"post a Reopen"_s} << QStringList{u"a:Reopen"_s};
    QTest::newRow("two actions, in order") << QStringList{u"post a Reopen Reload"_s}
                                           << QStringList{u"a:Reopen,Reload"_s};
    QTest::newRow("posted again without actions: the button goes")
        << QStringList{u"post a Reopen"_s, u"post a"_s} << QStringList{u"a:"_s};
    QTest::newRow("posted again with another action: it replaces the first")
        << QStringList{u"post a Reopen"_s, u"post a Reload"_s} << QStringList{u"a:Reload"_s};
    // Posting topic a again without actions strips a's row only; b keeps its button and its place.
    QTest::newRow("another topic keeps its own")
        << QStringList{u"post a Reopen"_s, u"post b Reload"_s, u"post a"_s} << QStringList{u"a:"_s, u"b:Reload"_s};
    QTest::newRow("cleared: the buttons go") << QStringList{u"post a Reopen"_s, u"post b Reload"_s, u"clear a"_s}
                                             << QStringList{u"b:Reload"_s};
}

void tst_InfoBar::buttons()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    TextView view;
    InfoBar *bar = view.infoBar();
    // Declared after the view, the actions are destroyed before it, so buttons still up at the end
    // of the test outlive their actions.
    QAction reopen(u"Reopen"_s);
    QAction reload(u"Reload"_s);
    const QMap<QString, QAction *> actions{{u"Reopen"_s, &reopen}, {u"Reload"_s, &reload}};
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        if (words.at(0) == "clear"_L1) {
            bar->clear(words.at(1));
            continue;
        }
        QList<QAction *> given;
        // For "post a" there is no third word, so the list stays empty and the note gets no
        // button. Each name used in the steps must be a key of the map, or value() gives a null
        // action.
        for (const QString &name : words.mid(2))
            given << actions.value(name);
        bar->post(words.at(1), InfoBar::Level::Information, u"note"_s, given);
    }
    QStringList actual;
    qsizetype total = 0;
    for (const QString &topic : bar->topics()) {
        QStringList shown;
        // Rows are found by object name, "note_" and the topic, so each button is counted for the
        // note that holds it.
        const auto *row = bar->findChild<QWidget *>(u"note_"_s + topic);
        QVERIFY(row);
        for (const QToolButton *button : row->findChildren<QToolButton *>())
            shown << button->text();
        total += shown.size();
        actual << topic + u':' + shown.join(u',');
    }
    QCOMPARE(actual, expected);
    // The whole bar must hold no more buttons than the listed rows do; one left over from a
    // cleared topic would show here.
    QCOMPARE(bar->findChildren<QToolButton *>().size(), total);
}

// A press triggers the button's action once the press is over, so an action
// that clears its own note (the button with it) is safe; the action stays.
void tst_InfoBar::buttonTriggersItsAction()
{
    TextView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    InfoBar *bar = view.infoBar();
    QAction action(u"Reopen as UTF-8"_s);
    QSignalSpy triggered(&action, &QAction::triggered);
    // The spy was connected first, so it counts the signal before this handler runs. Both run
    // within the same emission, which is why the checks after the wait need no waiting of their
    // own.
    QObject::connect(&action, &QAction::triggered, bar, [bar] { bar->clear(u"encoding"_s); });
    bar->post(u"encoding"_s, InfoBar::Level::Warning, u"This looks like UTF-8"_s, {&action});
    auto *button = bar->findChild<QToolButton *>();
    QVERIFY(button);
    QCOMPARE(button->text(), u"Reopen as UTF-8"_s);
    // The Tab key reaches the button, but a click on it does not take the focus.
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(triggered.count(), 1);
    QVERIFY(bar->topics().isEmpty());
    QVERIFY(bar->findChildren<QToolButton *>().isEmpty());
    QVERIFY(!bar->isVisible());
}

// A note may carry a button for an action, which it triggers; the topic
// posted again without one loses it.
void tst_InfoBar::noteWithAButton()
{
    TextView view;
    InfoBar *bar = view.infoBar();
    QAction reload(u"&Reload"_s);
    QSignalSpy triggered(&reload, &QAction::triggered);
    bar->post(u"file"_s, InfoBar::Level::Information, u"log.uni grew"_s, {&reload});
    QToolButton *button = bar->button(u"file"_s);
    QVERIFY(button);
    // The ampersand marks a mnemonic in the action's text, and the button shows the text without
    // it.
    QCOMPARE(button->text(), u"Reload"_s);
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    // click() needs no mouse event, so this view is never shown.
    button->click();
    QTRY_COMPARE(triggered.size(), 1);
    bar->post(u"file"_s, InfoBar::Level::Information, u"log.uni was deleted"_s);
    // Looked up again by topic: the old pointer is not used after the second post, which may have
    // ended the button's life.
    QVERIFY(!bar->button(u"file"_s));
    QCOMPARE(bar->text(u"file"_s), u"log.uni was deleted"_s);
}

QTEST_MAIN(tst_InfoBar)
#include "tst_infobar.moc"
