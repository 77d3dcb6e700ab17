// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"
#include "docfile.h"
#include "frmreader.h"
#include "passwordhash.h"
#include "printerobject.h"
#include "readerstatusbar.h"
#include "screenfit.h"
#include "scripteddialogservice.h"
#include "startup.h"
#include "testhelpers.h"
#include "textview.h"
#include "twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using testhelpers::child;
using testhelpers::readAll;
using testhelpers::unicodeBytes;
using testhelpers::writeAll;

namespace {

// init() puts this key into the window's configuration, and the tests call EncryptText with the
// same constant to prepare files and expected text. Both sides must keep using it, or a reader's
// open would decrypt to something other than the plain text. Some tests have a local variable
// called key which hides this one.
const QString key = u"0123456789abcdefghijklmnopqrstu"_s;
const QString password = u"Secret-42"_s;

// Runs action once the next modal dialog is up, then returns control to exec().
void whenModal(std::function<void(QWidget *)> action)
{
    // The zero timer fires from the event loop that the dialog's exec() starts, so whenModal has
    // to be called before the step that opens the dialog. The action must close the dialog, as
    // exec() would otherwise never return. A QVERIFY that fails in here leaves only the lambda:
    // the test is marked failed, but the caller carries on.
    QTimer::singleShot(0, qApp, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(modal);
    });
}

// Searches all descendants of parent and returns the first button whose text is exactly the one
// given, mnemonic ampersand included: "&OK" is found, "OK" is not. Returns null when nothing
// matches, so callers check before clicking.
QAbstractButton *buttonWithText(QWidget *parent, const QString &text)
{
    const auto buttons = parent->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Tests the reader window from outside. Each test function, and each row of a data-driven one,
// gets a new window built by init() around a scripted dialog service, a printer object and a
// temporary folder. A test queues the dialog answers first, then presses a shortcut or calls the
// window directly, and compares the text area, buf, the two status panels and the requests the
// dialog service recorded. Slots ending in _data supply the rows for the slot of the same name.
class tst_frmReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these three by name: initTestCase runs once before everything else, init
    // before each test function or data row, and cleanup after it. Renaming one turns it into an
    // ordinary test.
    void initTestCase();
    void init();
    void cleanup();

    void startUpState();
    void readerRoad();
    void administratorRoad();
    void commandAvailability_data();
    void commandAvailability();
    void toolbarDispatch();
    void openCancelled();
    void openDialogFailed();
    void closeWhileOpening();
    void printDialogFailed();
    void openFlag_data();
    void openFlag();
    void openFailure_data();
    void openFailure();
    void openEmptyFile();
    void openFromCommandLine_data();
    void openFromCommandLine();
    void dropFiles_data();
    void dropFiles();
    void wrongKeyNote_data();
    void wrongKeyNote();
    void saveRule();
    void saveOntoTheShownFile();
    void saveFailure_data();
    void saveFailure();
    void encryptDecryptEmpty();
    void loginWrongAndRight();
    void brokenConfiguration_data();
    void layoutRule_data();
    void layoutRule();
    void layoutAtStartSize();
    void startFrame_data();
    void startFrame();
    void toolbarLooks();
    void printEmptyDocument();
    void printCancelled();
    void printToPdf();
    void printTakesTheViewsHighlights();
    void brokenConfiguration();
    void windowShortcutsWithFindBarOpen_data();
    void windowShortcutsWithFindBarOpen();
    void fieldEditingKeys_data();
    void fieldEditingKeys();
    void helpKey_data();
    void helpKey();

private:
    void showWindow();
    void logIn(const QString &typed);
    void pressOnText(Qt::Key key);
    QString messagePanel() const { return statusBar()->panelText(ReaderStatusBar::MessagePanel); }
    QString sizePanel() const { return statusBar()->panelText(ReaderStatusBar::SizePanel); }
    TextView *text1() const { return child<TextView>(m_window.get(), "Text1"); }
    ReaderStatusBar *statusBar() const { return child<ReaderStatusBar>(m_window.get(), "StatusBar1"); }
    QToolBar *toolbar() const { return child<QToolBar>(m_window.get(), "Toolbar1"); }
    // Any number other than 1 gives the second line, so pass only 1 or 2.
    QFrame *line(int number) const { return child<QFrame>(m_window.get(), number == 1 ? "Line1" : "Line2"); }
    // The toolbar buttons are found by object name, built from the number: 3 gives "button3". The
    // result is null if there is no such button, which startUpState checks for 1 to 7 before other
    // tests rely on them.
    QToolButton *button(int number) const
    {
        return m_window->findChild<QToolButton *>(u"button%1"_s.arg(number));
    }
    QAction *buttonMenuItem(int index) const { return m_window->findChild<QAction *>(u"buttonMenu%1"_s.arg(index)); }
    QAction *action(const char *name) const { return child<QAction>(m_window.get(), name); }
    QMenu *menu(const char *name) const { return child<QMenu>(m_window.get(), name); }

    // Hash of the test password, computed once in initTestCase and then copied into the
    // configuration of every window and into the files of brokenConfiguration.
    QString m_hash;
    // The window works on the dialog service and the printer held here, and its document can be
    // backed by a file in the folder. The members are therefore declared in this order, so that
    // the window is destroyed first and the folder last. Keep m_window at the end.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PrinterObject> m_printer;
    std::unique_ptr<frmReader> m_window;
};

void tst_frmReader::initTestCase()
{
    // The password is hashed a single time, and init() and brokenConfiguration only reuse the
    // result. An empty hash would mean that hashing failed, and no login in the later tests could
    // succeed.
    m_hash = passwordhash::hash(password, passwordhash::Strength::Minimum);
    QVERIFY(!m_hash.isEmpty());
}

void tst_frmReader::init()
{
    testhelpers::failOnWarnings();
    // The folder has to exist before the configuration is filled in, because its path becomes the
    // start folder that the window reports as OpenInitDir and SaveInitDir.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Configuration configuration;
    configuration.key = key;
    configuration.passwordHash = m_hash;
    configuration.startFolder = m_dir->path();
    // administratorRoad depends on this code page: it opens a file with the bytes 0x80 and 0xE9
    // and expects them as the euro sign and an accented e.
    configuration.codePage = u"windows-1252"_s;
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_printer = std::make_unique<PrinterObject>();
    m_window = std::make_unique<frmReader>(configuration, *m_dialogs, *m_printer);
}

void tst_frmReader::cleanup()
{
    // The window goes first, since it uses the printer and the dialog service, and the folder goes
    // last, since an open document may still be tied to a file in it. This is the order the
    // members' destructors would follow too, made explicit because the same test object lives on
    // for the next test.
    m_window.reset();
    m_printer.reset();
    m_dialogs.reset();
    m_dir.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return w->isVisible(); }));
}

void tst_frmReader::showWindow()
{
    // Qt delivers window shortcuts only in the active window, so tests that press keys call this
    // first and wait for activation and for the focus to reach the text area. Tests that call the
    // window's methods directly can leave the window hidden.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(text1()->hasFocus());
}

void tst_frmReader::pressOnText(Qt::Key key)
{
    // Sends Ctrl and the key to the text area, which takes the same way as a user's shortcut. The
    // call returns after the command has run, including any scripted dialog, so results can be
    // compared on the next line.
    QTest::keyClick(text1(), key, Qt::ControlModifier);
}

