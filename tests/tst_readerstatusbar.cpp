// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardstate.h"
#include "minuteclock.h"
#include "readerstatusbar.h"
#include "testhelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Readings handed out one per call; the last one sticks.
struct FakeTime {
    // Must hold at least one entry: with an empty list the clamp in sourceOf gives index -1, which
    // at() does not accept.
    QList<QDateTime> readings;
    // Counts calls and not distinct readings, so it runs past readings.size() once the last
    // reading is handed out again.
    qsizetype taken = 0;
};

// The returned function shares ownership of fake, so a test can keep watching taken while the
// clock draws from the same object, whichever of the two is destroyed first.
MinuteClock::TimeSource sourceOf(const std::shared_ptr<FakeTime> &fake)
{
    return [fake] {
        // The clamp is what makes the last reading stick: with two readings, successive calls use
        // index 0, 1, 1 and so on.
        const qsizetype index = std::min(fake->taken, fake->readings.size() - 1);
        ++fake->taken;
        return fake->readings.at(index);
    };
}

// Built without a time zone, so the result is a local time.
QDateTime at(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

// A window with the bar and a line edit that has the focus, as the reader
// window's text area would.
struct Window {
    // Has to stay the first member: the initialisers below take its address as parent, and its
    // destructor deletes both children, which is why the pointers are not deleted by hand.
    QWidget widget;
    QLineEdit *edit = new QLineEdit(&widget);
    ReaderStatusBar *bar = new ReaderStatusBar(&widget);

    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(edit);
        layout->addWidget(bar);
        // Wide enough to leave spare room: the design widths add up to 8146 twips, about 543
        // pixels at 96 dpi.
        widget.resize(1000, 200);
    }
    // Returns false if the window does not become active within Qt Test's default wait. The focus
    // is checked after that wait because a widget counts as focused only while its window is the
    // active one. Callers wrap the call in QVERIFY, since key tests mean nothing without it.
    bool showActive()
    {
        widget.show();
        widget.activateWindow();
        edit->setFocus();
        return QTest::qWaitForWindowActive(&widget) && edit->hasFocus();
    }
};

// Mimics a held key: one real press, then the given number of auto-repeat presses, then one
// release. With repeats left at 0 it is a plain click sent straight to the widget, bypassing the
// window.
void pressKey(QWidget *target, Qt::Key key, int repeats = 0)
{
    QTest::keyPress(target, key);
    for (int i = 0; i < repeats; ++i) {
        // The last argument marks the event as auto-repeat, which QTest::keyPress cannot do.
        // sendEvent delivers at once and takes no ownership, so an event on the stack is enough.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(target, &repeat);
    }
    QTest::keyRelease(target, key);
}

} // namespace

class tst_ReaderStatusBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { testhelpers::failOnWarnings(); }
    void cleanup();
    void designWidths_data();
    void designWidths();
    void narrowWindowClipsOnlyTheMessage();
    void font();
    void panelText_data();
    void panelText();
    void insertToggles_data();
    void insertToggles();
    void capsLockFollowsPresses_data();
    void capsLockFollowsPresses();
    void keyboardPanelsNamed_data();
    void keyboardPanelsNamed();
    void clockTurnsMinute_data();
    void clockTurnsMinute();
    void timeWithoutSeconds_data();
    void timeWithoutSeconds();
};

void tst_ReaderStatusBar::cleanup()
{
    QTRY_VERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](const QWidget *w) { return w->isVisible(); }));
}

void tst_ReaderStatusBar::designWidths_data()
{
    // Panels are numbered from 1, as in setPanelText. Widths are in twips, 1440 to the inch, so
    // the size panel is designed one inch wide.
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("twips");
    QTest::addColumn<bool>("fixed"); // false: takes the spare width

    QTest::newRow("1 message grows") << 1 << 3466 << false;
    QTest::newRow("2 INS") << 2 << 510 << true;
    QTest::newRow("3 CAPS") << 3 << 720 << true;
    QTest::newRow("4 date") << 4 << 1080 << true;
    QTest::newRow("5 time") << 5 << 930 << true;
    QTest::newRow("6 size") << 6 << 1440 << true;
}

