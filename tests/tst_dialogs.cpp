// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"
#include "frmhelp.h"
#include "login.h"
#include "passwordhash.h"
#include "scripteddialogservice.h"
#include "testhelpers.h"
#include "twips.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using testhelpers::child;

namespace {

// The mixed case and the spaces matter, because loginEnding_data() derives wrong entries from this
// value: toUpper() gives "OPEN SESAME 42" and left(4) gives "Open". A replacement has to differ
// from its own upper-case form and be longer than four characters.
const QString password = u"Open Sesame 42"_s;

// How the user ends the log-in dialog.
enum class Ending { ClickOk, AltO, ClickCancel, AltC, CloseBox };

} // namespace

// Lets Ending travel as a column of a test table, from which QFETCH reads it back by type. The
// macro specialises a Qt template, so it stands at global scope, after the unnamed namespace has
// closed.
Q_DECLARE_METATYPE(Ending)

class tst_Dialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function, and for a data-driven test
    // around each of its rows.
    void init();
    void cleanup();

    void twipsAt96Dpi();
    void loginLayout();
    void loginMasksWithTilde();
    void loginEnding_data();
    void loginEnding();
    void loginIgnoresEnterAndEsc_data();
    void loginIgnoresEnterAndEsc();
    void aboutDialog();
    void helpResizable();
    void readableOnDarkPalette_data();
    void readableOnDarkPalette();
    void icons_data();
    void icons();

private:
    // Returns null if the window does not become active in time, so callers check the pointer
    // first. The dialog is handed *m_messages; callers keep it in a local variable, which is
    // destroyed before cleanup() resets that service.
    std::unique_ptr<login> showLogin(const QString &hash);

    // Both hashes are made once in initTestCase() and only read afterwards. Tests pick one of them
    // as the configured password.
    QString m_hash;
    QString m_emptyHash;
    // Records the messages a dialog shows. It is new for each row, so a count of 1 in
    // loginEnding() cannot include a message from an earlier row.
    std::unique_ptr<ScriptedDialogService> m_messages;
};

// Hashing happens here and not in init(), which would repeat it for every row. If a check fails
// here, Qt Test runs none of the test functions, so they can rely on both hashes being non-empty.
void tst_Dialogs::initTestCase()
{
    m_hash = passwordhash::hash(password, passwordhash::Strength::Minimum);
    m_emptyHash = passwordhash::hash(QString(), passwordhash::Strength::Minimum);
    QVERIFY(!m_hash.isEmpty());
    QVERIFY(!m_emptyHash.isEmpty());
}

void tst_Dialogs::init()
{
    testhelpers::failOnWarnings();
    m_messages = std::make_unique<ScriptedDialogService>();
}

// By now the test function has returned and its local dialogs are gone. A top-level widget that is
// still visible was left behind, and the check then fails the test that left it.
void tst_Dialogs::cleanup()
{
    m_messages.reset();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }));
}