void tst_frmReader::logIn(const QString &typed)
{
    // The handler is scheduled before the key is pressed because the login dialog blocks inside
    // the key press. It types into the first line edit it finds and clicks OK, which ends the
    // dialog. The typed text is captured by value, as the handler runs later from the event loop.
    whenModal([typed](QWidget *dialog) {
        auto *entry = dialog->findChild<QLineEdit *>();
        QVERIFY(entry);
        QTest::keyClicks(entry, typed);
        QAbstractButton *ok = buttonWithText(dialog, u"&OK"_s);
        QVERIFY(ok);
        ok->click();
    });
    pressOnText(Qt::Key_L);
    // Without a window manager nothing gives the window back its activation.
    m_window->activateWindow();
    // Later key presses need an active window again. Without this wait the next shortcut could be
    // lost and a test would fail far from the cause.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Checks the window as the constructor leaves it, before it is shown: child widgets, panels,
// position, settings taken from the configuration, and the menus.
void tst_frmReader::startUpState()
{
    QCOMPARE(m_window->windowTitle(), u"Quorvale"_s);
    QVERIFY(text1() && statusBar() && toolbar() && line(1) && line(2));
    for (int number = 1; number <= 7; ++number)
        QVERIFY(button(number));
    QVERIFY(buttonMenuItem(1) && buttonMenuItem(2));
    QCOMPARE(sizePanel(), u"0 Bytes"_s);
    QCOMPARE(messagePanel(), u"Ready"_s);
    QCOMPARE(m_window->pos(), QPoint(0, 0));
    // Distances in twips. The offset is the gap that layoutRule expects around the text area, and
    // the two margins are what the printing tests expect to be added to the text area's left and
    // top.
    QCOMPARE(m_window->offset.count, qint16(200));
    QCOMPARE(m_window->xMargin.count, qint16(2835));
    QCOMPARE(m_window->yMargin.count, qint16(3402));
    QCOMPARE(m_window->OpenInitDir, m_dir->path());
    QCOMPARE(m_window->SaveInitDir, m_dir->path());
    QCOMPARE(m_window->keyString, key);
    QVERIFY(!m_window->adminMode);
    QVERIFY(m_window->buf.isEmpty());

    // The menus, their captions and shortcuts, separators included.
    const QList<QPair<QMenu *, QStringList>> menus = {
        {menu("m_file"),
         {u"Open &ASCII|Ctrl+N"_s, u"Open &UNICODE|Ctrl+U"_s, u"&Save|Ctrl+S"_s, u"Sa&ve As|Ctrl+A"_s,
          u"C&lose|Ctrl+Q"_s, u"-"_s, u"&Print|Ctrl+P"_s, u"-"_s, u"E&xit|Ctrl+X"_s}},
        {menu("m_options"), {u"&Encrypt|Ctrl+E"_s, u"&Decrypt|Ctrl+D"_s, u"-"_s, u"&Log In As Admin|Ctrl+L"_s}},
        {menu("m_about"), {u"&Help|"_s, u"-"_s, u"&About Quorvale|"_s}},
    };
    QStringList titles;
    for (const auto &[menu, expected] : menus) {
        // The menus are looked up by object name, so this checks their captions and contents but
        // not the order in which they stand in the menu bar.
        titles << menu->title();
        QStringList actual;
        // Each entry becomes one string, caption then "|" then shortcut, such as "&Save|Ctrl+S",
        // and a separator becomes "-". Comparing whole lists then catches a missing, added or
        // moved entry as well as a changed one. An item without a shortcut ends in the bar, as
        // "&Help|" does.
        for (QAction *action : menu->actions())
            actual << (action->isSeparator() ? u"-"_s
                                             : action->text() + u'|' + action->shortcut().toString());
        QCOMPARE(actual, expected);
    }
    QCOMPARE(titles, (QStringList{u"&File"_s, u"&Options"_s, u"&About"_s}));
}

// The way of an ordinary reader, who is not logged in: open an encrypted UNICODE file and see it
// decrypted, close it, and leave.
void tst_frmReader::readerRoad()
{
    const QString plain = u"2026-12-22 INFO started\r\n2026-12-22 WARN disk 91 %\r\n"_s;
    const QString path = m_dir->filePath(u"published.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(plain, key))));
    showWindow();

    // The answer must be queued before the shortcut, as the dialog is asked for while the key
    // press is being handled. A file dialog with no answer queued counts as cancelled.
    m_dialogs->answerFile(path);
    pressOnText(Qt::Key_U);

    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    const DialogService::FileRequest request = m_dialogs->fileRequests.constFirst();
    QCOMPARE(request.title, u"Open a UNICODE File"_s);
    QCOMPARE(request.nameFilters.constFirst(), u"UNICODE Files (*.uni)"_s);
    QCOMPARE(request.initialFolder, m_dir->path());
    QVERIFY(!request.save);
    QCOMPARE(text1()->text(), plain);
    QCOMPARE(m_window->buf, plain);
    QCOMPARE(messagePanel(), u"published.uni"_s);
    // The size shown is that of the file, with two leading bytes and two for each UTF-16 unit. The
    // text here has 25 + 27 = 52 units, so the panel reads "106 Bytes". Counting the plain text
    // works because encryption keeps the length.
    QCOMPARE(sizePanel(), QString::number(2 + 2 * plain.size()) + u" Bytes"_s);

    // Close drops the document and the current file, keeping its title.
    pressOnText(Qt::Key_Q);
    QVERIFY(text1()->text().isEmpty());
    QVERIFY(m_window->buf.isEmpty());
    QCOMPARE(messagePanel(), u"Ready"_s);
    QCOMPARE(sizePanel(), u"0 Bytes"_s);
    QVERIFY(m_window->CommonDialog1.FileName.isEmpty());
    QCOMPARE(m_window->CommonDialog1.FileTitle, u"published.uni"_s);

    // Exit closes the window without asking anything.
    pressOnText(Qt::Key_X);
    // Closing is polled for rather than checked at once, so the test holds even if the window
    // disappears only after further events.
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty());
}

// The way of an administrator: log in, open an ASCII log, encrypt it, publish it under a new name,
// then decrypt it and save again. The steps build on each other, since the current file changes
// from the source to the published one at Save As.
void tst_frmReader::administratorRoad()
{
    // An ASCII log in windows-1252, with bytes that only that code page knows.
    const QByteArray ascii = "08:00 start\r\n08:01 \x80 42 caf\xE9\r\n";
    // The expected text is written as UTF-8: byte 0x80 of the file is the euro sign in
    // windows-1252 (E2 82 AC here) and 0xE9 is the accented e (C3 A9). Reading the file as Latin-1
    // would get the first one wrong, and reading it as UTF-8 both.
    const QString plain = QString::fromUtf8("08:00 start\r\n08:01 \xE2\x82\xAC 42 caf\xC3\xA9\r\n");
    const QString source = m_dir->filePath(u"today.txt"_s);
    const QString published = m_dir->filePath(u"today.uni"_s);
    QVERIFY(writeAll(source, ascii));
    showWindow();

    logIn(password);
    QVERIFY(m_window->adminMode);
    QVERIFY(m_dialogs->messages.isEmpty());

    m_dialogs->answerFile(source);
    pressOnText(Qt::Key_N);
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests.constLast().title, u"Open an ASCII File"_s);
    QCOMPARE(text1()->text(), plain); // shown as stored, not decrypted
    // An ASCII file counts one byte for each character: 13 + 17 gives "30 Bytes". After Save As
    // below the same text takes 2 + 2 * 30 = 62 bytes as UNICODE.
    QCOMPARE(sizePanel(), QString::number(ascii.size()) + u" Bytes"_s);

    pressOnText(Qt::Key_E);
    // The expected text comes from the same EncryptText function, so this shows that the menu item
    // applies it with the configured key. It says nothing about the cipher itself.
    const QString encrypted = EncryptText(plain, key);
    QCOMPARE(text1()->text(), encrypted);
    QCOMPARE(m_window->buf, encrypted);
    QCOMPARE(messagePanel(), u"today.txt"_s); // Encrypt leaves the panels alone

    m_dialogs->answerFile(published);
    pressOnText(Qt::Key_A);
    const DialogService::FileRequest saveRequest = m_dialogs->fileRequests.constLast();
    QCOMPARE(saveRequest.title, u"Save File"_s);
    QVERIFY(saveRequest.save);
    QCOMPARE(saveRequest.proposedName, source); // the opened file is proposed
    QCOMPARE(readAll(published), unicodeBytes(encrypted));
    QCOMPARE(messagePanel(), u"today.uni"_s);
    QCOMPARE(sizePanel(), QString::number(2 + 2 * plain.size()) + u" Bytes"_s);

    // Decrypt, then the Save rule writes the current file again, without a dialog.
    pressOnText(Qt::Key_D);
    QCOMPARE(text1()->text(), plain);
    // The number of requests is taken before Save and must be the same after it, which proves that
    // no dialog was asked for. Save As made today.uni the current file, so that is where Save
    // writes.
    const qsizetype requests = m_dialogs->fileRequests.size();
    pressOnText(Qt::Key_S);
    QCOMPARE(m_dialogs->fileRequests.size(), requests);
    QCOMPARE(readAll(published), unicodeBytes(plain));
    // The ASCII original must be untouched byte for byte: neither Save As nor the later Save may
    // write back to the file that was first opened.
    QCOMPARE(readAll(source), ascii);
}

