// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"
#include "documentdigest.h"
#include "documentsigning.h"
#include "filewatch.h"
#include "findbar.h"
#include "frmreader.h"
#include "infobar.h"
#include "printerobject.h"
#include "readerstatusbar.h"
#include "scripteddialogservice.h"
#include "secretkey.h"
#include "testhelpers.h"
#include "textview.h"
#include "textviewactions.h"
#include "verifier.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testhelpers::child;
using testhelpers::readAll;
using testhelpers::unicodeBytes;
using testhelpers::writeAll;

namespace {

const QString key = u"0123456789abcdefghijklmnopqrstu"_s;
constexpr qint64 Block = UnicodeFile::DefaultBlockUnits;
constexpr qint64 PairAt = 2 * Block + 4000; // a surrogate pair in block 2
const QString marker = u"clipboard before"_s;

// Numbered lines, 3.5 blocks of them, with a surrogate pair inside block 2.
QString plainLog()
{
    QString text;
    for (int line = 1; text.size() < 3 * Block + Block / 2; ++line)
        text += u"line %1 of the log\n"_s.arg(line, 6, 10, QChar(u'0'));
    text[PairAt] = QChar(0xD83D);
    text[PairAt + 1] = QChar(0xDE00);
    return text;
}

// The bytes at which a unit of the document starts in its file.
qint64 byteOf(qint64 unit)
{
    return 2 + 2 * unit;
}

} // namespace

// A document shown from its file while another program changes the file:
// what is shown, copied, found and saved is what was opened, or nothing, and
// the info bar says what happened and offers Reload.
class tst_FileChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void changeUnderTheView_data();
    void changeUnderTheView();
    void saveAsAfterChange_data() { changeUnderTheView_data(); }
    void saveAsAfterChange();
    void reloadKeepsTheLine();
    void reloadKeepsTheMarks_data();
    void reloadKeepsTheMarks();
    void savedFileReadsAsSaved();
    void growthTakenInPlace_data();
    void growthTakenInPlace();
    void followsTheEnd_data();
    void followsTheEnd();
    void rewriteAfterGrowth();
    void changedBlockFoundAfterGrowth();
    void findCountsNewLines();
    void signedPrefixAfterGrowth();
    void growthFoundWithoutTheWatcher();
    void changeWhileIndexed_data();
    void changeWhileIndexed();
    void signatureAfterGrowth_data();
    void signatureAfterGrowth();
    void signatureWhileChecked_data();
    void signatureWhileChecked();

private:
    QString path(const QString &name = u"doc.uni"_s) const { return m_dir->filePath(name); }
    TextView *text1() const { return child<TextView>(m_window.get(), "Text1"); }
    InfoBar *bar() const { return text1()->infoBar(); }
    QString panel() const
    {
        return child<ReaderStatusBar>(m_window.get(), "StatusBar1")->panelText(ReaderStatusBar::MessagePanel);
    }
    void openSignedLog();
    void selectToEnd();
    void change(const QString &how);
    void changeAndWait(const QString &how);
    void readsAfterChange(qint64 shown);
    QString findStatus(const QString &pattern);
    void append(const QString &more);
    void grow(const QString &more);
    void act(const QString &action);
    bool signFirst(const QByteArray &bytes, qint64 length);
    bool signLog(const QString &signature, const QByteArray &bytes);

    std::optional<SecretKey> m_key;
    QString m_plain;
    QString m_current; // the plain text the file holds now
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PrinterObject> m_printer;
    std::unique_ptr<frmReader> m_window;
};

void tst_FileChanges::initTestCase()
{
    m_key = std::move(SecretKey::generate()).value(); // generate() fails only without memory
    m_plain = plainLog();
}

void tst_FileChanges::init()
{
    testhelpers::failOnWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_printer = std::make_unique<PrinterObject>();
    Configuration configuration;
    configuration.key = key;
    configuration.passwordHash = u"unused"_s;
    configuration.startFolder = m_dir->path();
    configuration.codePage = u"windows-1252"_s;
    configuration.signingPublicKey = QString::fromLatin1(m_key->publicKey().line());
    m_window = std::make_unique<frmReader>(configuration, *m_dialogs, *m_printer);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QGuiApplication::clipboard()->setText(marker);
}