std::unique_ptr<login> tst_Dialogs::showLogin(const QString &hash)
{
    auto dialog = std::make_unique<login>(hash, *m_messages);
    dialog->show();
    // Waits with the event loop running. Keyboard focus and Alt shortcuts need an active window,
    // so being merely visible is not enough for the log-in tests. QVERIFY returns without a value
    // and cannot be used in this function; the null pointer carries the failure to the caller
    // instead.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}

void tst_Dialogs::twipsAt96Dpi()
{
    // A twip is 1/1440 inch, so 96 DPI gives 1440 / 96 = 15 twips per pixel. The numbers below
    // hold for that density only.
    if (!qFuzzyCompare(twips::dpiX(QGuiApplication::primaryScreen()), 96.0)
        || !qFuzzyCompare(twips::dpiY(QGuiApplication::primaryScreen()), 96.0))
        QSKIP("the known values are for a 96 DPI screen");
    QWidget widget;
    QCOMPARE(twips::perPixelX(&widget), 15.0);
    // A null widget is accepted too and yields the same 15 here.
    QCOMPARE(twips::perPixelY(nullptr), 15.0);
    // 4470 / 15 = 298 and 1800 / 15 = 120, the client size of the log-in dialog.
    QCOMPARE(twips::toPixelsX(4470, &widget), 298);
    QCOMPARE(twips::toPixelsY(1800, &widget), 120);
    QCOMPARE(twips::toPixelsX(7, &widget), 0);  // under half a pixel
    QCOMPARE(twips::toPixelsX(8, &widget), 1);
    // -8 / 15 is about -0.53 and has to become -1; truncating towards zero would give 0.
    QCOMPARE(twips::toPixelsY(-8, &widget), -1);
    QCOMPARE(twips::fromPixelsX(600, &widget), 9000.0);
    // The arguments are left, top, width and height: 1320 / 15 = 88, 240 / 15 = 16, 3015 / 15 =
    // 201 and 375 / 15 = 25.
    QCOMPARE(twips::toPixels(1320, 240, 3015, 375, &widget), QRect(88, 16, 201, 25));
}

// Expected positions go through the same twips functions as the dialog's own units, so this test
// also works on screens where twipsAt96Dpi() is skipped.
void tst_Dialogs::loginLayout()
{
    auto dialog = showLogin(m_hash);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Log In"_s);
    QCOMPARE(dialog->size(), QSize(twips::toPixelsX(4470, dialog.get()), twips::toPixelsY(1800, dialog.get())));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto *Label1 = child<QLabel>(dialog.get(), "Label1");
    auto *Text1 = child<QLineEdit>(dialog.get(), "Text1");
    auto *Command1 = child<QPushButton>(dialog.get(), "Command1");
    auto *Command2 = child<QPushButton>(dialog.get(), "Command2");
    QVERIFY(Label1 && Text1 && Command1 && Command2);
    QCOMPARE(Label1->text(), u"Password:"_s);
    // Only the top left corner counts here, so width and height are passed as 0. The label's size
    // comes from its text and is compared with sizeHint() instead.
    QCOMPARE(Label1->pos(), twips::toPixels(240, 240, 0, 0, dialog.get()).topLeft());
    QCOMPARE(Label1->size(), Label1->sizeHint());
    QCOMPARE(Text1->geometry(), twips::toPixels(1320, 240, 3015, 375, dialog.get()));
    QCOMPARE(Command1->text(), u"&OK"_s);
    QCOMPARE(Command2->text(), u"&Cancel"_s);
    QCOMPARE(Command1->geometry(), twips::toPixels(3360, 840, 975, 375, dialog.get()));
    QCOMPARE(Command2->geometry(), twips::toPixels(3360, 1320, 975, 375, dialog.get()));
    QCOMPARE(Text1->font().pointSizeF(), 9.75);
    QVERIFY(Text1->text().isEmpty());

    // Focus starts in the password box; Tab then visits OK and Cancel.
    QTRY_COMPARE(QApplication::focusWidget(), Text1);
    QTest::keyClick(Text1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Command1);
    QTest::keyClick(Command1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Command2);
    // Qt turns autoDefault on for push buttons inside a QDialog, and Enter would then press one of
    // them. Both flags have to be off for loginIgnoresEnterAndEsc() to hold.
    QVERIFY(!Command1->isDefault() && !Command1->autoDefault());
    QVERIFY(!Command2->isDefault() && !Command2->autoDefault());
    dialog->close();
}

void tst_Dialogs::loginMasksWithTilde()
{
    auto dialog = showLogin(m_hash);
    QVERIFY(dialog);
    auto *Text1 = child<QLineEdit>(dialog.get(), "Text1");
    QTest::keyClicks(Text1, u"aB c"_s);
    QCOMPARE(Text1->text(), u"aB c"_s);
    // Four characters, the space among them, show as four tildes, while text() still returns what
    // was typed.
    QCOMPARE(Text1->displayText(), u"~~~~"_s);
    // Closing must only hide the dialog, not delete it: the unique_ptr still owns it and Text1 is
    // read on the next line.
    dialog->close();
    QVERIFY(Text1->text().isEmpty()); // wiped on closing
}

// Each row gives the configured password, the typed text and the way out, then the expected
// result. An empty message column means that the service must have recorded nothing.
void tst_Dialogs::loginEnding_data()
{
    QTest::addColumn<bool>("emptyConfigured");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("message"); // empty: none

    const QString failed = u"Login failed :-("_s;
    const QString cancelled = u"Login cancelled"_s;
    QTest::newRow("right password, OK clicked") << false << password << Ending::ClickOk << true << QString();
    QTest::newRow("right password, Alt+O") << false << password << Ending::AltO << true << QString();
    QTest::newRow("other letter case") << false << password.toUpper() << Ending::ClickOk << false << failed;
    QTest::newRow("empty entry") << false << QString() << Ending::ClickOk << false << failed;
    QTest::newRow("trailing space, not trimmed") << false << password + u' ' << Ending::AltO << false << failed;
    QTest::newRow("prefix only") << false << password.left(4) << Ending::ClickOk << false << failed;
    // An empty configured password is a real one: an empty entry matches it, and a single space in
    // the next row does not.
    QTest::newRow("empty password, empty entry") << true << QString() << Ending::ClickOk << true << QString();
    QTest::newRow("empty password, a space") << true << u" "_s << Ending::ClickOk << false << failed;
    // The right password is typed before cancelling as well, so a rejected result shows that
    // Cancel does not check the entry.
    QTest::newRow("right password, Cancel clicked") << false << password << Ending::ClickCancel << false << cancelled;
    QTest::newRow("Alt+C") << false << password << Ending::AltC << false << cancelled;
    // The close box also rejects, but silently, unlike Cancel, which reports "Login cancelled".
    QTest::newRow("close box, right password typed") << false << password << Ending::CloseBox << false << QString();
}

void tst_Dialogs::loginEnding()
{
    QFETCH(bool, emptyConfigured);
    QFETCH(QString, typed);
    QFETCH(Ending, ending);
    QFETCH(bool, loggedIn);
    QFETCH(QString, message);

    auto dialog = showLogin(emptyConfigured ? m_emptyHash : m_hash);
    QVERIFY(dialog);
    // The spies have to be connected before the ending is triggered, or they would miss the
    // signals.
    QSignalSpy loggedInSpy(dialog.get(), &login::loggedIn);
    QSignalSpy finishedSpy(dialog.get(), &QDialog::finished);
    auto *Text1 = child<QLineEdit>(dialog.get(), "Text1");
    QTest::keyClicks(Text1, typed);
    // Confirms that the keys arrived unchanged, so that a failed log-in further down is due to the
    // password check and not to lost input.
    QCOMPARE(Text1->text(), typed);

    switch (ending) {
    case Ending::ClickOk:
        QTest::mouseClick(child<QPushButton>(dialog.get(), "Command1"), Qt::LeftButton);
        break;
    case Ending::AltO:
        // The key goes to the password box, which has the focus. It reaches the button through the
        // mnemonic in its text, "&OK" for Alt+O and "&Cancel" for Alt+C.
        QTest::keyClick(Text1, Qt::Key_O, Qt::AltModifier);
        break;
    case Ending::ClickCancel:
        QTest::mouseClick(child<QPushButton>(dialog.get(), "Command2"), Qt::LeftButton);
        break;
    case Ending::AltC:
        QTest::keyClick(Text1, Qt::Key_C, Qt::AltModifier);
        break;
    // QWindow::close() returns false when the close event is refused, so the check also covers a
    // dialog that ignores the request.
    case Ending::CloseBox:
        // The window system's close request, as the title-bar close box sends it.
        QVERIFY(dialog->windowHandle()->close());
        break;
    }

    QTRY_VERIFY(!dialog->isVisible());
    // Exactly one finished signal: no ending may close the dialog twice, for example by both
    // accepting and then rejecting.
    QCOMPARE(finishedSpy.size(), 1);
    QCOMPARE(dialog->result(), loggedIn ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(loggedInSpy.size(), loggedIn ? 1 : 0);
    if (message.isEmpty()) {
        QVERIFY(m_messages->messages.isEmpty());
    } else {
        // The count is compared first because constFirst() must not be called on an empty list.
        QCOMPARE(m_messages->messages.size(), 1);
        const ScriptedDialogService::Message shown = m_messages->messages.constFirst();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.title, u"Failure"_s);
        QCOMPARE(shown.icon, DialogService::Icon::Error);
    }
    QVERIFY(Text1->text().isEmpty()); // the typed text does not outlive the dialog
}

void tst_Dialogs::loginIgnoresEnterAndEsc_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    // Keypad Enter has its own key code and arrives with the keypad modifier, the one modifier
    // with which QDialog still treats it as Enter.
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Esc") << Qt::Key_Escape << Qt::KeyboardModifiers();
}