// Each row presses one shortcut with a document shown. A reader keeps only Ctrl+U among those
// tried here, while an administrator has all six. Only Encrypt and Decrypt change the text,
// because the dialogs that the other keys open are cancelled.
void tst_frmReader::commandAvailability_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialogTitle"); // the dialog the key opens, or empty
    QTest::addColumn<bool>("textChanges");

    QTest::newRow("reader Ctrl+E") << false << int(Qt::Key_E) << QString() << false;
    QTest::newRow("reader Ctrl+D") << false << int(Qt::Key_D) << QString() << false;
    QTest::newRow("reader Ctrl+N") << false << int(Qt::Key_N) << QString() << false;
    QTest::newRow("reader Ctrl+S") << false << int(Qt::Key_S) << QString() << false;
    QTest::newRow("reader Ctrl+A") << false << int(Qt::Key_A) << QString() << false;
    QTest::newRow("reader Ctrl+U") << false << int(Qt::Key_U) << u"Open a UNICODE File"_s << false;
    QTest::newRow("admin Ctrl+E") << true << int(Qt::Key_E) << QString() << true;
    QTest::newRow("admin Ctrl+D") << true << int(Qt::Key_D) << QString() << true;
    QTest::newRow("admin Ctrl+N") << true << int(Qt::Key_N) << u"Open an ASCII File"_s << false;
    QTest::newRow("admin Ctrl+A") << true << int(Qt::Key_A) << u"Save File"_s << false;
    // No dialog is expected since the document was opened from a file, which makes it the current
    // file that Save writes to.
    QTest::newRow("admin Ctrl+S saves at once") << true << int(Qt::Key_S) << QString() << false;
    QTest::newRow("admin Ctrl+U") << true << int(Qt::Key_U) << u"Open a UNICODE File"_s << false;
}

void tst_frmReader::commandAvailability()
{
    QFETCH(bool, admin);
    QFETCH(int, key);
    QFETCH(QString, dialogTitle);
    QFETCH(bool, textChanges);

    const QString path = m_dir->filePath(u"doc.uni"_s);
    // The file holds text that was never encrypted, and it is opened as a reader, so what is shown
    // is the result of decrypting it. That does not matter here: the test compares the text only
    // with itself before and after the key.
    QVERIFY(writeAll(path, unicodeBytes(u"some text"_s)));
    showWindow();
    m_dialogs->answerFile(path);
    pressOnText(Qt::Key_U);
    const QString shown = text1()->text();
    QVERIFY(!shown.isEmpty());
    if (admin)
        m_window->switchToAdminMode();
    // The open above left a request in the list. It is cleared so that whatever is found there
    // later comes from the key under test.
    m_dialogs->fileRequests.clear();

    // Every dialog is cancelled, so only what the key itself does shows.
    pressOnText(Qt::Key(key));
    // Both sides must be empty or both filled, so a row fails when an expected dialog does not
    // come and also when an unexpected one does.
    QCOMPARE(m_dialogs->fileRequests.isEmpty(), dialogTitle.isEmpty());
    if (!dialogTitle.isEmpty())
        QCOMPARE(m_dialogs->fileRequests.constFirst().title, dialogTitle);
    QCOMPARE(text1()->text() != shown, textChanges);

    // The toolbar and the drop-down follow the same rule.
    for (int number : {2, 3, 6, 7})
        QCOMPARE(button(number)->isEnabled(), admin);
    for (int number : {1, 4, 5})
        QVERIFY(button(number)->isEnabled());
    QCOMPARE(buttonMenuItem(1)->isEnabled(), admin);
    QVERIFY(buttonMenuItem(2)->isEnabled());
}

// Clicks through the toolbar in administrator mode. Each click works on what the one before it
// left, so the order matters: the open gives encrypted text, Decrypt makes it plain, and Encrypt
// turns it back.
void tst_frmReader::toolbarDispatch()
{
    const QString plain = u"abc"_s;
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(plain, key))));
    showWindow();
    m_window->switchToAdminMode();

    // The face of button 1 does nothing; its drop-down items open files.
    button(1)->click();
    QVERIFY(m_dialogs->fileRequests.isEmpty());
    m_dialogs->answerFile(path);
    buttonMenuItem(2)->trigger();
    QCOMPARE(m_dialogs->fileRequests.constLast().title, u"Open a UNICODE File"_s);
    QCOMPARE(text1()->text(), EncryptText(plain, key)); // administrator: as stored
    // No answer is queued for this dialog, so it is cancelled. The document from the open before
    // stays in place, and the Decrypt click that follows still has text to work on.
    buttonMenuItem(1)->trigger();
    QCOMPARE(m_dialogs->fileRequests.constLast().title, u"Open an ASCII File"_s);

    button(7)->click(); // Decrypt
    QCOMPARE(text1()->text(), plain);
    button(6)->click(); // Encrypt
    QCOMPARE(text1()->text(), EncryptText(plain, key));
    button(3)->click(); // Save As, cancelled
    QCOMPARE(m_dialogs->fileRequests.constLast().title, u"Save File"_s);
    button(5)->click(); // Close
    QVERIFY(text1()->text().isEmpty());

    // Dispatch is by caption, exactly; anything else does nothing.
    const qsizetype requests = m_dialogs->fileRequests.size();
    // None of these three calls may do anything: "save" differs from the caption "Save" in case,
    // "Open File" is the caption of the button that only carries a menu, and the drop-down has
    // items 1 and 2 but no 3.
    m_window->Toolbar1_ButtonClick(u"save"_s);
    m_window->Toolbar1_ButtonClick(u"Open File"_s);
    m_window->Toolbar1_ButtonMenuClick(3);
    QCOMPARE(m_dialogs->fileRequests.size(), requests);

    const QStringList captions = {u"Open File"_s, u"Save"_s, u"Save As"_s, u"Print"_s,
                                  u"Close"_s, u"Encrypt"_s, u"Decrypt"_s};
    for (int number = 1; number <= 7; ++number)
        QCOMPARE(button(number)->text(), captions.at(number - 1));
    // In this mode the button's face and its arrow are separate, which is why a click on the face
    // can do nothing while the arrow opens the menu.
    QCOMPARE(button(1)->popupMode(), QToolButton::MenuButtonPopup);
}

// Cancelling leaves the document, its size and the current file as they were, but the message
// panel keeps the "Opening" text that was put there before the dialog. That text carries the title
// of the current file: none after the first cancel, first.uni after the second.
void tst_frmReader::openCancelled()
{
    const QString path = m_dir->filePath(u"first.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"first"_s, key))));
    showWindow();

    pressOnText(Qt::Key_U); // cancelled, nothing chosen before
    QCOMPARE(messagePanel(), u"Opening ..."_s);
    QCOMPARE(sizePanel(), u"0 Bytes"_s);

    m_dialogs->answerFile(path);
    pressOnText(Qt::Key_U);
    const QString size = sizePanel();
    pressOnText(Qt::Key_U); // cancelled again
    QCOMPARE(messagePanel(), u"Opening first.uni..."_s);
    QCOMPARE(sizePanel(), size);
    QCOMPARE(text1()->text(), u"first"_s);
    QCOMPARE(m_window->buf, u"first"_s);
    QCOMPARE(m_window->CommonDialog1.FileName, path);
    // The dialog proposes the current file.
    QCOMPARE(m_dialogs->fileRequests.constLast().proposedName, path);
}

void tst_frmReader::openDialogFailed()
{
    // A dialog that breaks down is no cancel: the open goes on with the
    // current file, read afresh, so its text is shown decrypted once.
    const QString path = m_dir->filePath(u"first.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"first"_s, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // A failure has to be queued explicitly. Without an answer the dialog would count as
    // cancelled, and the open would stop there instead of going on with first.uni.
    m_dialogs->answerFile(DialogResult::Failed);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // Decrypting the text already shown, instead of reading the file again, would turn "first"
    // into something else, so this comparison catches a second decryption.
    QCOMPARE(m_window->buf, u"first"_s);
    QCOMPARE(messagePanel(), u"first.uni"_s);
    QCOMPARE(m_window->CommonDialog1.FileName, path);
}

void tst_frmReader::closeWhileOpening()
{
    // Close, chosen while "Opening ..." is painted, wins: nothing is read.
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"text"_s, key))));
    m_dialogs->answerFile(path);
    // The call is queued, not made at once. Nothing after OpenFile runs the event loop before the
    // checks, so Close can only take effect from inside OpenFile, while it handles events to paint
    // its message. OpenFile must then notice that the document was closed and stop.
    QMetaObject::invokeMethod(m_window.get(), &frmReader::CloseFile, Qt::QueuedConnection);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QVERIFY(m_window->buf.isEmpty());
    QVERIFY(text1()->text().isEmpty());
    QCOMPARE(messagePanel(), u"Ready"_s);
    QCOMPARE(sizePanel(), u"0 Bytes"_s);
}

