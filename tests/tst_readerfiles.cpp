// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"
#include "frmreader.h"
#include "infobar.h"
#include "printerobject.h"
#include "readerstatusbar.h"
#include "scripteddialogservice.h"
#include "testhelpers.h"
#include "textview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testhelpers::child;
using testhelpers::unicodeBytes;
using testhelpers::writeAll;

namespace {

// Drives a real frmReader window through opening, saving and printing, and checks what the user is
// left with when a file or a moment is awkward. Before each test a fresh temporary folder,
// scripted dialog service, printer and window are built, and the window works through references
// to the service and printer. A test puts a file in the folder, queues the dialog answer, calls
// the window's command and then reads the panels, info bar, text and disk. The answer has to be
// queued before the command that asks for it. Documents are encrypted with this key, which the
// window's configuration also gets, so the opened text can be compared with the original.
const QString key = u"0123456789abcdefghijklmnopqrstu"_s;

} // namespace

// The window's open, save and print where files and printing go wrong.
class tst_ReaderFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openShows_data();
    void openShows();
    void encodingNote();
    void utf8Note_data();
    void utf8Note();
    void saveAsRefuses_data();
    void saveAsRefuses();
    void commandsWaitForThePrint();

private:
    void makeWindow(const QString &codePage);
    QString panel(int number) const { return child<ReaderStatusBar>(m_window.get(), "StatusBar1")->panelText(number); }
    TextView *text1() const { return child<TextView>(m_window.get(), "Text1"); }
    void openGood();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PrinterObject> m_printer;
    // Declared last so that it is also destroyed first if the members go without cleanup(): the
    // window was built on references to the dialog service and the printer.
    std::unique_ptr<frmReader> m_window;
};

void tst_ReaderFiles::init()
{
    testhelpers::failOnWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here in init() makes Qt Test skip the test function, so no test runs without its
    // folder.
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_printer = std::make_unique<PrinterObject>();
    makeWindow(u"windows-1252"_s);
}

void tst_ReaderFiles::cleanup()
{
    // The window goes before the printer and dialog service it refers to, and the folder last,
    // after everything that may work with files in it.
    m_window.reset();
    m_printer.reset();
    m_dialogs.reset();
    m_dir.reset();
}

// Called by init() for the default code page, and again by tests that need another one; the
// folder, dialog service and printer stay the same across both windows.
void tst_ReaderFiles::makeWindow(const QString &codePage)
{
    Configuration configuration;
    configuration.key = key;
    // No test here enters a password: those that need administrator rights call
    // switchToAdminMode() directly, so this text is never matched against one.
    configuration.passwordHash = u"unused"_s;
    configuration.startFolder = m_dir->path();
    configuration.codePage = codePage;
    // make_unique builds the new window before the assignment drops the old one; without this
    // reset two windows would briefly share the dialog service and printer.
    m_window.reset();
    m_window = std::make_unique<frmReader>(configuration, *m_dialogs, *m_printer);
}

// Gives the window a document to lose, so that a later failure shows as a change from a known
// state. A failed check in here returns only from this helper, though the test is still recorded
// as failed.
void tst_ReaderFiles::openGood()
{
    const QString good = m_dir->filePath(u"good.uni"_s);
    QVERIFY(writeAll(good, unicodeBytes(EncryptText(u"previous document"_s, key))));
    m_dialogs->answerFile(good);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    // Two bytes per UTF-16 unit plus a two-byte mark: "previous document" has 17 units, so 2 + 2 *
    // 17 = 36.
    QCOMPARE(panel(ReaderStatusBar::SizePanel), u"36 Bytes"_s);
}

void tst_ReaderFiles::openShows_data()
{
    QTest::addColumn<QByteArray>("name"); // bytes, below the test folder
    QTest::addColumn<QString>("kind");    // what is there: nothing, a document, a FIFO
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("size");

    QTest::newRow("missing folder") << QByteArray("none/doc.uni") << u"nothing"_s
                                    << u"Cannot open doc.uni: No such file or directory"_s << u"0 Bytes"_s;
    // An ordinary blocking open of a FIFO for reading waits for a writer, and none ever comes
    // here, so a window that opened it that way would hang instead of failing the row.
    QTest::newRow("FIFO") << QByteArray("pipe.uni") << u"FIFO"_s << u"Cannot open pipe.uni: is not a regular file"_s
                          << u"0 Bytes"_s;
    QTest::newRow("name not valid UTF-8")
        << QByteArray("bad\xFFname.uni") << u"document"_s
        << u"Cannot open bad\uFFFDname.uni: the name cannot be used: the system holds it in bytes that are not "
           u"valid UTF-8 (rename the file)"_s
        << u"0 Bytes"_s;
    // This row opens successfully. The line break appears as a backslash and an n, which keeps the
    // message on one line, and "ab" gives 2 + 2 * 2 = 6 bytes.
    QTest::newRow("newline in the name") << QByteArray("two\nlines.uni") << u"document"_s << u"two\\nlines.uni"_s
                                         << u"6 Bytes"_s;
}