void tst_ReaderStatusBar::designWidths()
{
    QFETCH(int, panel);
    QFETCH(int, twips);
    QFETCH(bool, fixed);

    Window window;
    QVERIFY(window.showActive());
    const double dpi = window.bar->screen()->logicalDotsPerInchX();
    // For the INS panel at 96 dpi this is 510 * 96 / 1440 = 34 pixels.
    const int pixels = qRound(twips * dpi / 1440.0);

    QCOMPARE(ReaderStatusBar::designWidth(panel), twips);
    QCOMPARE(window.bar->panelWidth(panel), pixels);
    // Labels are looked up by object name, "panel1" to "panel6", so renaming them in the bar makes
    // this lookup return null and the check below fail.
    auto *label = window.bar->findChild<QLabel *>(QStringLiteral("panel%1").arg(panel));
    QVERIFY(label);
    QCOMPARE(label->frameShadow(), QFrame::Sunken);
    // The window is wider than all panels together: only the message panel
    // takes the rest; the others are their design width, or their text's.
    QTRY_VERIFY(label->width() >= pixels);
    // Works in both directions: a fixed panel must have exactly the larger of design width and
    // text width, while the message row demands that the widths differ, so it fails if that panel
    // did not grow.
    QCOMPARE(label->width() == qMax(pixels, label->sizeHint().width()), fixed);
}

void tst_ReaderStatusBar::narrowWindowClipsOnlyTheMessage()
{
    // The reader window starts about as wide as the design widths together,
    // too narrow for a long size text: the message panel gives the room.
    Window window;
    // Replaces the 1000 pixels set by the constructor. At 96 dpi 8500 twips are 567 pixels, 354
    // twips more than the design widths together.
    window.widget.resize(qRound(8500 * window.widget.screen()->logicalDotsPerInchX() / 1440.0), 200);
    window.bar->setPanelText(ReaderStatusBar::SizePanel, QStringLiteral("268435458 Bytes"));
    window.bar->setPanelText(ReaderStatusBar::MessagePanel, QStringLiteral("a-rather-long-document-name-of-the-day.uni"));
    QVERIFY(window.showActive());
    // Starts behind the message panel, the one whose text may be cut off.
    for (int panel = ReaderStatusBar::InsertPanel; panel <= ReaderStatusBar::panelCount; ++panel) {
        const auto *label = window.bar->findChild<QLabel *>(QStringLiteral("panel%1").arg(panel));
        QTRY_VERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        // right() is the last pixel column inside the label, so a strict comparison with the width
        // means the whole label lies within the bar.
        QVERIFY(label->geometry().right() < window.bar->width());
    }
}

void tst_ReaderStatusBar::font()
{
    ReaderStatusBar bar;
    // family() reports the family that was asked for, not the one the system substitutes, so the
    // font need not be installed for this to pass.
    QCOMPARE(bar.font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(bar.font().pointSize(), 12);
    for (const QLabel *label : bar.findChildren<QLabel *>())
        QCOMPARE(label->font(), bar.font());
}

void tst_ReaderStatusBar::panelText_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    // Where this is false the call must leave every panel as it was, including for panel numbers
    // just outside 1 to 6.
    QTest::addColumn<bool>("written");

    QTest::newRow("message") << 1 << QStringLiteral("Opening log.uni...") << true;
    QTest::newRow("size") << 6 << QStringLiteral("0 Bytes") << true;
    QTest::newRow("size emptied") << 6 << QString() << true;
    QTest::newRow("INS is the platform's") << 2 << QStringLiteral("x") << false;
    QTest::newRow("time is the platform's") << 5 << QStringLiteral("x") << false;
    QTest::newRow("panel 0") << 0 << QStringLiteral("x") << false;
    QTest::newRow("panel 7") << 7 << QStringLiteral("x") << false;
}

void tst_ReaderStatusBar::panelText()
{
    QFETCH(int, panel);
    QFETCH(QString, text);
    QFETCH(bool, written);

    ReaderStatusBar bar;
    bar.setPanelText(ReaderStatusBar::MessagePanel, QStringLiteral("Ready"));
    bar.setPanelText(ReaderStatusBar::SizePanel, QStringLiteral("12 Bytes"));
    QStringList expected;
    // Takes a snapshot of all panels, so that the comparison at the end also catches a write that
    // lands in the wrong panel.
    for (int p = 1; p <= ReaderStatusBar::panelCount; ++p)
        expected << bar.panelText(p);
    // The guard also keeps the index in range: panels 0 and 7 would give -1 and 6 in a list of
    // six, and both rows have written set to false.
    if (written)
        expected[panel - 1] = text;

    bar.setPanelText(panel, text);
    for (int p = 1; p <= ReaderStatusBar::panelCount; ++p)
        QCOMPARE(bar.panelText(p), expected.at(p - 1));
}

void tst_ReaderStatusBar::insertToggles_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no press: insert mode") << "widget" << 0 << 0 << "INS";
    QTest::newRow("one press") << "widget" << 1 << 0 << "";
    QTest::newRow("two presses") << "widget" << 2 << 0 << "INS";
    QTest::newRow("three presses") << "widget" << 3 << 0 << "";
    // One press and three repeats make four key-press events. Counting each of them would toggle
    // an even number of times and leave INS showing.
    QTest::newRow("held key counts once") << "widget" << 1 << 3 << "";
    // Through the window, as the windowing system delivers it: the window
    // forwards the same event to the focused widget, which must not count twice.
    QTest::newRow("one press through the window") << "window" << 1 << 0 << "";
    QTest::newRow("two presses through the window") << "window" << 2 << 0 << "INS";
    // Insert mode belongs to the application and not to one window: the bar must follow a key
    // typed where it has no parent or focus in common.
    QTest::newRow("one press in another window") << "other window" << 1 << 0 << "";
}