void tst_frmReader::printDialogFailed()
{
    // A failed print dialog still prepares the printer, but prints nothing.
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"to print"_s, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    const QString pdf = m_dir->filePath(u"never.pdf"_s);
    // Output is directed to a file so that printing by mistake would leave a trace: the PDF would
    // exist at the end.
    m_printer->printer().setOutputFormat(QPrinter::PdfFormat);
    m_printer->printer().setOutputFileName(pdf);
    m_dialogs->answerPrinter(DialogResult::Failed);
    m_window->PrintFile();
    // The position and the font are already set although the dialog failed. This is the difference
    // from a cancelled dialog, which leaves the printer unchanged, as printCancelled shows.
    QCOMPARE(m_printer->CurrentX, float(m_window->text1Twips().left()) + 2835);
    QCOMPARE(m_printer->FontName, text1()->font().family());
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// The flag 1 means UNICODE and any other value tried here, 2 and -1 included, is treated as ASCII.
void tst_frmReader::openFlag_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstFilter");

    QTest::newRow("0 ASCII") << 0 << u"Open an ASCII File"_s << u"ASCII Files (*.txt)"_s;
    QTest::newRow("1 UNICODE") << 1 << u"Open a UNICODE File"_s << u"UNICODE Files (*.uni)"_s;
    QTest::newRow("2 as ASCII") << 2 << u"Open an ASCII File"_s << u"ASCII Files (*.txt)"_s;
    QTest::newRow("-1 as ASCII") << -1 << u"Open an ASCII File"_s << u"ASCII Files (*.txt)"_s;
}

void tst_frmReader::openFlag()
{
    QFETCH(int, flag);
    QFETCH(QString, title);
    QFETCH(QString, firstFilter);

    const qint32 value = flag;
    // The dialog has no answer and is cancelled, so nothing is opened. The test looks only at the
    // request: its title, and the filters with the chosen kind first, the other kind second and
    // all files last.
    m_window->OpenFile(value);
    QCOMPARE(value, flag);
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests.constFirst().title, title);
    QCOMPARE(m_dialogs->fileRequests.constFirst().nameFilters,
             (QStringList{firstFilter, flag == 1 ? u"ASCII Files (*.txt)"_s : u"UNICODE Files (*.uni)"_s,
                          u"All Files (*)"_s}));
}

void tst_frmReader::openFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reasonPart");

    // Both names fail on reading for reasons that do not depend on file permissions, so the rows
    // also hold when the tests run as a user who may read everything.
    QTest::newRow("a folder") << u"folder"_s << u"folder"_s;
    QTest::newRow("below a regular file") << u"plain.txt/inside.uni"_s << QString();
}

void tst_frmReader::openFailure()
{
    QFETCH(QString, name);
    QFETCH(QString, reasonPart);

    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    QVERIFY(writeAll(m_dir->filePath(u"plain.txt"_s), "x"));
    const QString good = m_dir->filePath(u"good.uni"_s);
    QVERIFY(writeAll(good, unicodeBytes(EncryptText(u"previous document"_s, key))));
    // A good document is opened first, so that the failure has something to clear. With an empty
    // window the checks for an empty buf would pass even if the old text were kept.
    m_dialogs->answerFile(good);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QCOMPARE(m_window->buf, u"previous document"_s);

    // A failed read shows the failure: no document, and the previous one is
    // not decrypted a second time.
    const QString bad = m_dir->filePath(name);
    m_dialogs->answerFile(bad);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QVERIFY(m_window->buf.isEmpty());
    QVERIFY(text1()->text().isEmpty());
    // The message names the file without its folder: for plain.txt/inside.uni it starts with
    // "Cannot open inside.uni: ". The check on the length below makes sure that a reason follows
    // the colon.
    const QString expectedStart = u"Cannot open "_s + QFileInfo(bad).fileName() + u": "_s;
    QVERIFY2(messagePanel().startsWith(expectedStart), qPrintable(messagePanel()));
    QVERIFY(messagePanel().size() > expectedStart.size());
    QVERIFY2(messagePanel().contains(reasonPart), qPrintable(messagePanel()));
    // A failed open is reported in the status bar alone, unlike a failed save, which shows a
    // message box (see saveFailure).
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_frmReader::openEmptyFile()
{
    // A name typed in the dialog that does not exist is created empty and
    // opens as an empty document.
    const QString path = m_dir->filePath(u"new.uni"_s);
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // The file is there after the open, so opening through the dialog creates it. A path given to
    // openUnicodeFile is treated differently: openFromCommandLine expects a missing file to be
    // reported and not created.
    QVERIFY(QFile::exists(path));
    QVERIFY(m_window->buf.isEmpty());
    QCOMPARE(messagePanel(), u"new.uni"_s);
    QCOMPARE(sizePanel(), u"0 Bytes"_s);
}

void tst_frmReader::openFromCommandLine_data()
{
    QTest::addColumn<QString>("name"); // relative to the temporary folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("current"); // whether it becomes the current file

    QTest::newRow("a document") << u"published.uni"_s << u"published.uni"_s << u"plain log\r\n"_s << true;
    QTest::newRow("a missing file: reported, not created")
        << u"missing.uni"_s << u"Cannot open missing.uni: there is no such file"_s << QString() << false;
    // A folder does exist, so it becomes the current file even though reading it fails. The
    // missing file above does not. The message is given only up to the colon, and the test
    // compares just the start.
    QTest::newRow("a folder") << u"folder"_s << u"Cannot open folder: "_s << QString() << true;
}

void tst_frmReader::openFromCommandLine()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, current);

    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    QVERIFY(writeAll(m_dir->filePath(u"published.uni"_s), unicodeBytes(EncryptText(u"plain log\r\n"_s, key))));
    const QString path = m_dir->filePath(name);
    showWindow();
    // The path goes straight to the window without a file dialog, which is why the list of
    // requests must still be empty at the end.
    m_window->openUnicodeFile(path);

    QVERIFY2(messagePanel().startsWith(message), qPrintable(messagePanel()));
    QCOMPARE(text1()->text(), text);
    QCOMPARE(m_window->buf, text);
    QCOMPARE(m_window->CommonDialog1.FileName, current ? path : QString());
    QCOMPARE(m_window->CommonDialog1.FileTitle, current ? name : QString());
    QVERIFY(m_dialogs->fileRequests.isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(QFileInfo::exists(path), name != "missing.uni"_L1);
    if (current) // Ctrl+U then proposes it, as after any open
        QCOMPARE(sizePanel().endsWith(u" Bytes"_s), true);
}

void tst_frmReader::dropFiles_data()
{
    // An empty list stands for a drag that carries plain text in place of URLs.
    QTest::addColumn<QStringList>("urls"); // local files below the temporary folder, or full URLs
    QTest::addColumn<bool>("accepted");

    QTest::newRow("one document") << QStringList{u"published.uni"_s} << true;
    QTest::newRow("two documents") << QStringList{u"published.uni"_s, u"other.uni"_s} << false;
    QTest::newRow("a folder") << QStringList{u"folder"_s} << false;
    QTest::newRow("a web address") << QStringList{u"https://example.org/published.uni"_s} << false;
    QTest::newRow("text, not a file") << QStringList{} << false;
}