void tst_ReaderFiles::openShows()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, size);

    // Loaded first so that "0 Bytes" in the failing rows proves the old document's 36 bytes were
    // cleared, rather than that nothing was ever open.
    openGood();
    // The path is put together in bytes because a QString cannot carry the \xFF of one row through
    // to the file system; the POSIX calls below take it unchanged.
    const QByteArray raw = QFile::encodeName(m_dir->path()) + '/' + name;
    if (kind == "FIFO"_L1)
        QCOMPARE(::mkfifo(raw.constData(), 0644), 0);
    if (kind == "document"_L1) {
        const QByteArray bytes = unicodeBytes(EncryptText(u"ab"_s, key));
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
        ::close(fd);
    }
    // QDir::System is needed for the listing to include FIFOs. Taken after the setup, so it holds
    // whatever the row created.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    // Decoding turns the \xFF into U+FFFD, so for that row the window receives a name that no
    // longer encodes back to the file on disk.
    m_dialogs->answerFile(QFile::decodeName(raw));
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QCOMPARE(panel(ReaderStatusBar::MessagePanel), message);
    QCOMPARE(panel(ReaderStatusBar::SizePanel), size);
    // However narrow the panel, all of the message can be read.
    QCOMPARE(child<QLabel>(m_window.get(), "panel1")->toolTip(), message);
    // Opening must neither create nor remove an entry, whether it succeeds or fails.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    ::unlink(raw.constData()); // QTemporaryDir cannot remove a name that is not UTF-8
}

// Counts the bytes a code page cannot decode, and follows the note across further opens and a
// Close in the same window.
void tst_ReaderFiles::encodingNote()
{
    makeWindow(u"UTF-8"_s);
    m_window->switchToAdminMode();
    const QString broken = m_dir->filePath(u"broken.txt"_s);
    // C3 A9 is a valid UTF-8 pair and becomes é; FF and FE can never occur in UTF-8, so each
    // becomes one U+FFFD and the note counts 2 bytes.
    QVERIFY(writeAll(broken, "caf\xC3\xA9 \xFF\xFE"));
    m_dialogs->answerFile(broken);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    QCOMPARE(m_window->buf, u"café \uFFFD\uFFFD"_s);
    InfoBar *bar = text1()->infoBar();
    QCOMPARE(bar->text(u"encoding"_s), u"2 bytes of this file are not valid in UTF-8 and are shown as \uFFFD."_s);
    QCOMPARE(bar->level(u"encoding"_s), InfoBar::Level::Warning);

    // The next file that reads cleanly takes the note away; so does Close.
    const QString clean = m_dir->filePath(u"clean.txt"_s);
    QVERIFY(writeAll(clean, "caf\xC3\xA9"));
    m_dialogs->answerFile(clean);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    QVERIFY(bar->text(u"encoding"_s).isEmpty());
    // The note is brought back first, as otherwise the check after CloseFile() would pass on a bar
    // that was already empty.
    m_dialogs->answerFile(broken);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    QVERIFY(!bar->text(u"encoding"_s).isEmpty());
    m_window->CloseFile();
    QVERIFY(bar->text(u"encoding"_s).isEmpty());
}