// A plain QDialog rejects on Esc and clicks its default button on Enter. The right password is
// typed first, so an Enter that got through would log in and show up in the spies.
void tst_Dialogs::loginIgnoresEnterAndEsc()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    auto dialog = showLogin(m_hash);
    QVERIFY(dialog);
    QSignalSpy loggedInSpy(dialog.get(), &login::loggedIn);
    QSignalSpy finishedSpy(dialog.get(), &QDialog::finished);
    auto *Text1 = child<QLineEdit>(dialog.get(), "Text1");
    QTest::keyClicks(Text1, password);
    QTest::keyClick(Text1, key, modifiers);
    QTest::keyClick(Text1, key, modifiers);

    QVERIFY(dialog->isVisible());
    QVERIFY(finishedSpy.isEmpty());
    QVERIFY(loggedInSpy.isEmpty());
    QVERIFY(m_messages->messages.isEmpty());
    QCOMPARE(Text1->text(), password);

    // The dialog still works afterwards.
    QTest::mouseClick(child<QPushButton>(dialog.get(), "Command1"), Qt::LeftButton);
    // Compared without waiting: a click has to emit loggedIn and hide the dialog before
    // mouseClick() returns.
    QCOMPARE(loggedInSpy.size(), 1);
    QVERIFY(!dialog->isVisible());
}