void tst_frmReader::dropFiles()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);

    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    // Each document holds its own name as its text, so the text shown after the drop tells which
    // of the two files was opened.
    for (const QString &name : {u"published.uni"_s, u"other.uni"_s})
        QVERIFY(writeAll(m_dir->filePath(name), unicodeBytes(EncryptText(name, key))));
    showWindow();

    QMimeData mime;
    QList<QUrl> list;
    // An entry with a colon is taken as a complete URL, and anything else as the name of a file in
    // the temporary folder. Test names must therefore not contain a colon.
    for (const QString &url : urls)
        list << (url.contains(u':') ? QUrl(url) : QUrl::fromLocalFile(m_dir->filePath(url)));
    if (list.isEmpty())
        mime.setText(u"published.uni"_s);
    else
        mime.setUrls(list);

    // Dropped on the text, whose window takes the drop.
    QWidget *target = text1()->viewport();
    const QPoint where = target->rect().center();
    // The drag is imitated by sending the events directly to the viewport, the widget that would
    // be under the mouse. They must pass from there to the window, so the test also covers that
    // the text area does not keep them for itself.
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // After a refused drag Qt sends no drop event, so there is nothing further to test for these
    // rows.
    if (!accepted)
        return;
    QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    // The text is polled for, so the test accepts a window that opens the file only after the drop
    // event has returned.
    QTRY_COMPARE(text1()->text(), u"published.uni"_s);
    QCOMPARE(m_window->CommonDialog1.FileName, m_dir->filePath(u"published.uni"_s));
    QCOMPARE(messagePanel(), u"published.uni"_s);
}

// The note is meant for a reader whose decrypted text makes no sense. An administrator sees files
// as stored, so scrambled text is normal there and no note is expected.
void tst_frmReader::wrongKeyNote_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("encryptedWith");
    QTest::addColumn<bool>("note");

    const QString otherKey = u"zyxwvutsrqponmlkjihgfedcba98765"_s;
    QTest::newRow("reader, the installation's key") << false << key << false;
    QTest::newRow("reader, another key") << false << otherKey << true;
    QTest::newRow("administrator, another key: shown as stored") << true << otherKey << false;
}

void tst_frmReader::wrongKeyNote()
{
    QFETCH(bool, admin);
    QFETCH(QString, encryptedWith);
    QFETCH(bool, note);

    // Uses a log from the examples folder, whose path the build supplies as a macro that is joined
    // to the file name at compile time. Whether a text looks like text is a judgement about its
    // content, so the test takes a realistic log rather than a word or two.
    const QByteArray log = readAll(QStringLiteral(QUORVALE_EXAMPLES_DIR "/backup-job.txt"));
    QVERIFY(!log.isEmpty());
    const QString plain = QString::fromUtf8(log);
    const QString path = m_dir->filePath(u"published.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(plain, encryptedWith))));
    if (admin)
        m_window->switchToAdminMode();
    InfoBar *bar = text1()->infoBar();
    const QString expected = u"This does not look like text: was it encrypted with another key?"_s;

    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QCOMPARE(bar->topics().isEmpty(), !note);
    if (note)
        QCOMPARE(bar->text(bar->topics().constFirst()), expected);
    // Nothing else changes: the panels and the text are what an open gives.
    QCOMPARE(messagePanel(), u"published.uni"_s);
    // Decrypting with the wrong key changes the characters but not their number, so the size must
    // match in all three rows.
    QCOMPARE(text1()->text().size(), plain.size());

    // The next open and Close take the note away.
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // Opening the same file again must leave one note, not two: the old one is removed before the
    // new one is added.
    QCOMPARE(bar->topics().size(), note ? 1 : 0);
    m_window->CloseFile();
    QVERIFY(bar->topics().isEmpty());
}

void tst_frmReader::saveRule()
{
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(u"stored"_s)));
    m_window->switchToAdminMode();

    // No document: neither branch shows a dialog.
    m_window->SaveRule();
    // Save As is called directly here, since with no document it must not even ask for a name.
    m_window->ShowDialogThenSaveFile();
    QVERIFY(m_dialogs->fileRequests.isEmpty());

    m_dialogs->answerFile(path);
    // In administrator mode the open shows the file as stored, so "stored" is the text that
    // EncryptFile then works on.
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    m_window->EncryptFile();

    // A current file: written at once, as UNICODE, without a dialog.
    m_window->SaveRule();
    // The single request is the one from the open above, so Save asked for nothing. The counts
    // further down go on from here: 2 after the cancelled Save As, 3 after the failed one, and
    // still 3 after Save without a document.
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(readAll(path), unicodeBytes(EncryptText(u"stored"_s, key)));

    // Save As cancelled: nothing written, the current file kept.
    m_window->DecryptFile();
    m_window->ShowDialogThenSaveFile();
    QCOMPARE(m_dialogs->fileRequests.size(), 2);
    // The text was decrypted just before, so the window and the file now differ. If the cancelled
    // dialog still led to a write, the file would hold the plain text.
    QCOMPARE(readAll(path), unicodeBytes(EncryptText(u"stored"_s, key)));
    QCOMPARE(m_window->CommonDialog1.FileName, path);

    // A dialog that fails writes nothing either.
    m_dialogs->answerFile(DialogResult::Failed);
    m_window->ShowDialogThenSaveFile();
    QCOMPARE(readAll(path), unicodeBytes(EncryptText(u"stored"_s, key)));

    // After Close the Save rule turns to the dialog branch, which sees no text.
    m_window->CloseFile();
    m_window->SaveRule();
    QCOMPARE(m_dialogs->fileRequests.size(), 3);
}

// A document read from its file is saved onto that file: the save streams
// what is shown, and the window then reads the new file, which holds it.
void tst_frmReader::saveOntoTheShownFile()
{
    const QString path = m_dir->filePath(u"big.uni"_s);
    // 25 characters repeated 20000 times give 500000 characters, or a file of 1000002 bytes. The
    // "%1" is plain text here, as no arg() is applied.
    const QString plain = u"12:00:00 worker %1 ready\n"_s.repeated(20000);
    QVERIFY(writeAll(path, unicodeBytes(plain)));
    m_window->switchToAdminMode();
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // A precondition of the test: the buffer must read from the file instead of holding a copy.
    // Only then can overwriting the file disturb the text that is being saved.
    QVERIFY(m_window->buf.isInFile());
    const auto opened = m_window->buf.document().file();
    m_window->EncryptFile();
    m_window->SaveRule();
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(readAll(path), unicodeBytes(EncryptText(plain, key)));
    // After the save the document must refer to the newly written file. If it still used the one
    // it had opened, it would show the contents from before the save.
    QVERIFY(m_window->buf.document().file() != opened);
    // Compared again after the save, and once more after Decrypt, to show that the window can
    // still read its whole text from the new file and apply the cipher to it.
    QCOMPARE(m_window->buf, EncryptText(plain, key));
    m_window->DecryptFile();
    QCOMPARE(text1()->text(), plain);
}

// Three targets that cannot be written: the folder is missing, the supposed folder is a regular
// file, and the name itself belongs to a folder.
void tst_frmReader::saveFailure_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << u"missing/doc.uni"_s;
    QTest::newRow("parent is a file") << u"plain.txt/doc.uni"_s;
    QTest::newRow("target is a folder") << u"folder"_s;
}

void tst_frmReader::saveFailure()
{
    QFETCH(QString, target);

    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    QVERIFY(writeAll(m_dir->filePath(u"plain.txt"_s), "x"));
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(u"stored"_s)));
    m_window->switchToAdminMode();
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    const QString message = messagePanel();
    const QString size = sizePanel();

    // Through Save As: a message names the file; nothing else changes.
    const QString bad = m_dir->filePath(target);
    m_dialogs->answerFile(bad);
    m_window->ShowDialogThenSaveFile();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().icon, DialogService::Icon::Error);
    // The message must hold the full path, not just the file name, so the user can see which place
    // was refused.
    QVERIFY2(m_dialogs->messages.constFirst().text.contains(bad), qPrintable(m_dialogs->messages.constFirst().text));
    QCOMPARE(messagePanel(), message);
    QCOMPARE(sizePanel(), size);
    QCOMPARE(text1()->text(), u"stored"_s);

    // Through the Save rule, now aimed at the bad name: reported the same way.
    m_window->SaveRule();
    QCOMPARE(m_dialogs->messages.size(), 2);
    // The earlier document must survive both failures. Save went to the bad name that Save As had
    // left as the current file, not back to doc.uni.
    QCOMPARE(readAll(path), unicodeBytes(u"stored"_s));
}

// Both commands must cope with no document: the text stays empty and the panels keep their
// start-up values.
void tst_frmReader::encryptDecryptEmpty()
{
    m_window->switchToAdminMode();
    m_window->EncryptFile();
    m_window->DecryptFile();
    QVERIFY(m_window->buf.isEmpty());
    QVERIFY(text1()->text().isEmpty());
    QCOMPARE(messagePanel(), u"Ready"_s);
    QCOMPARE(sizePanel(), u"0 Bytes"_s);
}