void tst_FileChanges::cleanup()
{
    DocumentSigning::setHashedHook({});
    m_window.reset();
    m_printer.reset();
    m_dialogs.reset();
    if (m_dir)
        ::chmod(QFile::encodeName(path()).constData(), 0644);
    m_dir.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The encrypted log, signed, opened in reader mode: indexed to its end and
// its signature checked.
void tst_FileChanges::openSignedLog()
{
    QVERIFY(writeAll(path(), unicodeBytes(EncryptText(m_plain, key))));
    QVERIFY(m_key->signFile(path(), "file:doc.uni").value().write(verifier::signaturePathFor(path())).ok());
    m_dialogs->answerFile(path());
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QTRY_VERIFY(text1()->isIndexComplete());
    QTRY_VERIFY(bar()->text(u"signature"_s).startsWith(u"Signed — "_s));
    text1()->setFocus();
    m_current = m_plain;
}

// Appends more, encrypted at the unit positions it lands on, as a publisher does.
void tst_FileChanges::append(const QString &more)
{
    const QString whole = m_current + more;
    const QByteArray bytes = unicodeBytes(EncryptText(whole, key)).mid(byteOf(m_current.size()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
    m_current = whole;
}

// The same, once the view has taken it in place and indexed it.
void tst_FileChanges::grow(const QString &more)
{
    QSignalSpy grew(text1(), &TextView::documentGrew);
    append(more);
    QTRY_COMPARE(qint64(text1()->size()), qint64(m_current.size()));
    QTRY_VERIFY(text1()->isIndexComplete());
    QVERIFY(!grew.isEmpty());
}

void tst_FileChanges::change(const QString &how)
{
    const QByteArray name = QFile::encodeName(path());
    QVERIFY(testhelpers::waitPastStatusTime(path()));
    if (how.startsWith(u"append "_s)) {
        QFile file(path());
        QVERIFY(file.open(QIODevice::Append));
        const QByteArray more = unicodeBytes(QString(how.mid(7).toLongLong(), u'+')).mid(2);
        QVERIFY(file.write(more) == more.size());
    } else if (how.startsWith(u"cut "_s)) {
        QVERIFY(QFile::resize(path(), how.mid(4).toLongLong()));
    } else if (how == u"rewrite"_s) {
        const QString other = QString(m_plain).replace(u"log"_s, u"LOG"_s);
        QVERIFY(testhelpers::overwriteInPlace(path(), 0, unicodeBytes(EncryptText(other, key))));
    } else if (how == u"96 bytes"_s) {
        QVERIFY(testhelpers::overwriteInPlace(path(), byteOf(Block + 100), QByteArray(96, 'A')));
    } else if (how == u"rename over"_s) {
        QVERIFY(writeAll(path(u"next.uni"_s), unicodeBytes(EncryptText(u"a newer log\n"_s, key))));
        QCOMPARE(::rename(QFile::encodeName(path(u"next.uni"_s)).constData(), name.constData()), 0);
    } else if (how == u"delete"_s) {
        QVERIFY(QFile::remove(path()));
    } else {
        QCOMPARE(::chmod(name.constData(), 0), 0);
    }
}

void tst_FileChanges::selectToEnd()
{
    QTest::keyClick(text1(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(text1(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
}

// The change, once the watch has looked at the file (and checked every block).
void tst_FileChanges::changeAndWait(const QString &how)
{
    QSignalSpy known(bar()->findChild<FileWatch *>(), &FileWatch::changeKnown);
    change(how);
    QTRY_VERIFY(!known.isEmpty());
}

// What the find bar says after a search for pattern from the caret.
QString tst_FileChanges::findStatus(const QString &pattern)
{
    QTest::keyClick(text1(), Qt::Key_F, Qt::ControlModifier);
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!field)
        return u"no find field"_s;
    QTest::keyClicks(field, pattern);
    QTest::keyClick(field, Qt::Key_Return);
    const QString status = text1()->findChild<FindBar *>()->statusText();
    QTest::keyClick(field, Qt::Key_Escape);
    return status;
}

void tst_FileChanges::changeUnderTheView_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("shown");   // units the view shows after it
    QTest::addColumn<QString>("note");   // under the file topic
    QTest::addColumn<QString>("refusal"); // why Save onto the file writes nothing (%1: its path)
    QTest::addColumn<QString>("reload");  // the message panel after Reload (F5)

    const qint64 all = plainLog().size();
    const QString opened = u"doc.uni"_s;
    const QString changed = u"doc.uni changed on disk after it was opened: reload it, or save under another name"_s;
    QTest::newRow("cut to nothing") << u"cut 0"_s << qint64(0) << u"doc.uni was cut short"_s << changed << opened;
    QTest::newRow("cut inside block 2") << u"cut %1"_s.arg(byteOf(2 * Block + 5000)) << 2 * Block
                                        << u"doc.uni was cut short"_s << changed << opened;
    QTest::newRow("cut inside a surrogate pair") << u"cut %1"_s.arg(byteOf(PairAt + 1)) << 2 * Block
                                                 << u"doc.uni was cut short"_s << changed << opened;
    QTest::newRow("rewritten at its size, its times put back")
        << u"rewrite"_s << qint64(0) << u"doc.uni was rewritten"_s << changed << opened;
    QTest::newRow("96 bytes of block 1 written over, its times put back")
        << u"96 bytes"_s << Block << u"doc.uni was rewritten"_s << changed << opened;
    QTest::newRow("renamed over by a newer version")
        << u"rename over"_s << all << u"doc.uni was replaced by a newer version"_s << changed << opened;
    QTest::newRow("deleted") << u"delete"_s << all << u"doc.uni was deleted"_s << changed
                             << u"Cannot open doc.uni: there is no such file"_s;
    // Only its mode changed: nothing to say, every unit as opened; the system refuses the rest.
    QTest::newRow("mode 000") << u"chmod"_s << all << QString() << u"Existing file %1 is not writable"_s
                              << u"Cannot open doc.uni: Permission denied"_s;
}

// The view, Copy, Find, Print and Save after the change, with all of the
// document selected before it; then Reload.
void tst_FileChanges::changeUnderTheView()
{
    QFETCH(QString, change);
    QFETCH(qint64, shown);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    QFETCH(QString, reload);
    if (change == u"chmod"_s && ::geteuid() == 0)
        QSKIP("root reads and writes a file of mode 000");
    openSignedLog();
    selectToEnd();
    QCOMPARE(text1()->selectionEnd(), m_plain.size());
    changeAndWait(change);
    QTRY_COMPARE(qint64(text1()->shownUnits()), shown); // once every block was checked
    readsAfterChange(shown);
    if (QTest::currentTestFailed())
        return;

    // Save onto the file: the other program's change stays.
    const QByteArray before = readAll(path());
    m_window->switchToAdminMode();
    QTest::keyClick(text1(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().text,
             u"The document was not saved to %1:\n"_s.arg(path()) + QString(refusal).replace(u"%1"_s, path()));
    QCOMPARE(readAll(path()), before);
    QCOMPARE(QFile::exists(path()), change != u"delete"_s);

    QCOMPARE(bar()->text(QLatin1String(FileWatch::ChangedTopic)), note);
    if (!note.isEmpty()) {
        QToolButton *button = bar()->button(QLatin1String(FileWatch::ChangedTopic));
        QVERIFY(button);
        QCOMPARE(button->text(), u"Reload"_s);
    }
    QTest::keyClick(text1(), Qt::Key_F5);
    QCOMPARE(panel(), reload);
    if (reload == u"doc.uni"_s) {
        QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
        QCOMPARE(qint64(text1()->shownUnits()), qint64(text1()->size()));
        QCOMPARE(qint64(text1()->size()), qMax<qint64>(0, QFileInfo(path()).size() / 2 - 1));
    }
}

// What the view shows, Copy copies (the selection made before, then one made
// now), Find and Print do, and the verdict given before, once shown units of
// the document are all that still read as opened.
void tst_FileChanges::readsAfterChange(qint64 shown)
{
    const qint64 size = m_plain.size();
    QTest::keyClick(text1(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown == size ? m_plain : marker);
    selectToEnd();
    QTest::keyClick(text1(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown > 0 ? m_plain.left(shown) : marker);
    QCOMPARE(qint64(text1()->shownUnits()), shown);
    QCOMPARE(qint64(text1()->caretPosition()), shown);
    QTest::keyClick(text1(), Qt::Key_Home, Qt::ControlModifier);

    const QString unread = u"doc.uni changed on disk after it was opened: reload it"_s;
    QCOMPARE(findStatus(u"line 000042 "_s) == unread, shown < size);
    QCOMPARE(bar()->text(u"signature"_s).startsWith(u"Signed — "_s), shown == size);
    if (shown == size)
        return;
    QCOMPARE(bar()->text(u"signature"_s), u"doc.uni changed on disk after its signature was checked"_s);
    QTest::keyClick(text1(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(m_dialogs->printerTitles.isEmpty());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.takeFirst().text, u"The document was not printed:\n"_s + unread);
}

// Save As to another name writes what is shown while all of it still reads
// as opened, or nothing.
void tst_FileChanges::saveAsAfterChange()
{
    QFETCH(QString, change);
    QFETCH(qint64, shown);
    openSignedLog();
    changeAndWait(change);
    m_window->switchToAdminMode();
    m_dialogs->answerFile(path(u"other.uni"_s));
    QTest::keyClick(text1(), Qt::Key_A, Qt::ControlModifier);
    if (shown == m_plain.size()) {
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(readAll(path(u"other.uni"_s)), unicodeBytes(m_plain));
    } else {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.constFirst().text,
                 u"The document was not saved to %1:\ndoc.uni changed on disk after it was opened: reload it, "
                 u"or save under another name"_s.arg(path(u"other.uni"_s)));
        QVERIFY(!QFile::exists(path(u"other.uni"_s)));
    }
}

// Reload opens the file afresh and goes back to the caret's line, the top
// line where it was.
void tst_FileChanges::reloadKeepsTheLine()
{
    openSignedLog();
    const qsizetype line = 5000;
    text1()->setSelection(text1()->lineStart(line), text1()->lineStart(line) + 3);
    text1()->scrollToLine(line - 10);
    change(u"append 24"_s);
    QTRY_COMPARE(text1()->size(), m_plain.size() + 24); // taken in place: no note, F5 reloads
    QTest::keyClick(text1(), Qt::Key_F5);

    QTRY_COMPARE(text1()->size(), m_plain.size() + 24);
    QTRY_VERIFY(text1()->isIndexComplete()); // lineStart() knows only the lines indexed
    QTRY_COMPARE(text1()->caretPosition(), text1()->lineStart(line));
    QVERIFY(!text1()->hasSelection());
    QCOMPARE(text1()->firstVisibleLine(), line - 10);
    QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
    QCOMPARE(panel(), u"doc.uni"_s);
}

void tst_FileChanges::reloadKeepsTheMarks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qsizetype>("lines"); // where the file is cut, in lines; -1: not cut
    QTest::newRow("rewritten") << u"rewrite"_s << qsizetype(-1);
    QTest::newRow("cut to 100 lines") << u"cut"_s << qsizetype(100);
}

// Reload keeps the marks whose lines the document still has.
void tst_FileChanges::reloadKeepsTheMarks()
{
    QFETCH(QString, how);
    QFETCH(qsizetype, lines);
    openSignedLog();
    const qsizetype last = text1()->lineCount() - 1;
    for (const qsizetype line : {qsizetype(0), qsizetype(99), qsizetype(100), qsizetype(5000), last})
        text1()->toggleMark(line);
    const std::vector<qsizetype> before = text1()->marks().lines();
    change(how == u"cut"_s ? u"cut %1"_s.arg(2 + 2 * text1()->lineStart(lines)) : how);
    QTest::keyClick(text1(), Qt::Key_F5);
    QTRY_VERIFY(text1()->isIndexComplete());
    std::vector<qsizetype> kept;
    std::copy_if(before.begin(), before.end(), std::back_inserter(kept),
                 [&](qsizetype line) { return line < text1()->lineCount(); });
    QTRY_COMPARE(text1()->marks().lines(), kept);
    QCOMPARE(kept.size(), lines < 0 ? before.size() : size_t(3)); // 0, 99 and the empty line after 99's end
}

// The file a save wrote is what the view reads from then on, every block of
// it: a later change of its times alone takes nothing away.
void tst_FileChanges::savedFileReadsAsSaved()
{
    openSignedLog();
    m_window->switchToAdminMode();
    QSignalSpy known(bar()->findChild<FileWatch *>(), &FileWatch::changeKnown);
    QTest::keyClick(text1(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_dialogs->messages.isEmpty());
    QTRY_VERIFY(!known.isEmpty()); // every block of the saved file read
    known.clear();
    QVERIFY(testhelpers::waitPastStatusTime(path()));
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), nullptr, 0), 0);
    QTRY_VERIFY(!known.isEmpty());
    QCOMPARE(text1()->shownUnits(), m_plain.size());
    selectToEnd();
    QTest::keyClick(text1(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), m_plain);
    QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
}

void tst_FileChanges::growthTakenInPlace_data()
{
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("lastLine"); // the last line with text, as shown

    QString block;
    for (int line = 1; block.size() < Block; ++line)
        block += u"appended %1\n"_s.arg(line);
    QTest::newRow("a line") << QStringList{u"a new line\n"_s} << u"a new line"_s;
    QTest::newRow("a block of lines") << QStringList{block} << block.section(u'\n', -2, -2);
    QTest::newRow("half a line, then its end") << QStringList{u"half a "_s, u"line\n"_s} << u"half a line"_s;
    QTest::newRow("a CR, then its LF") << QStringList{u"one\r"_s, u"\ntwo"_s} << u"two"_s;
}

// Lines appended to the shown file appear where they belong, with no note;
// the size panel and the verdict say what holds now, and Save As writes the
// grown document.
void tst_FileChanges::growthTakenInPlace()
{
    QFETCH(QStringList, writes);
    QFETCH(QString, lastLine);
    openSignedLog();
    const qsizetype lines = text1()->lineCount();
    text1()->toggleMark(10);
    text1()->setSelection(50, 5);
    text1()->scrollToLine(100);
    for (const QString &more : writes) {
        QVERIFY(testhelpers::waitPastStatusTime(path()));
        grow(more);
    }
    QCOMPARE(text1()->shownUnits(), m_current.size());
    QCOMPARE(text1()->lineCount(), lines + m_current.mid(m_plain.size()).count(u'\n'));
    // What the user had stays.
    QVERIFY(text1()->marks().contains(10));
    QCOMPARE(text1()->selectionStart(), 5);
    QCOMPARE(text1()->selectionEnd(), 50);
    QCOMPARE(text1()->caretPosition(), 5);
    QCOMPARE(text1()->firstVisibleLine(), 100);
    const qsizetype last = text1()->line(text1()->lineCount() - 1).isEmpty() ? 2 : 1;
    QCOMPARE(text1()->line(text1()->lineCount() - last), lastLine);
    QCOMPARE(text1()->text(), m_current);
    QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
    QCOMPARE(child<ReaderStatusBar>(m_window.get(), "StatusBar1")->panelText(ReaderStatusBar::SizePanel),
             u"%1 Bytes"_s.arg(QFileInfo(path()).size()));
    // The signature covers the file as it was: it no longer stands for it.
    QTRY_COMPARE(bar()->text(u"signature"_s),
                 u"This document does not match its signature: it was altered after it was signed, or signed "
                 u"with another key"_s);

    m_window->switchToAdminMode();
    m_dialogs->answerFile(path(u"other.uni"_s));
    QTest::keyClick(text1(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(readAll(path(u"other.uni"_s)), unicodeBytes(m_current)); // as shown: decrypted
}

// What the user does before lines arrive.
void tst_FileChanges::act(const QString &action)
{
    for (const QString &step : action.split(u", "_s, Qt::SkipEmptyParts)) {
        if (step == u"Ctrl+End"_s) {
            QTest::keyClick(text1(), Qt::Key_End, Qt::ControlModifier);
        } else if (step == u"Ctrl+Home"_s) {
            QTest::keyClick(text1(), Qt::Key_Home, Qt::ControlModifier);
        } else if (step == u"PgUp"_s) {
            QTest::keyClick(text1(), Qt::Key_PageUp);
        } else if (step == u"Left"_s) {
            QTest::keyClick(text1(), Qt::Key_Left);
        } else if (step == u"wheel up"_s) {
            QWheelEvent wheel(QPointF(50, 50), text1()->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(text1()->viewport(), &wheel);
        } else if (step == u"scroll bar up"_s) {
            text1()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        } else if (step == u"menu"_s) { // Follow the end, from the context menu
            auto *actions = text1()->findChild<TextViewActions *>();
            QVERIFY(actions);
            std::unique_ptr<QMenu> menu(actions->createMenu());
            const QList<QAction *> items = menu->actions();
            auto follow = std::find_if(items.begin(), items.end(),
                                       [](QAction *a) { return a->text() == u"Follow the &end"_s; });
            QVERIFY(follow != items.end());
            (*follow)->trigger();
        } else {
            QFAIL(qPrintable(u"no such step: "_s + step));
        }
    }
}

void tst_FileChanges::followsTheEnd_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("follows"); // the view stays on the last line
    QTest::addColumn<bool>("caretAtEnd");

    QTest::newRow("at the start") << QString() << false << false;
    QTest::newRow("at the end after Ctrl+End") << u"Ctrl+End"_s << true << true;
    QTest::newRow("wheel up from the end") << u"Ctrl+End, wheel up"_s << false << false;
    QTest::newRow("scroll bar up from the end") << u"Ctrl+End, scroll bar up"_s << false << false;
    QTest::newRow("PgUp from the end") << u"Ctrl+End, PgUp"_s << false << false;
    QTest::newRow("Ctrl+Home from the end") << u"Ctrl+End, Ctrl+Home"_s << false << false;
    QTest::newRow("Ctrl+End again after a wheel up") << u"Ctrl+End, wheel up, Ctrl+End"_s << true << true;
    QTest::newRow("at the end, the menu's Follow the end unchecked") << u"Ctrl+End, menu"_s << false << true;
    QTest::newRow("at the start, the menu's Follow the end checked") << u"menu"_s << true << false;
    // Switched off at the end, it stays off while the view stays there.
    QTest::newRow("unchecked at the end, then Left") << u"Ctrl+End, menu, Left"_s << false << false;
    QTest::newRow("unchecked at the end, then Ctrl+End") << u"Ctrl+End, menu, Ctrl+End"_s << true << true;
    QTest::newRow("unchecked at the end, then up and back")
        << u"Ctrl+End, menu, scroll bar up, Ctrl+End"_s << true << true;
}

// The view stays on the last line as lines arrive only when it was there
// (or was told to by the menu); the caret at the end stays at the end.
void tst_FileChanges::followsTheEnd()
{
    QFETCH(QString, action);
    QFETCH(bool, follows);
    QFETCH(bool, caretAtEnd);
    openSignedLog();
    act(action);
    if (QTest::currentTestFailed())
        return;
    const qsizetype top = text1()->firstVisibleLine();
    const qsizetype caret = text1()->caretPosition();
    QCOMPARE(text1()->isFollowingEnd(), follows);
    QString more;
    for (int line = 1; line <= 300; ++line)
        more += u"arrived %1\n"_s.arg(line);
    grow(more);
    const qsizetype endTop = text1()->lineCount() - text1()->visibleLines();
    QCOMPARE(text1()->firstVisibleLine(), follows ? endTop : top);
    QCOMPARE(qint64(text1()->caretPosition()), caretAtEnd && follows ? m_current.size() : qint64(caret));
    QCOMPARE(text1()->isFollowingEnd(), follows);
    QCOMPARE(text1()->verticalScrollBar()->value(), follows ? text1()->verticalScrollBar()->maximum()
                                                            : text1()->verticalScrollBar()->value());
}

// A file rewritten after it grew in place gets the rewrite note.
void tst_FileChanges::rewriteAfterGrowth()
{
    openSignedLog();
    grow(u"one more line\n"_s);
    change(u"rewrite"_s);
    QTRY_COMPARE(bar()->text(QLatin1String(FileWatch::ChangedTopic)), u"doc.uni was rewritten"_s);
    QTRY_COMPARE(qint64(text1()->shownUnits()), qint64(0));
}

// A file that grew after one of its old blocks was written over grows in
// place at once (a growth costs what its new units cost); the block written
// over is found when it is read again: the view stops before it and the note
// says why; its Reload shows the file as it is now.
void tst_FileChanges::changedBlockFoundAfterGrowth()
{
    openSignedLog();
    change(u"96 bytes"_s);
    append(u"one more line\n"_s);
    QTRY_COMPARE(qint64(text1()->size()), qint64(m_plain.size() + 14));
    QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
    text1()->scrollToLine(text1()->lineAt(Block + 100));
    QTRY_COMPARE(bar()->text(QLatin1String(FileWatch::ChangedTopic)), u"doc.uni was rewritten"_s);
    QTRY_COMPARE(qint64(text1()->shownUnits()), Block);
    QTRY_COMPARE(bar()->text(u"signature"_s), u"doc.uni changed on disk after its signature was checked"_s);
    bar()->button(QLatin1String(FileWatch::ChangedTopic))->click(); // Reload
    QTRY_COMPARE(qint64(text1()->shownUnits()), qint64(m_current.size()));
    QCOMPARE(qint64(text1()->size()), qint64(m_current.size()));
    QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
}

// The find bar's count goes on over the lines that arrive, and their
// matches are marked as the others are.
void tst_FileChanges::findCountsNewLines()
{
    openSignedLog();
    const auto english = [](qint64 n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); };
    const qint64 old = m_plain.count(u"of the log"_s);
    QTest::keyClick(text1(), Qt::Key_F, Qt::ControlModifier);
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    QTest::keyClicks(field, u"of the log"_s);
    QTest::keyClick(field, Qt::Key_Return);
    auto *findBar = text1()->findChild<FindBar *>();
    QTRY_COMPARE(findBar->statusText(), u"match 2 of %1"_s.arg(english(old))); // typing found the first
    QString more = u" of the "_s; // a match split by the write
    for (int line = 1; line <= 300; ++line)
        more += u"log\nnew line %1 of the "_s.arg(line);
    grow(more);
    QTRY_COMPARE(findBar->statusText(), u"match 2 of %1"_s.arg(english(old + 300)));
}

// A document signed as it stood (its trusted comment ends in size:BYTES) is
// "Signed" at the open; once lines arrive, the verdict says which are not.
void tst_FileChanges::signedPrefixAfterGrowth()
{
    const QByteArray bytes = unicodeBytes(EncryptText(m_plain, key));
    QVERIFY(writeAll(path(), bytes));
    DocumentDigest digest;
    digest.update(bytes);
    const QByteArray comment = "timestamp:1\tfile:doc.uni\thashed\tsize:" + QByteArray::number(bytes.size());
    QVERIFY(m_key->signDigest(digest.finish(), comment).write(verifier::signaturePathFor(path())).ok());
    m_dialogs->answerFile(path());
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QTRY_VERIFY(text1()->isIndexComplete());
    QTRY_COMPARE(bar()->text(u"signature"_s), u"Signed on 1 Jan 1970 00:00:01 UTC as doc.uni"_s);
    m_current = m_plain;
    grow(u"one more line\nand another\n"_s);
    QTRY_COMPARE(bar()->text(u"signature"_s),
                 u"Signed up to line %1 — Signed on 1 Jan 1970 00:00:01 UTC as doc.uni; 2 lines added since are not "
                 u"signed yet"_s.arg(m_plain.count(u'\n')));
}

// Where the watcher sees no writes (a network file system), the slow poll
// finds the growth.
void tst_FileChanges::growthFoundWithoutTheWatcher()
{
    openSignedLog();
    auto *watcher = bar()->findChild<FileWatch *>()->findChild<QFileSystemWatcher *>();
    QVERIFY(watcher);
    watcher->removePaths(watcher->files());
    append(u"seen by the poll\n"_s);
    QTRY_COMPARE_WITH_TIMEOUT(qint64(text1()->size()), qint64(m_current.size()), 3000);
    QTRY_COMPARE(text1()->line(text1()->lineCount() - 2), u"seen by the poll"_s);
}

void tst_FileChanges::changeWhileIndexed_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("note"); // under the file topic; none: the whole document shows, grown

    QTest::newRow("appended") << u"append"_s << QString();
    QTest::newRow("rewritten at its size") << u"rewrite"_s << u"doc.uni was rewritten"_s;
    QTest::newRow("cut, then grown past its size") << u"cut and regrow"_s << u"doc.uni was cut short"_s;
}

// A change made while the open's index still runs (the view has read only its
// first screen): a growth alone shows the whole document and then grows in
// place; any other change stops the view where the reads could not go on.
void tst_FileChanges::changeWhileIndexed()
{
    QFETCH(QString, change);
    QFETCH(QString, note);
    QVERIFY(writeAll(path(), unicodeBytes(EncryptText(m_plain, key))));
    m_current = m_plain;
    m_dialogs->answerFile(path());
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QVERIFY(!text1()->isIndexComplete());
    if (change == u"append"_s) {
        append(u"written while indexed\n"_s);
    } else if (change == u"rewrite"_s) {
        QVERIFY(testhelpers::overwriteInPlace(path(), byteOf(2 * Block + 10), unicodeBytes(u"XY"_s).mid(2)));
    } else {
        QVERIFY(QFile::resize(path(), byteOf(10)));
        QCOMPARE(text1()->document().document().file()->inspect(), FileChange::CutShort);
        QVERIFY(writeAll(path(), unicodeBytes(EncryptText(m_plain + u"more\n"_s, key))));
    }
    QTRY_VERIFY(text1()->isIndexComplete());
    if (note.isEmpty()) {
        QTRY_COMPARE(qint64(text1()->size()), qint64(m_current.size()));
        QTRY_VERIFY(text1()->isIndexComplete());
        QCOMPARE(text1()->text(), m_current);
        QCOMPARE(text1()->line(text1()->lineCount() - 2), u"written while indexed"_s);
        QVERIFY(bar()->text(QLatin1String(FileWatch::ChangedTopic)).isEmpty());
        grow(u"and one more\n"_s); // and on, in place
        QCOMPARE(text1()->text(), m_current);
        return;
    }
    QTRY_COMPARE(bar()->text(QLatin1String(FileWatch::ChangedTopic)), note);
    QVERIFY(text1()->shownUnits() < m_plain.size());
    QCOMPARE(text1()->size(), m_plain.size());
}

void tst_FileChanges::signatureAfterGrowth_data()
{
    QTest::addColumn<QString>("signature"); // what FILE.minisig signs at the open
    QTest::addColumn<bool>("resigned");     // the whole file signed again before lines arrive
    QTest::addColumn<qint64>("checks");     // full checks the growth starts
    QTest::addColumn<QString>("note");      // %1: the open's lines

    const QString comment = u"Signed on 1 Jan 1970 00:00:01 UTC as doc.uni"_s;
    QTest::newRow("a prefix, its signature file unchanged: new lines counted, nothing hashed")
        << u"prefix"_s << false << qint64(0)
        << u"Signed up to line 99 — %2; %1 lines added since are not signed yet"_s.arg(u"%1"_s, comment);
    QTest::newRow("a prefix, signed again: checked again")
        << u"prefix"_s << true << qint64(1)
        << u"Signed up to line %1 — %2; 2 lines added since are not signed yet"_s.arg(u"%1"_s, comment);
    QTest::newRow("the whole file: no longer covered, nothing hashed")
        << u"whole"_s << false << qint64(0)
        << u"This document does not match its signature: it was altered after it was signed, or signed with "
           u"another key"_s;
}

// A growth updates the verdict from its new units while the signature file
// is the one checked; a new signature file gets a full check.
void tst_FileChanges::signatureAfterGrowth()
{
    QFETCH(QString, signature);
    QFETCH(bool, resigned);
    QFETCH(qint64, checks);
    QFETCH(QString, note);
    const QByteArray bytes = unicodeBytes(EncryptText(m_plain, key));
    QVERIFY(writeAll(path(), bytes));
    const qint64 lines = m_plain.count(u'\n');
    const QString signaturePath = verifier::signaturePathFor(path());
    QVERIFY(signLog(signature, bytes));
    m_dialogs->answerFile(path());
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QTRY_VERIFY(text1()->isIndexComplete());
    QTRY_VERIFY(bar()->text(u"signature"_s).startsWith(u"Signed"_s));
    m_current = m_plain;
    if (resigned) {
        QVERIFY(testhelpers::waitPastStatusTime(signaturePath));
        QVERIFY(signFirst(bytes, bytes.size()));
    }
    const qint64 before = m_window->signatureChecksStarted();
    grow(u"one more line\nand another\n"_s);
    const QString expected = note.contains(u"%1"_s) ? note.arg(resigned ? lines : lines + 2 - 99) : note;
    if (checks == 0)
        QCOMPARE(bar()->text(u"signature"_s), expected); // at once
    QTRY_COMPARE_WITH_TIMEOUT(bar()->text(u"signature"_s), expected, 10000);
    QCOMPARE(m_window->signatureChecksStarted() - before, checks);
}

// Signs the first length of bytes, as the publisher of a growing log does.
bool tst_FileChanges::signFirst(const QByteArray &bytes, qint64 length)
{
    DocumentDigest digest;
    digest.update(bytes.left(length));
    const QByteArray comment = "timestamp:1\tfile:doc.uni\thashed\tsize:" + QByteArray::number(length);
    return m_key->signDigest(digest.finish(), comment).write(verifier::signaturePathFor(path())).ok();
}

// The log as written, bytes, signed "whole", or its first 99 lines ("prefix").
bool tst_FileChanges::signLog(const QString &signature, const QByteArray &bytes)
{
    const QString signaturePath = verifier::signaturePathFor(path());
    if (signature == u"whole"_s)
        return m_key->signFile(path(), "timestamp:1\tfile:doc.uni").value().write(signaturePath).ok();
    return signFirst(bytes, byteOf(m_plain.indexOf(u"line 000100"_s)));
}

void tst_FileChanges::signatureWhileChecked_data()
{
    QTest::addColumn<QString>("signature"); // what FILE.minisig signs at the open
    QTest::addColumn<QString>("how");       // what becomes of the file once the open's check has hashed it
    QTest::addColumn<qint64>("checks");     // full checks in all
    QTest::addColumn<QString>("note");      // %1: the lines after line 99 of the grown file

    const QString changed = u"The document changed while it was opened: open it again to check its signature"_s;
    QTest::newRow("a prefix, grown: the verdict stands, the lines shown counted")
        << u"prefix"_s << u"append"_s << qint64(1)
        << u"Signed up to line 99 — Signed on 1 Jan 1970 00:00:01 UTC as doc.uni; %1 lines added since are not "
           u"signed yet"_s;
    QTest::newRow("a prefix, renamed over by a longer copy: checked bytes may not be the shown ones")
        << u"prefix"_s << u"rename"_s << qint64(1) << changed;
    QTest::newRow("the whole file, grown: checked again, no longer covered")
        << u"whole"_s << u"append"_s << qint64(2)
        << u"This document does not match its signature: it was altered after it was signed, or signed with "
           u"another key"_s;
}

// The file changes between the check's hash and its look at the file again,
// while the view takes the growth: only growth past a signed prefix keeps it.
void tst_FileChanges::signatureWhileChecked()
{
    QFETCH(QString, signature);
    QFETCH(QString, how);
    QFETCH(qint64, checks);
    QFETCH(QString, note);
    const QByteArray bytes = unicodeBytes(EncryptText(m_plain, key));
    QVERIFY(writeAll(path(), bytes));
    QVERIFY(signLog(signature, bytes));
    const QString grown = m_plain + u"one more line\nand another\n"_s;
    struct During {
        QSemaphore hashed, resume;
        std::atomic_int calls = 0;
    };
    const auto during = std::make_shared<During>();
    const QByteArray more = unicodeBytes(EncryptText(grown, key)).mid(bytes.size());
    const QString copy = path(u"copy.uni"_s);
    QVERIFY(writeAll(copy, bytes + more));
    DocumentSigning::setHashedHook([during, how, more, copy](const QString &hashed) {
        if (during->calls++ != 0)
            return;
        if (how == u"rename"_s) {
            ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(hashed).constData());
        } else {
            QFile file(hashed);
            if (file.open(QIODevice::Append))
                file.write(more);
        }
        during->hashed.release();
        during->resume.tryAcquire(1, 10000);
    });
    m_dialogs->answerFile(path());
    m_window->OpenFile(frmReader::OpenFlag::Unicode);
    QVERIFY(during->hashed.tryAcquire(1, 10000));
    if (how == u"append"_s) // the view takes the growth while the check waits
        QTRY_COMPARE(qint64(text1()->size()), qint64(grown.size()));
    during->resume.release();
    const QString expected = note.contains(u"%1"_s) ? note.arg(grown.count(u'\n') - 99) : note;
    QTRY_COMPARE_WITH_TIMEOUT(bar()->text(u"signature"_s), expected, 10000);
    QCOMPARE(m_window->signatureChecksStarted(), checks);
}

QTEST_MAIN(tst_FileChanges)
#include "tst_filechanges.moc"