void tst_ReaderStatusBar::insertToggles()
{
    QFETCH(QString, route);
    QFETCH(int, presses);
    QFETCH(int, repeats);
    QFETCH(QString, expected);

    Window window;
    QVERIFY(window.showActive());
    QWidget other;
    auto *otherEdit = new QLineEdit(&other);
    if (route == "other window") {
        other.show();
        other.activateWindow();
        otherEdit->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }

    for (int i = 0; i < presses; ++i) {
        // keyClick on the window handle enters through Qt's window-system path and reaches the
        // edit by forwarding. The other routes send the event to the line edit directly. repeats
        // has no effect on the window route, whose rows set it to 0.
        if (route == "window")
            QTest::keyClick(window.widget.windowHandle(), Qt::Key_Insert);
        else
            pressKey(route == "widget" ? window.edit : otherEdit, Qt::Key_Insert, repeats);
    }
    QCOMPARE(window.bar->panelText(ReaderStatusBar::InsertPanel), expected);
}

void tst_ReaderStatusBar::capsLockFollowsPresses_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("expected");

    QTest::newRow("off at start") << 0 << "";
    QTest::newRow("one press") << 1 << "CAPS";
    QTest::newRow("two presses") << 2 << "";
}

void tst_ReaderStatusBar::capsLockFollowsPresses()
{
    QFETCH(int, presses);
    QFETCH(QString, expected);

    // Declared before the bar that is given its address, so it is destroyed after the bar.
    KeyboardState keyboard;
    // Synthetic key events reach Qt but do not switch the X server's lock, so the expected texts
    // could not come about there.
    if (keyboard.readsCapsLockFromX11())
        QSKIP("Caps Lock is read from the X server here, not followed from key presses");
    Window window;
    QVERIFY(window.showActive());
    // The bar under test is this one, bound to the local keyboard object. The window serves as a
    // focused target for the key events.
    ReaderStatusBar bar(&keyboard, nullptr);
    QSignalSpy changes(&keyboard, &KeyboardState::capsLockChanged);

    for (int i = 0; i < presses; ++i)
        QTest::keyClick(window.edit, Qt::Key_CapsLock);
    QCOMPARE(bar.panelText(ReaderStatusBar::CapsPanel), expected);
    // One signal for each press: the release that keyClick also sends must not count as a change.
    QCOMPARE(changes.count(), presses);
}

void tst_ReaderStatusBar::keyboardPanelsNamed_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("presses"); // of the panel's key
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::newRow("Insert, on at start") << 2 << 0 << u"Insert"_s << u"On"_s;
    QTest::newRow("Insert, pressed once") << 2 << 1 << u"Insert"_s << u"Off"_s;
    QTest::newRow("Caps Lock, off at start") << 3 << 0 << u"Caps Lock"_s << u"Off"_s;
    QTest::newRow("Caps Lock, pressed once") << 3 << 1 << u"Caps Lock"_s << u"On"_s;
}