void tst_frmReader::loginWrongAndRight()
{
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"shown"_s, key))));
    showWindow();
    m_dialogs->answerFile(path);
    pressOnText(Qt::Key_U);

    // The same password in capitals must be refused, so the comparison is case-sensitive. The
    // failure is told through the dialog service, and the administrator's menu items stay
    // disabled.
    logIn(password.toUpper());
    QVERIFY(!m_window->adminMode);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().text, u"Login failed :-("_s);
    QVERIFY(!action("m_encrypt")->isEnabled());

    logIn(password);
    QVERIFY(m_window->adminMode);
    // Still the one message from the failed attempt: a successful login shows none.
    QCOMPARE(m_dialogs->messages.size(), 1);
    for (QAction *action : {action("m_encrypt"), action("m_decrypt"), action("m_open_a"), action("m_save"),
                            action("m_saveas")})
        QVERIFY(action->isEnabled());
    QCOMPARE(text1()->text(), u"shown"_s); // the document is not re-read

    // A wrong password later leaves administrator mode in place.
    logIn(u"nope"_s);
    QVERIFY(m_window->adminMode);
}

void tst_frmReader::brokenConfiguration_data()
{
    QTest::addColumn<QString>("contents"); // empty: no file at all
    QTest::addColumn<QString>("setting");

    const QString folder = u"startFolder=/tmp\n"_s;
    // Without a file the reader is sent to the administrator for the key
    // documents were encrypted with; init is for a new installation only.
    QTest::newRow("no file") << QString() << u"Ask your administrator"_s;
    // HASH is a placeholder that brokenConfiguration replaces with the real hash. Each row breaks
    // one setting and keeps the others valid, so the error can only be about the setting named in
    // the last column.
    QTest::newRow("no key") << u"[admin]\npasswordHash=HASH\n[files]\n"_s + folder << u"cipher/key"_s;
    QTest::newRow("empty key") << u"[cipher]\nkey=\n[admin]\npasswordHash=HASH\n[files]\n"_s + folder
                               << u"cipher/key"_s;
    QTest::newRow("bad hash") << u"[cipher]\nkey=k\n[admin]\npasswordHash=plain-password\n[files]\n"_s + folder
                              << u"admin/passwordHash"_s;
    // The folder is given as "logs", without a leading slash. A relative path must be refused.
    QTest::newRow("relative start folder")
        << u"[cipher]\nkey=k\n[admin]\npasswordHash=HASH\n[files]\nstartFolder=logs\n"_s
        << u"files/startFolder"_s;
}

void tst_frmReader::brokenConfiguration()
{
    QFETCH(QString, contents);
    QFETCH(QString, setting);

    const QString file = m_dir->filePath(u"quorvale.conf"_s);
    if (!contents.isEmpty()) {
        // The replacement is case-sensitive, so it changes the placeholder HASH but leaves the
        // setting's name, passwordHash, alone. The hash is written in double quotes.
        contents.replace(u"HASH"_s, u'"' + m_hash + u'"');
        QVERIFY(writeAll(file, contents.toUtf8()));
    }
    // A broken configuration gives no value and exactly one error message. The message has to name
    // the file and the setting concerned, and the command that helps.
    const std::optional<Configuration> loaded = loadConfigurationOrExplain(ConfigurationStore(file), *m_dialogs);
    QVERIFY(!loaded);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const ScriptedDialogService::Message message = m_dialogs->messages.constFirst();
    QCOMPARE(message.icon, DialogService::Icon::Error);
    QVERIFY2(message.text.contains(file), qPrintable(message.text));
    QVERIFY2(message.text.contains(setting), qPrintable(message.text));
    // The command may carry a --config option between its name and init, so both "quorvale-admin
    // init" and "quorvale-admin --config /some/path init" match. The path may not contain spaces.
    static const QRegularExpression fix(u"quorvale-admin( --config \\S+)? init"_s);
    QVERIFY2(message.text.contains(fix), qPrintable(message.text));
}

void tst_frmReader::layoutRule_data()
{
    // Client sizes in twips, laid out one after the other from a first size
    // of 6000 x 5000; the expected text area width and height after the last.
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<float>("width");
    // Given as a difference because the height also depends on the toolbar and the status bar,
    // whose sizes vary with the style and the font.
    QTest::addColumn<float>("heightBelowFirst"); // text area height minus the first size's

    const QSizeF first(6000, 5000);
    // The text area is as wide as the client area less 200 twips on each side: 6000 - 400 = 5600,
    // and 7000 - 400 = 6600 in the next row.
    QTest::newRow("ordinary") << QList<QSizeF>{first} << 5600.0f << 0.0f;
    QTest::newRow("wider and taller") << QList<QSizeF>{first, {7000, 5500}} << 6600.0f << 500.0f;
    // 400 - 400 is exactly 0, and the width becomes 1. In the next row 300 - 400 is negative, and
    // then the width of the step before is kept. The two cases sit side by side to pin down the
    // border between them.
    QTest::newRow("width computes exactly 0") << QList<QSizeF>{first, {400, 5000}} << 1.0f << 0.0f;
    QTest::newRow("negative width keeps the width") << QList<QSizeF>{first, {300, 5000}} << 5600.0f << 0.0f;
    // From a height of 100 the two gaps alone take 400, so the result is negative whatever the
    // bars measure, and the earlier height stays.
    QTest::newRow("negative height keeps the height") << QList<QSizeF>{first, {6000, 100}} << 5600.0f << 0.0f;
    QTest::newRow("minimised keeps the size") << QList<QSizeF>{first, {0, 0}} << 5600.0f << 0.0f;
    QTest::newRow("minimised and restored") << QList<QSizeF>{first, {0, 0}, first} << 5600.0f << 0.0f;
}

void tst_frmReader::layoutRule()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(float, width);
    QFETCH(float, heightBelowFirst);

    const float toolbarTwips = float(twips::fromPixelsY(toolbar()->height(), m_window.get()));
    const float statusTwips = float(twips::fromPixelsY(statusBar()->height(), m_window.get()));
    // The sizes are applied in turn to the same window, because the rule has a memory: a size that
    // cannot be used leaves the text area as the size before it made it.
    for (const QSizeF &size : sizes)
        m_window->layoutClientArea(float(size.width()), float(size.height()));

    const QRectF text1 = m_window->text1Twips();
    QCOMPARE(text1.left(), 200.0);
    QCOMPARE(float(text1.top()), toolbarTwips + 200);
    QCOMPARE(float(text1.width()), width);
    // 5000 is the height of the first size in each row. From it go the toolbar, a gap of 200 above
    // and below, and the status bar; the row's difference is then added.
    QCOMPARE(float(text1.height()), 5000 - toolbarTwips - 400 - statusTwips + heightBelowFirst);

    // The separator lines span the last client width at fixed heights.
    const float last = float(sizes.constLast().width());
    QCOMPARE(m_window->line1Twips(), QLineF(0, 630, last, 630));
    QCOMPARE(m_window->line2Twips(), QLineF(0, 650, last, 650));
    // ...and so do the widgets that draw them (none while minimised).
    for (const QFrame *line : {line(1), line(2)})
        QCOMPARE(line->width(), twips::toPixelsX(last, m_window.get()));
}

void tst_frmReader::layoutAtStartSize()
{
    showWindow();
    // 8500 twips wide outside, 600 pixels high outside, at the top-left
    // corner; no more than the screen's available area, and inside it (the
    // test also runs at a scale factor of 2, where the offscreen screen is
    // too small for it, and on a screen that begins 40 pixels down).
    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY(available.contains(m_window->frameGeometry()));
    // The window goes to the origin unless the available area begins further right or down. On the
    // screen that begins 40 pixels down the expected corner is (0, 40).
    QCOMPARE(m_window->frameGeometry().topLeft(), QPoint(std::max(0, available.left()), std::max(0, available.top())));
    QCOMPARE(m_window->frameGeometry().height(), std::min(600, available.height()));
    // Twips depend on the resolution: at 96 dots per inch a pixel is 15 twips, so 8500 twips are
    // about 567 pixels, the width that startFrame_data uses. On a narrower screen the available
    // width counts instead.
    QCOMPARE(m_window->frameGeometry().width(), std::min(twips::toPixelsX(8500, m_window.get()), available.width()));

    const float scaleWidth = float(twips::fromPixelsX(m_window->centralWidget()->width(), m_window.get()));
    // The same rule as in layoutRule, now with the real client width after the window has been
    // shown: 200 twips are left free on either side.
    QCOMPARE(float(m_window->text1Twips().width()), scaleWidth - 400);
    QCOMPARE(text1()->x(), twips::toPixelsX(200, m_window.get()));
    QCOMPARE(line(1)->y(), twips::toPixelsY(630, m_window.get()));
    QCOMPARE(line(2)->y(), twips::toPixelsY(650, m_window.get()));
    QCOMPARE(line(1)->width(), m_window->centralWidget()->width());
    // Compares real pixel positions, so rounding from twips must not make the text area overlap
    // the status bar or the toolbar.
    QVERIFY(text1()->geometry().bottom() < statusBar()->geometry().top());
    QVERIFY(text1()->geometry().top() > toolbar()->geometry().bottom());
}