void tst_ReaderFiles::utf8Note_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // read in the code page
    QTest::addColumn<QString>("utf8");  // after Reopen as UTF-8; null: no note, no button

    const QString cp1252 = u"windows-1252"_s;
    // windows-1252 reads the pair C3 A9 as two letters, Ã and ©, where UTF-8 reads one, é.
    QTest::newRow("café in UTF-8") << cp1252 << QByteArray("caf\xC3\xA9\n") << u"caf\u00C3\u00A9\n"_s << u"café\n"_s;
    QTest::newRow("euro sign and dash in UTF-8")
        << cp1252 << QByteArray("\xE2\x82\xAC 5 \xE2\x80\x93 ok\n") << u"\u00E2\u201A\u00AC 5 \u00E2\u20AC\u201C ok\n"_s
        << u"\u20AC 5 \u2013 ok\n"_s;
    // D2 has no character in windows-1253 and shows as U+FFFD, which alone would call for the
    // undecodable-bytes note. As UTF-8, D2 90 is U+0490, so the file is valid and just the UTF-8
    // note is expected.
    QTest::newRow("UTF-8 with a byte windows-1253 does not map: only this note")
        << u"windows-1253"_s << QByteArray("\xD2\x90 ok\n") << u"\uFFFD\u0090 ok\n"_s << u"\u0490 ok\n"_s;
    // A lone E9 before a line feed is not a complete UTF-8 sequence, so the file cannot be taken
    // for UTF-8.
    QTest::newRow("café in windows-1252: no note") << cp1252 << QByteArray("caf\xE9\n") << u"café\n"_s << QString();
    QTest::newRow("plain ASCII: no note") << cp1252 << QByteArray("cafe\n") << u"cafe\n"_s << QString();
}

// An ASCII file that is UTF-8 with more than ASCII in it, opened in a
// single-byte code page, gets a note with a button that reads it again as
// UTF-8: this document only, the configured code page stays. A save takes
// the button away (the file is UNICODE then).
void tst_ReaderFiles::utf8Note()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, utf8);

    makeWindow(codePage);
    m_window->switchToAdminMode();
    m_window->show();
    // The simulated mouse click further down needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString path = m_dir->filePath(u"log.txt"_s);
    QVERIFY(writeAll(path, bytes));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    QCOMPARE(m_window->buf, shown);
    InfoBar *bar = text1()->infoBar();
    QVERIFY(bar->text(u"encoding"_s).isEmpty());
    auto *button = bar->findChild<QToolButton *>();
    // The rows without a note pass a null QString, not an empty one, and end here.
    if (utf8.isNull()) {
        QVERIFY(bar->text(u"utf8"_s).isEmpty());
        QVERIFY(!button);
        return;
    }
    QCOMPARE(bar->text(u"utf8"_s), u"This file looks like UTF-8 text without its mark, but was read as %1: its "
                                   u"letters beyond ASCII show as other characters."_s.arg(codePage));
    QCOMPARE(bar->level(u"utf8"_s), InfoBar::Level::Warning);
    QVERIFY(button);
    QCOMPARE(button->text(), u"Reopen as UTF-8"_s);

    QTest::mouseClick(button, Qt::LeftButton);
    // Polls while running events, so it holds whether the reopening happens inside the click or
    // later from the event loop. The button pointer is not used again after the click, since the
    // reopening may remove the button.
    QTRY_COMPARE(m_window->buf, utf8);
    QCOMPARE(text1()->text(), utf8);
    QVERIFY(bar->topics().isEmpty());
    QCOMPARE(panel(ReaderStatusBar::MessagePanel), u"log.txt"_s);
    QCOMPARE(m_window->codePage, codePage);

    // The next open reads in the configured code page again; a save ends the offer.
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Ascii);
    QCOMPARE(m_window->buf, shown);
    QVERIFY(!bar->text(u"utf8"_s).isEmpty());
    m_window->SaveRule();
    QVERIFY(bar->text(u"utf8"_s).isEmpty());
    QVERIFY(!bar->findChild<QToolButton *>());
    // The save follows the second open, so it writes the text as the code page showed it. For the
    // first row that is 6 units, caf, Ã, © and the line feed: 2 + 2 * 6 = 14 bytes.
    QCOMPARE(panel(ReaderStatusBar::SizePanel), u"%1 Bytes"_s.arg(2 + 2 * shown.size()));
}

void tst_ReaderFiles::saveAsRefuses_data()
{
    QTest::addColumn<QByteArray>("name"); // bytes, below the test folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << QByteArray("pipe.uni") << u"FIFO"_s << u"is not a regular file"_s;
    QTest::newRow("link to an open file, as /dev/stdout")
        << QByteArray("stdout") << u"link"_s << u"not a file that can be replaced"_s;
    QTest::newRow("name not valid UTF-8") << QByteArray("bad\xFFname.uni") << u"file"_s
                                          << u"the name cannot be used"_s;
}