// A screen reader names the keyboard panels, which are empty while their
// key is off, and hears their state as the description.
void tst_ReaderStatusBar::keyboardPanelsNamed()
{
    QFETCH(int, panel);
    QFETCH(int, presses);
    QFETCH(QString, name);
    QFETCH(QString, description);

    KeyboardState keyboard;
    // Skips the Caps Lock rows alone. The Insert rows do not depend on the X server's lock state
    // and run there too.
    if (panel == ReaderStatusBar::CapsPanel && keyboard.readsCapsLockFromX11())
        QSKIP("Caps Lock is read from the X server here, not followed from key presses");
    Window window;
    QVERIFY(window.showActive());
    ReaderStatusBar bar(&keyboard, nullptr);
    for (int i = 0; i < presses; ++i)
        pressKey(window.edit, panel == ReaderStatusBar::CapsPanel ? Qt::Key_CapsLock : Qt::Key_Insert);

    auto *label = bar.findChild<QLabel *>(u"panel%1"_s.arg(panel));
    QVERIFY(label);
    // Qt owns the returned interface, so it is not deleted here.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void tst_ReaderStatusBar::clockTurnsMinute_data()
{
    QTest::addColumn<QList<QDateTime>>("readings");
    QTest::addColumn<QString>("dateBefore");
    QTest::addColumn<QString>("timeBefore");
    QTest::addColumn<QString>("dateAfter");
    QTest::addColumn<QString>("timeAfter");
    QTest::addColumn<int>("changes");

    // Short formats of de_DE, the locale main() pins: dd.MM.yy and HH:mm.
    QTest::newRow("new year")
        << QList<QDateTime>{at(2026, 12, 31, 23, 59, 59, 950), at(2027, 1, 1, 0, 0, 0, 4)}
        << "31.12.26" << "23:59" << "01.01.27" << "00:00" << 1;
    // The second reading still lies in 08:14, so the clock has to go back to sleep without a
    // signal. A clock that signalled at each wake-up would count 2 changes.
    QTest::newRow("timer wakes early")
        << QList<QDateTime>{at(2026, 3, 9, 8, 14, 59, 900), at(2026, 3, 9, 8, 14, 59, 990),
                            at(2026, 3, 9, 8, 15, 0, 1)}
        << "09.03.26" << "08:14" << "09.03.26" << "08:15" << 1;
    // The new reading is earlier than the old one and still has to be shown, so a change of minute
    // cannot be detected by asking whether time moved forward.
    QTest::newRow("wall clock set back")
        << QList<QDateTime>{at(2026, 6, 15, 12, 30, 59, 980), at(2026, 6, 15, 9, 5, 0, 0)}
        << "15.06.26" << "12:30" << "15.06.26" << "09:05" << 1;
}

void tst_ReaderStatusBar::clockTurnsMinute()
{
    QFETCH(QList<QDateTime>, readings);
    QFETCH(QString, dateBefore);
    QFETCH(QString, timeBefore);
    QFETCH(QString, dateAfter);
    QFETCH(QString, timeAfter);
    QFETCH(int, changes);

    auto fake = std::make_shared<FakeTime>(FakeTime{readings});
    MinuteClock clock(sourceOf(fake));
    QSignalSpy spy(&clock, &MinuteClock::minuteChanged);
    ReaderStatusBar bar(nullptr, &clock);
    // The first reading must be showing here, before the event loop has run. If construction drew
    // a second reading, it would use up the one meant for the timer.
    QCOMPARE(bar.panelText(ReaderStatusBar::DatePanel), dateBefore);
    QCOMPARE(bar.panelText(ReaderStatusBar::TimePanel), timeBefore);

    // Each reading is taken when the timer fires, at most a second apart here.
    QTRY_COMPARE(fake->taken, readings.size());
    // The count rises inside the timer's handler, but QTRY_COMPARE looks at it between runs of the
    // event loop, so the handler has returned by now.
    QCOMPARE(bar.panelText(ReaderStatusBar::DatePanel), dateAfter);
    QCOMPARE(bar.panelText(ReaderStatusBar::TimePanel), timeAfter);
    QCOMPARE(spy.count(), changes);

    // Then the clock sleeps until the next minute begins.
    const QTime last = readings.last().time();
    // In milliseconds: after the last new year reading, 00:00:00.004, it is 60000 - 4 = 59996, and
    // for a reading exactly on the minute the full 60000.
    const int untilNextMinute = 60'000 - (last.second() * 1000 + last.msec());
    const auto *timer = clock.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive() && timer->isSingleShot());
    // Leaves one second for the time spent since the timer was started: for 59996 the remaining
    // time must be above 58996 and at most 59996.
    QVERIFY2(timer->remainingTime() <= untilNextMinute && timer->remainingTime() > untilNextMinute - 1000,
             qPrintable(QString::number(timer->remainingTime())));
}

void tst_ReaderStatusBar::timeWithoutSeconds_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    // The C locale's short format has seconds; the others show where the
    // separator and quoted text go.
    QTest::newRow("C") << u"C"_s << u"09:07"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"9:07 AM"_s;
    QTest::newRow("fi_FI") << u"fi_FI"_s << u"9.07"_s;
    QTest::newRow("fr_CA") << u"fr_CA"_s << u"09 h 07"_s;
}

void tst_ReaderStatusBar::timeWithoutSeconds()
{
    QFETCH(QString, locale);
    QFETCH(QString, time);
    // Set before the clock is made, so that no text can have been formatted with the earlier
    // locale.
    QLocale::setDefault(QLocale(locale));
    // Runs on an early return from a failed QCOMPARE too. The system locale is the one main()
    // pinned, so later tests see what they expect.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    // The 26 seconds must appear in none of the expected texts.
    auto fake = std::make_shared<FakeTime>(FakeTime{{at(2026, 12, 23, 9, 7, 26, 0)}});
    MinuteClock clock(sourceOf(fake));
    QCOMPARE(clock.timeText(), time);
}

int main(int argc, char *argv[])
{
    // The date and time panels follow the user's locale: pin one whose short
    // formats differ from the C locale's, before anything reads it.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    tst_ReaderStatusBar test;
    // QTEST_MAIN would supply this and the qExec call. They are written out because the
    // environment has to be set before the application object exists.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readerstatusbar.moc"