void tst_Dialogs::aboutDialog()
{
    frmAbout dialog;
    dialog.show();
    // Exposure is enough here, as the test sends only a mouse click and needs no keyboard focus.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), u"About"_s);
    // At 96 DPI this is 4095 / 15 = 273 by 2085 / 15 = 139 pixels.
    QCOMPARE(dialog.size(), QSize(twips::toPixelsX(4095, &dialog), twips::toPixelsY(2085, &dialog)));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    auto *Label1 = child<QLabel>(&dialog, "Label1");
    auto *Label2 = child<QLabel>(&dialog, "Label2");
    QVERIFY(Label1 && Label2);
    QCOMPARE(Label2->text(), u"Version 1.0.0"_s);
    QCOMPARE(Label1->text(),
             u"Quorvale -an application to read encrypted files only, not modify or alter them in any way"_s);
    QVERIFY(Label1->wordWrap());
    QVERIFY(Label1->font().bold());
    QCOMPARE(Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Label2->font().pointSizeF(), 8.25);
    QCOMPARE(child<QLabel>(&dialog, "Image2")->pixmap().size(), QSize(32, 32));
    QVERIFY(child<QLabel>(&dialog, "Image1")->pixmap().isNull());

    QTest::mouseClick(child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

// The help window can be resized, but its controls stay where they were and are cut off when the
// window gets too small. A layout in frmHelp would move them and break this test.
void tst_Dialogs::helpResizable()
{
    frmHelp dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), u"Help"_s);
    QCOMPARE(dialog.size(), QSize(twips::toPixelsX(4680, &dialog), twips::toPixelsY(3195, &dialog)));
    QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(child<QLabel>(&dialog, "Label1")->wordWrap());

    const QList<QWidget *> controls = dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Guards the loops below: a control added to the dialog has to be counted here. The geometries
    // in "before" match this list by index.
    QCOMPARE(controls.size(), 3); // Image2, Label1, Command1
    QList<QRect> before;
    for (QWidget *control : controls)
        before << control->geometry();
    QCOMPARE(child<QPushButton>(&dialog, "Command1")->geometry(),
             twips::toPixels(3480, 2640, 975, 375, &dialog));

    // Both sizes are computed before the loop starts, so the second is half the original and not
    // half the doubled one. At 96 DPI 312 pixels of width become 624 and then 156, which leaves
    // Command1 at x = 232 outside the window.
    for (const QSize size : {dialog.size() * 2, dialog.size() / 2}) {
        dialog.resize(size);
        // The window system may apply a resize later, hence the wait before the geometries are
        // compared.
        QTRY_COMPARE(dialog.size(), size);
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(controls.at(i)->geometry(), before.at(i));
    }

    QTest::mouseClick(child<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void tst_Dialogs::readableOnDarkPalette_data()
{
    QTest::addColumn<bool>("about");
    QTest::addColumn<QColor>("window"); // the desktop's window colour
    QTest::newRow("About, light desktop") << true << QColor(239, 239, 239);
    QTest::newRow("About, dark desktop") << true << QColor(42, 42, 46);
    QTest::newRow("Help, dark desktop") << false << QColor(42, 42, 46);
}

void tst_Dialogs::readableOnDarkPalette()
{
    QFETCH(bool, about);
    QFETCH(QColor, window);

    // WCAG contrast of two colours: 4.5 is readable text.
    auto luminance = [](const QColor &c) {
        auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Ordering the two luminances makes the argument order irrelevant. White on black gives 1.05 /
    // 0.05 = 21. Pure blue reaches about 7.5 on (239, 239, 239) but only about 1.7 on (42, 42,
    // 46), below the limit.
    auto contrast = [&](const QColor &a, const QColor &b) {
        const qreal la = luminance(a), lb = luminance(b);
        return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
    };

    const QPalette saved = QApplication::palette();
    QPalette desktop = saved;
    desktop.setColor(QPalette::Window, window);
    // Gives the pretended desktop a matching text colour: (42, 42, 46) has lightness 44 and gets
    // white, (239, 239, 239) gets black.
    desktop.setColor(QPalette::WindowText, window.lightness() < 128 ? Qt::white : Qt::black);
    // The application palette is shared by all widgets. It is changed before the dialog is built,
    // so that the constructor already meets the desktop's colours.
    QApplication::setPalette(desktop);
    std::unique_ptr<QDialog> dialog;
    if (about)
        dialog = std::make_unique<frmAbout>();
    else
        dialog = std::make_unique<frmHelp>();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The face behind the labels, as painted.
    const QColor face = dialog->grab().toImage().pixelColor(2, 2);
    QApplication::setPalette(saved);
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // Labels without text, such as those that carry a picture, have no text contrast to
        // measure.
        if (label->text().isEmpty())
            continue;
        const QColor text = label->palette().color(QPalette::WindowText);
        QVERIFY2(contrast(text, face) >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(text.name(), face.name())
                                                             .arg(contrast(text, face))));
    }
    dialog->close();
}

void tst_Dialogs::icons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("side");
    // Each name becomes a path in the Qt resources, "open" for example ":/icons/open.png". All of
    // these are 16 pixels square; the one added below is 32.
    for (const char *name : {"open", "save", "saveas", "print", "close", "encrypt", "decrypt", "quorvale16"})
        QTest::newRow(name) << u":/icons/%1.png"_s.arg(QLatin1StringView(name)) << 16;
    QTest::newRow("quorvale") << u":/icons/quorvale.png"_s << 32;
}

void tst_Dialogs::icons()
{
    QFETCH(QString, path);
    QFETCH(int, side);
    // Tells a missing resource from one that exists but cannot be decoded, which would fail at the
    // size check instead.
    QVERIFY(QFile::exists(path));
    const QImage image(path);
    QCOMPARE(image.size(), QSize(side, side));
    // Light grey is the transparent colour: the background is transparent
    // and no opaque light grey is left in the picture.
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb rgb = image.pixel(x, y);
            // The mask strips alpha before the colour is compared. A pixel 0x00C0C0C0 passes
            // because it is fully transparent; 0xFFC0C0C0 fails, and so does the same grey at
            // partial opacity.
            QVERIFY2(qAlpha(rgb) == 0 || (rgb & 0xFFFFFF) != 0xC0C0C0, qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        }
    }
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