// Saves an open document under a name that must be refused, then checks that one message gave the
// reason and that the target and its folder are as they were.
void tst_ReaderFiles::saveAsRefuses()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    m_window->switchToAdminMode();
    openGood();
    const QByteArray raw = QFile::encodeName(m_dir->path()) + '/' + name;
    const QString other = m_dir->filePath(u"redirected"_s);
    QVERIFY(writeAll(other, "kept"));
    // Opened without O_TRUNC, so "kept" survives, and held open because the link row points at
    // this descriptor's entry under /proc/self/fd, which exists only while it is open.
    const int open = ::open(QFile::encodeName(other).constData(), O_WRONLY);
    QVERIFY(open >= 0);
    // Failed checks return early from the test, so the descriptor is closed by a guard rather than
    // by a last statement.
    const auto closeIt = qScopeGuard([open] { ::close(open); });
    if (kind == "FIFO"_L1)
        QCOMPARE(::mkfifo(raw.constData(), 0644), 0);
    if (kind == "link"_L1)
        QCOMPARE(::symlink(QByteArray("/proc/self/fd/" + QByteArray::number(open)).constData(), raw.constData()), 0);
    // One comparison covers both calls: if open() fails it gives -1, and close(-1) fails too.
    if (kind == "file"_L1)
        QCOMPARE(::close(::open(raw.constData(), O_WRONLY | O_CREAT, 0644)), 0);
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    m_dialogs->answerFile(QFile::decodeName(raw));
    m_window->ShowDialogThenSaveFile();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.constFirst().text.contains(reason), qPrintable(m_dialogs->messages.constFirst().text));
    // Also catches a temporary file left behind by a save that was given up.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    // Shows that the save did not write through the link into the file behind it.
    QCOMPARE(testhelpers::readAll(other), QByteArray("kept"));
    struct stat info {};
    // lstat() looks at the entry itself and does not follow a link. The listing compares names
    // alone, so it could not tell a FIFO from a regular file put in its place.
    QCOMPARE(::lstat(raw.constData(), &info), 0);
    QVERIFY(kind != "FIFO"_L1 || S_ISFIFO(info.st_mode));
    ::unlink(raw.constData()); // QTemporaryDir cannot remove a name that is not UTF-8
}

void tst_ReaderFiles::commandsWaitForThePrint()
{
    // Long enough to print for more than the second after which the
    // progress dialog shows and, from then on, runs events.
    QString plain;
    for (int line = 1; line <= 40000; ++line)
        plain += u"line %1 of the printed log\r\n"_s.arg(line);
    const QString path = m_dir->filePath(u"doc.uni"_s);
    QVERIFY(writeAll(path, unicodeBytes(EncryptText(plain, key))));
    m_dialogs->answerFile(path);
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(text1()->hasFocus());

    // Printing to a PDF in the test folder needs no real printer.
    m_printer->printer().setOutputFormat(QPrinter::PdfFormat);
    m_printer->printer().setOutputFileName(m_dir->filePath(u"out.pdf"_s));
    m_dialogs->answerPrinter(DialogResult::Confirmed);
    // A spare answer: if the second Print were let through, it would be confirmed and run, and the
    // count of printer dialogs below would show it.
    m_dialogs->answerPrinter(DialogResult::Confirmed);
    // Pressed while the first pages print, before the progress dialog shows:
    // Close, Print again, Exit and a click on the toolbar's Close.
    int pressed = 0;
    // A zero timer fires when events are next processed, so the keys arrive from within
    // PrintFile() if it runs events while printing.
    QTimer::singleShot(0, text1(), [this, &pressed] {
        QTest::keyClick(text1(), Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(text1(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(text1(), Qt::Key_X, Qt::ControlModifier);
        QTest::mouseClick(child<QWidget>(m_window.get(), "button5"), Qt::LeftButton);
        ++pressed;
    });
    m_window->PrintFile();
    // If the timer never fired during the print, nothing was pressed and the checks below would
    // prove nothing, so the test is skipped rather than passed.
    if (pressed == 0)
        QSKIP("the print ended before its progress dialog showed");
    // One printer dialog means Print again was ignored; the unchanged text and name rule out
    // Close, and the visible window rules out Exit.
    QCOMPARE(m_dialogs->printerTitles.size(), 1);
    QCOMPARE(m_window->buf, plain);
    QCOMPARE(text1()->text(), plain);
    QCOMPARE(panel(ReaderStatusBar::MessagePanel), u"doc.uni"_s);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty());

    // Once printed, the window takes commands again.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(text1(), Qt::Key_Q, Qt::ControlModifier);
    // The same key that was ignored during the print now closes the document, which shows that the
    // print held it back and not a key press that went nowhere.
    QCOMPARE(panel(ReaderStatusBar::MessagePanel), u"Ready"_s);
}

// The test class is declared in this .cpp file, so the moc output for its Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(tst_ReaderFiles)
#include "tst_readerfiles.moc"