// Rows for a frame of 567 x 600. It is cut to the available area where that is smaller, then
// placed as near to the origin as the area allows.
void tst_frmReader::startFrame_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QSize start(567, 600);
    QTest::newRow("room enough: the origin, the size asked for")
        << start << QRect(0, 0, 1280, 800) << QRect(0, 0, 567, 600);
    // The area starts at y = 20 and is 480 high, so the height is cut from 600 to 480 and the
    // frame moves down to 20. The width of 567 fits into 800 and stays.
    QTest::newRow("1600x1000 at scale 2 with a panel along the top")
        << start << QRect(0, 20, 800, 480) << QRect(0, 20, 567, 480);
    QTest::newRow("panel along the left") << start << QRect(48, 0, 1232, 800) << QRect(48, 0, 567, 600);
    QTest::newRow("panels on every side") << start << QRect(10, 30, 500, 400) << QRect(10, 30, 500, 400);
    QTest::newRow("exactly as large") << start << QRect(0, 0, 567, 600) << QRect(0, 0, 567, 600);
    QTest::newRow("screen right of the origin") << start << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 567, 600);
    // The area runs from y = -1080 up to 0. A frame 600 high that must stay inside can start at
    // -600 at the lowest, and that is the position nearest to the origin.
    QTest::newRow("screen above the origin: as near it as fits")
        << start << QRect(0, -1080, 1920, 1080) << QRect(0, -600, 567, 600);
    // With an empty area there is nothing to fit into: the size asked for is used at the origin.
    // The test then leaves out the check that the frame lies inside the area.
    QTest::newRow("no screen") << start << QRect() << QRect(0, 0, 567, 600);
}

// Where the window's frame goes at start-up, for screens of every shape.
void tst_frmReader::startFrame()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect frame = screenfit::startFrame(wanted, available);
    QCOMPARE(frame, expected);
    if (!available.isEmpty())
        QVERIFY(available.contains(frame));
}

void tst_frmReader::toolbarLooks()
{
    const QStringList tooltips = {u"Open a simple text file"_s, u"Save file"_s, u"Save file as"_s,
                                  u"Print current file"_s, u"Close current file"_s, u"Ecrypt current file"_s,
                                  u"Decrypt current file"_s};
    const QStringList keys = {u"open"_s, u"save"_s, u"saveas"_s, u"print"_s, u"close"_s, u"encrypt"_s, u"decrypt"_s};
    for (int number = 1; number <= 7; ++number) {
        QToolButton *face = button(number);
        QCOMPARE(face->toolTip(), tooltips.at(number - 1));
        // The name of the picture is kept on the button as a property, so the test can tell which
        // picture was assigned without comparing pixels.
        QCOMPARE(face->property("imageKey").toString(), keys.at(number - 1));
        QVERIFY(!face->icon().isNull());
        QCOMPARE(face->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(buttonMenuItem(1)->text(), u"Open &ASCII"_s);
    QCOMPARE(buttonMenuItem(2)->text(), u"Open &UNICODE"_s);
}

void tst_frmReader::printEmptyDocument()
{
    m_window->PrintFile();
    // With no document the command must end before the print dialog is asked for.
    QVERIFY(m_dialogs->printerTitles.isEmpty());
}

void tst_frmReader::printCancelled()
{
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"to print"_s, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // Remembers the printer's state from before the command. A cancelled dialog must leave both
    // values as they were, while a failed or confirmed one sets them.
    const float x = m_printer->CurrentX;
    const QString family = m_printer->FontName;

    m_dialogs->answerPrinter(DialogResult::Cancelled);
    m_window->PrintFile();
    QCOMPARE(m_dialogs->printerTitles, QStringList{u"Print"_s});
    QCOMPARE(m_dialogs->printerFlags, QList<qint32>{264});
    QCOMPARE(m_printer->CurrentX, x);
    QCOMPARE(m_printer->FontName, family);
    // The window records the cancel here.
    QVERIFY(m_window->CommonDialog1.CancelError);
}

void tst_frmReader::printToPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The test reads the PDF back with an external program. Where that is not installed the test
    // is skipped, not failed.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QString plain;
    // 120 lines are meant to need more than one page, which the check on the number of pages
    // confirms further down.
    for (int line = 1; line <= 120; ++line)
        plain += u"line %1 of the printed log\r\n"_s.arg(line);
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(plain, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // Italic and underline are switched on while bold and strike-out stay off, so the checks below
    // see both values and would notice a flag that is mixed up or fixed.
    QFont font(u"DejaVu Sans Mono"_s, 11);
    font.setItalic(true);
    font.setUnderline(true);
    // The font is changed after the document was opened, so the printer must take it from the text
    // area at the time of printing.
    text1()->setFont(font);
    const QString message = messagePanel();

    const QString pdf = m_dir->filePath(u"out.pdf"_s);
    m_printer->printer().setOutputFormat(QPrinter::PdfFormat);
    m_printer->printer().setOutputFileName(pdf);
    m_dialogs->answerPrinter(DialogResult::Confirmed);
    m_window->PrintFile();

    // Positioned at the text area shifted by the margins, in the text area's font.
    QCOMPARE(m_printer->CurrentX, float(m_window->text1Twips().left()) + 2835);
    QCOMPARE(m_printer->CurrentY, float(m_window->text1Twips().top()) + 3402);
    QCOMPARE(m_printer->FontName, font.family());
    QCOMPARE(m_printer->FontSize, float(font.pointSizeF()));
    QCOMPARE(m_printer->FontItalic, true);
    QCOMPARE(m_printer->FontUnderline, true);
    QCOMPARE(m_printer->FontBold, false);
    QCOMPARE(m_printer->FontStrikethru, false);
    QCOMPARE(messagePanel(), message);
    QCOMPARE(m_window->buf, plain);

    QProcess extract;
    extract.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(extract.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so splitting gives one part more than there are
    // pages. At least three parts therefore mean at least two pages.
    const QStringList pages = QString::fromUtf8(extract.readAllStandardOutput()).split(u'\f');
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QVERIFY(pages.constFirst().contains(u"line 1 of the printed log"_s));
    // The last line must not be on the first page but must appear somewhere, as the next check
    // shows. Together they prove that the text runs on to further pages instead of being cut off
    // or squeezed onto one.
    QVERIFY(!pages.constFirst().contains(u"line 120 of"_s));
    QVERIFY(pages.join(QString()).contains(u"line 120 of the printed log"_s));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// The printer is given the text area's rules and highlighted words with the
// rest of what it prints by, before a printer is chosen.
void tst_frmReader::printTakesTheViewsHighlights()
{
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(u"an ERROR to print"_s, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QVERIFY(text1()->addWordHighlight(u"print"_s));
    HighlightRules rules;
    // The rule and the highlighted word use different words of the text, "to" and "print", so the
    // checks can tell the two kinds apart.
    QVERIFY(rules.add({u"to"_s, Finder::MatchCase, HighlightRule::Kind::Text, HighlightRule::Tint::Own, Qt::blue}));
    text1()->setHighlightRules(rules);
    // The printer has no rules yet, although the text area has: they are handed over by PrintFile
    // and not when they are set.
    QVERIFY(m_printer->highlightRules().isEmpty());

    m_dialogs->answerPrinter(DialogResult::Failed); // prepared, then nothing to print to
    m_window->PrintFile();
    QCOMPARE(m_printer->highlightedWords().texts(), QStringList{u"print"_s});
    QCOMPARE(m_printer->highlightRules().size(), 1);
    QCOMPARE(m_printer->highlightRules().rule(0).pattern, u"to"_s);
}

void tst_frmReader::windowShortcutsWithFindBarOpen_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("item");
    const std::pair<Qt::Key, const char *> shortcuts[] = {
        {Qt::Key_N, "m_open_a"},  {Qt::Key_U, "m_open_e"}, {Qt::Key_S, "m_save"},  {Qt::Key_Q, "m_close"},
        {Qt::Key_P, "m_print"},   {Qt::Key_E, "m_encrypt"}, {Qt::Key_D, "m_decrypt"}, {Qt::Key_L, "m_login"},
    };
    // Each row is named after its shortcut, such as "Ctrl+N", so a failure in the test output
    // points to the key.
    for (const auto &[key, name] : shortcuts)
        QTest::newRow(qPrintable(QKeySequence(Qt::CTRL | key).toString())) << int(key) << QString::fromLatin1(name);
}

// With the find bar open and its field holding text, each window shortcut
// but Save As's and Exit's (Ctrl+A and Ctrl+X edit the field: see
// fieldEditingKeys) still reaches its menu item and the field keeps its text. The items'
// own work is cut off: only the key's way is under test here.
void tst_frmReader::windowShortcutsWithFindBarOpen()
{
    QFETCH(int, key);
    QFETCH(QString, item);

    showWindow();
    // Ctrl+F opens the find bar and moves the focus into its field, so the field can be picked up
    // as the focus widget. That it lies inside the text area shows it is the bar's field and not
    // some other line edit.
    pressOnText(Qt::Key_F);
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QVERIFY(text1()->isAncestorOf(field));
    QTest::keyClicks(field, u"abc"_s);
    QAction *menuItem = action(item.toLatin1().constData());
    // Cuts every connection from the item's signal, so the key opens no dialog and closes nothing.
    // The spy must be created after this, as the same call would disconnect it too.
    QObject::disconnect(menuItem, &QAction::triggered, nullptr, nullptr);
    // Without a login the administrator's items are disabled, and Qt does not trigger a disabled
    // action by its shortcut. Enabling it lets the same test serve all rows.
    menuItem->setEnabled(true);
    QSignalSpy triggered(menuItem, &QAction::triggered);
    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(field->text(), u"abc"_s);
    QVERIFY(field->hasFocus());
}

void tst_frmReader::fieldEditingKeys_data()
{
    QTest::addColumn<bool>("goToLine"); // the go-to-line field, or else the find field
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("text");      // the field's, after the keys
    QTest::addColumn<QString>("selected");  // in the field
    QTest::addColumn<QString>("clipboard"); // after the keys
    QTest::addColumn<QString>("dialog");    // the title of the one dialog asked for, if any

    const QKeySequence selectAll(Qt::CTRL | Qt::Key_A);
    const QKeySequence cut(Qt::CTRL | Qt::Key_X);
    const QKeySequence copy(Qt::CTRL | Qt::Key_C);
    const QKeySequence paste(Qt::CTRL | Qt::Key_V);
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z);
    // fieldEditingKeys puts this same text on the clipboard before the keys are pressed. A row
    // that expects it afterwards says that nothing was copied or cut.
    const QString before = u"on the clipboard"_s;
    QTest::newRow("find: Ctrl+A selects the field's text")
        << false << QList{selectAll} << u"abc"_s << u"abc"_s << before << QString();
    QTest::newRow("find: Ctrl+A, Ctrl+X cuts it")
        << false << QList{selectAll, cut} << QString() << QString() << u"abc"_s << QString();
    QTest::newRow("find: Ctrl+A, Ctrl+C copies it")
        << false << QList{selectAll, copy} << u"abc"_s << u"abc"_s << u"abc"_s << QString();
    // The caret stands behind the typed text, so pasting appends: "abc" is followed by the
    // clipboard's text, and nothing is selected afterwards.
    QTest::newRow("find: Ctrl+V pastes") << false << QList{paste} << u"abc"_s + before << QString() << before
                                         << QString();
    QTest::newRow("find: Ctrl+V, Ctrl+Z undoes the paste")
        << false << QList{paste, undo} << u"abc"_s << QString() << before << QString();
    QTest::newRow("find: Ctrl+V, Ctrl+Z, Ctrl+Shift+Z redoes it")
        << false << QList{paste, undo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)} << u"abc"_s + before
        << QString() << before << QString();
    QTest::newRow("find: Ctrl+V, Ctrl+Z, Ctrl+Y redoes it")
        << false << QList{paste, undo, QKeySequence(Qt::CTRL | Qt::Key_Y)} << u"abc"_s + before << QString()
        << before << QString();
    // Ctrl+U is not an editing key of the field, so it must still reach the window and ask for a
    // file. The field's text stays as it was.
    QTest::newRow("find: Ctrl+U still opens the open dialog")
        << false << QList{QKeySequence(Qt::CTRL | Qt::Key_U)} << u"abc"_s << QString() << before
        << u"Open a UNICODE File"_s;
    QTest::newRow("go to line: Ctrl+A selects the field's text")
        << true << QList{selectAll} << u"12"_s << u"12"_s << before << QString();
    QTest::newRow("go to line: Ctrl+A, Ctrl+X cuts it")
        << true << QList{selectAll, cut} << QString() << QString() << u"12"_s << QString();
    QTest::newRow("go to line: Ctrl+N still opens the open dialog")
        << true << QList{QKeySequence(Qt::CTRL | Qt::Key_N)} << u"12"_s << QString() << before
        << u"Open an ASCII File"_s;
}

// In the find bar's fields the keys that edit a text field edit it, though
// the window binds Ctrl+A to Save As and Ctrl+X to Exit; the window's other
// shortcuts still work there. In administrator mode with a document shown,
// where Save As and Exit would act.
void tst_frmReader::fieldEditingKeys()
{
    QFETCH(bool, goToLine);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    QFETCH(QString, dialog);

    const QString path = m_dir->filePath(u"log.txt"_s);
    QVERIFY(writeAll(path, "a log\nof two lines\n"));
    m_window->switchToAdminMode();
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    // The open above has already made one request. Counting from here leaves only those caused by
    // the keys in the field.
    const qsizetype requests = m_dialogs->fileRequests.size();
    showWindow();
    // The clipboard is shared with the tests before this one, so it is set to a known text for
    // each row.
    QGuiApplication::clipboard()->setText(u"on the clipboard"_s);

    pressOnText(goToLine ? Qt::Key_G : Qt::Key_F);
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QVERIFY(text1()->isAncestorOf(field));
    // Each row starts from exactly the text typed next, whatever the bar may have put into the
    // field on opening.
    field->clear();
    QTest::keyClicks(field, goToLine ? u"12"_s : u"abc"_s);
    for (const QKeySequence &key : std::as_const(keys))
        QTest::keySequence(field, key);

    // If Ctrl+X had reached the window, Exit would have closed it. Ctrl+A reaching Save As would
    // show as an extra request in the count below.
    QVERIFY(m_window->isVisible());
    QCOMPARE(field->text(), text);
    QCOMPARE(field->selectedText(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(m_dialogs->fileRequests.size(), requests + (dialog.isEmpty() ? 0 : 1));
    if (!dialog.isEmpty())
        QCOMPARE(m_dialogs->fileRequests.constLast().title, dialog);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_frmReader::helpKey_data()
{
    QTest::addColumn<int>("focus"); // 0: the text area, 1: the find field, 2: the go-to-line field
    QTest::newRow("on the text area") << 0;
    QTest::newRow("in the find field") << 1;
    QTest::newRow("in the go-to-line field") << 2;
}

// F1 opens the Help dialog wherever the focus is in the window; the Help
// menu item still shows no key.
void tst_frmReader::helpKey()
{
    QFETCH(int, focus);
    showWindow();
    if (focus > 0) {
        pressOnText(focus == 1 ? Qt::Key_F : Qt::Key_G);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    }
    QString shown;
    // The handler notes the class of the dialog and closes it, which lets the key press below
    // return. Capturing shown by reference is fine because the dialog runs within this function.
    // If no dialog opens, shown stays empty and the comparison fails.
    whenModal([&shown](QWidget *dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    // The key goes to whichever widget has the focus, so the rows really start from three
    // different places.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(shown, u"frmHelp"_s);
    QVERIFY(action("m_help")->shortcut().isEmpty());
}

// Supplies main(), which creates the application object and runs the test slots. The include after
// it is needed because the class with Q_OBJECT is defined in this source file, so its generated
// code must be compiled here too.
QTEST_MAIN(tst_frmReader)
#include "tst_frmreader.moc"
