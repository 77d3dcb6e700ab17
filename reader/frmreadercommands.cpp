// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// frmReader's commands: open, save, close, encrypt, decrypt, print, and the
// dialogs of the Options and About menus.
#include "frmreader.h"

#include "docfile.h"
#include "documentsigning.h"
#include "filetitle.h"
#include "frmabout.h"
#include "frmhelp.h"
#include "infobar.h"
#include "inputblocker.h"
#include "login.h"
#include "printerobject.h"
#include "readerstatusbar.h"
#include "textcheck.h"
#include "textview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

Result<DocumentBuffer> readUnicode(const QString &path)
{
    Result<UnicodeDocument> opened = OpenUnicodeDocument(path);
    if (!opened)
        return opened.error();
    return DocumentBuffer(std::move(opened).value());
}

Result<DocumentBuffer> readAscii(const QString &path, const QString &codePage, TextReadNotes *notes)
{
    Result<QString> read = ReadTextFile(path, Encoding::Ascii, codePage, notes);
    if (!read)
        return read.error();
    return DocumentBuffer(std::move(read).value());
}

const QString unicodeFirstFilter =
    u"UNICODE Files (*.uni)|*.uni|ASCII Files (*.txt)|*.txt|All Files (*.*)|*.*"_s;
const QString asciiFirstFilter =
    u"ASCII Files (*.txt)|*.txt|UNICODE Files (*.uni)|*.uni|All Files (*.*)|*.*"_s;

// The info bar topic of the note on a document that does not decrypt to text.
const QString keyTopic = u"key"_s;
// The info bar topic of the verdict on the document's signature.
const QString signatureTopic = u"signature"_s;
// The info bar topic of the bytes an ASCII file's code page does not map.
const QString encodingTopic = u"encoding"_s;
// The info bar topic of an ASCII file that looks like UTF-8, with its button.
const QString utf8Topic = u"utf8"_s;

} // namespace

void frmReader::showText(const DocumentBuffer &document)
{
    // The view shares the buffer; handing it the same text again is no work.
    if (!Text1->document().sharesWith(document))
        Text1->setDocument(document);
}

void frmReader::showFileSize(const QString &path)
{
    // Where the query finds no file (a failed open), there are no bytes.
    const Result<qint64> size = FileSize(path);
    StatusBar1->setPanelText(ReaderStatusBar::SizePanel, QString::number(size ? size.value() : 0) + " Bytes"_L1);
}

void frmReader::showEncodingNote(const TextReadNotes &notes)
{
    // UTF-8 read in a single-byte code page explains any bytes it could not map.
    if (notes.utf8) {
        Text1->infoBar()->clear(encodingTopic);
        Text1->infoBar()->post(utf8Topic, InfoBar::Level::Warning,
                               tr("This file looks like UTF-8 text without its mark, but was read as %1: its "
                                  "letters beyond ASCII show as other characters.")
                                   .arg(notes.encoding),
                               {m_reopenUtf8});
        return;
    }
    Text1->infoBar()->clear(utf8Topic);
    if (notes.replaced == 0) {
        Text1->infoBar()->clear(encodingTopic);
        return;
    }
    Text1->infoBar()->post(encodingTopic, InfoBar::Level::Warning,
                           tr("%1 bytes of this file are not valid in %2 and are shown as \uFFFD.")
                               .arg(notes.replaced)
                               .arg(notes.encoding));
}

void frmReader::OpenFile(const qint32 &flag)
{
    const bool unicode = flag == OpenFlag::Unicode;
    CommonDialog1.DialogTitle = unicode ? u"Open a UNICODE File"_s : u"Open an ASCII File"_s;
    CommonDialog1.Filter = unicode ? unicodeFirstFilter : asciiFirstFilter;
    CommonDialog1.InitDir = OpenInitDir;
    openChosenFile(unicode, CommonDialog1.ShowOpen(), codePage);
}

void frmReader::openUnicodeFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) {
        StatusBar1->setPanelText(ReaderStatusBar::MessagePanel,
                                 "Cannot open "_L1 + filetitle::shown(file.fileName()) + ": "_L1 + tr("there is no such file"));
        return;
    }
    CommonDialog1.FileName = file.absoluteFilePath();
    CommonDialog1.FileTitle = file.fileName();
    openChosenFile(true, DialogResult::Confirmed, codePage);
}

// This document only: the next ASCII open reads in the configured code page.
void frmReader::reopenAsUtf8()
{
    if (!CommonDialog1.FileName.isEmpty())
        openChosenFile(false, DialogResult::Confirmed, u"UTF-8"_s);
}

// The open once its dialog has ended: shown is how it ended; an ASCII file
// is read in plainCodePage.
void frmReader::openChosenFile(bool unicode, DialogResult shown, const QString &plainCodePage)
{
    StatusBar1->setPanelText(ReaderStatusBar::MessagePanel,
                             "Opening "_L1 + filetitle::shown(CommonDialog1.FileTitle) + "..."_L1);
    const QString chosen = CommonDialog1.FileName;
    QCoreApplication::processEvents();
    if (shown == DialogResult::Cancelled)
        return;
    // A command handled just now (Close, another open) has the last word.
    if (CommonDialog1.FileName != chosen)
        return;

    // The previous document goes first: it is replaced either way (a failed
    // read must not leave it to be decrypted a second time), and two large
    // documents need not be held at once.
    buf.clear();
    Text1->clear();
    Text1->infoBar()->clear(keyTopic);
    startSignatureCheck(CommonDialog1.FileName);
    TextReadNotes notes;
    // A UNICODE file is read where it lies, a block at a time, as it is shown.
    Result<DocumentBuffer> read = unicode ? readUnicode(CommonDialog1.FileName)
                                          : readAscii(CommonDialog1.FileName, plainCodePage, &notes);
    showEncodingNote(notes);
    if (!read) {
        m_signing->stopCheck();
        Text1->infoBar()->clear(signatureTopic);
        showFileSize(CommonDialog1.FileName);
        StatusBar1->setPanelText(ReaderStatusBar::MessagePanel, "Cannot open "_L1 + filetitle::shown(CommonDialog1.FileTitle)
                                                                    + ": "_L1 + read.error().reason);
        return;
    }
    buf = std::move(read).value();
    if (!adminMode) {
        DecryptFile();
        if (!textcheck::looksLikeText(buf.text(0, qsizetype(qMin<qint64>(buf.size(), textcheck::sampleUnits)))))
            Text1->infoBar()->post(keyTopic, InfoBar::Level::Warning,
                                   tr("This does not look like text: was it encrypted with another key?"));
    }
    showText(buf);
    showFileSize(CommonDialog1.FileName);
    StatusBar1->setPanelText(ReaderStatusBar::MessagePanel, filetitle::shown(CommonDialog1.FileTitle));
}

// Only the next open, save or Close replaces or removes the note.
void frmReader::startSignatureCheck(const QString &path)
{
    if (!m_signing->checksDocuments()) {
        Text1->infoBar()->clear(signatureTopic);
        return;
    }
    showSignatureNote(DocumentSigning::checkingNote());
    m_signatureRecheck->stop();
    m_sinceSignatureCheck.start();
    m_grewDuringCheck = false;
    m_signing->startCheck(path, this, [this](const DocumentSigning::Note &note) { takeSignatureNote(note); });
}

// A check's note, then the lines the view shows beyond those it counted.
void frmReader::takeSignatureNote(const DocumentSigning::Note &note)
{
    showSignatureNote(note);
    const qint64 counted = m_signing->unitsCounted();
    const bool shownBeyond = counted >= 0 && buf.isInFile() && buf.document().size() > counted;
    if (std::exchange(m_grewDuringCheck, false) || shownBeyond)
        signatureAfterGrowth();
}

void frmReader::showSignatureNote(const DocumentSigning::Note &note)
{
    if (note.text.isEmpty())
        Text1->infoBar()->clear(signatureTopic);
    else
        Text1->infoBar()->post(signatureTopic, note.level, note.text, {}, note.toolTip);
}

void frmReader::SaveRule()
{
    if (CommonDialog1.FileName.isEmpty())
        ShowDialogThenSaveFile();
    else
        SaveFile();
}

void frmReader::ShowDialogThenSaveFile()
{
    if (Text1->document().isEmpty())
        return;
    CommonDialog1.DialogTitle = u"Save File"_s;
    CommonDialog1.Filter = unicodeFirstFilter;
    CommonDialog1.InitDir = SaveInitDir;
    if (CommonDialog1.ShowSave() != DialogResult::Confirmed)
        return;
    SaveFile();
}

void frmReader::SaveFile()
{
    if (Text1->document().isEmpty())
        return;
    const Result<void> written = buf.isInFile() ? WriteUnicodeFile(CommonDialog1.FileName, buf.document())
                                                : WriteUnicodeFile(CommonDialog1.FileName, buf.memoryText());
    if (!written) {
        // The old file is untouched; say so plainly instead of failing silently.
        const QString reason = written.error().kind == ErrorKind::Changed && buf.isInFile()
            ? tr("%1 changed on disk after it was opened: reload it, or save under another name")
                  .arg(filetitle::shownOf(buf.document().file()->path()))
            : written.error().reason;
        m_dialogs.showMessage(this, DialogService::Icon::Error, u"Save failed"_s,
                              tr("The document was not saved to %1:\n%2").arg(CommonDialog1.FileName, reason));
        return;
    }
    // The file is UNICODE now: there is nothing to read again as UTF-8.
    Text1->infoBar()->clear(utf8Topic);
    // A check of the file as it was opened must not deliver its verdict over the saved file's.
    m_signing->stopCheck();
    // Before any question about the signature: while it is asked, the view
    // goes on indexing, and must read the saved file, not the one it replaced.
    readFromSavedFile();
    const DocumentSigning::Note signature = m_signing->afterSave(this, CommonDialog1.FileName);
    showFileSize(CommonDialog1.FileName);
    showSignatureNote(signature);
    StatusBar1->setPanelText(ReaderStatusBar::MessagePanel, filetitle::shown(CommonDialog1.FileTitle));
}

// A document in a file is the file it was saved to from now on, which holds
// the units shown: a save onto its own file unlinked the old one, and the
// notes and Reload are about the current file.
void frmReader::readFromSavedFile()
{
    if (!buf.isInFile())
        return;
    Result<UnicodeDocument> saved = OpenUnicodeDocument(CommonDialog1.FileName);
    if (saved && saved.value().size() == buf.size()) {
        buf = DocumentBuffer(std::move(saved).value());
        Text1->replaceDocument(buf);
    }
}

void frmReader::ReloadFile()
{
    if (!buf.isInFile())
        return;
    const QString path = buf.document().file()->path();
    const qsizetype line = Text1->lineAt(Text1->caretPosition());
    const qsizetype top = Text1->firstVisibleLine();
    std::vector<qsizetype> marks = Text1->marks().lines();
    openUnicodeFile(path);
    if (buf.isInFile() && buf.document().file()->path() == CommonDialog1.FileName) {
        Text1->showLine(line, top);
        Text1->restoreMarks(std::move(marks));
    }
}

// A verdict was on units that no longer read whole as they were opened.
void frmReader::withdrawSignatureNote()
{
    if (Text1->infoBar()->text(signatureTopic).isEmpty() || !buf.isInFile())
        return;
    m_signing->stopCheck();
    m_signatureRecheck->stop();
    Text1->infoBar()->post(signatureTopic, InfoBar::Level::Warning,
                           tr("%1 changed on disk after its signature was checked")
                               .arg(filetitle::shownOf(buf.document().file()->path())));
}

// The shown file grew in place: buf reads on with the view, through its own
// transform; the size panel and the verdict say what holds now, "Signed"
// never standing above the new units unchecked: the last verdict updated from
// the new units while the signature file is as it was, else a full check.
void frmReader::takeGrowth()
{
    if (!buf.isInFile() || !Text1->document().isInFile())
        return;
    buf = buf.grownTo(Text1->document().document().file());
    const QString path = buf.document().file()->path();
    showFileSize(path);
    if (Text1->infoBar()->text(signatureTopic).isEmpty())
        return;
    // A check under way goes on: growth leaves a signed prefix's bytes be.
    if (m_signing->isChecking()) {
        m_grewDuringCheck = true;
        return;
    }
    signatureAfterGrowth();
}

void frmReader::signatureAfterGrowth()
{
    if (!buf.isInFile())
        return;
    const QString path = buf.document().file()->path();
    if (const auto note = m_signing->noteAfterGrowth(path, buf.document())) {
        showSignatureNote(*note);
        return;
    }
    recheckSignatureSoon();
}

// A file that keeps growing is hashed whole no more often than every few
// seconds; the last growth gets its check when that time has passed.
void frmReader::recheckSignatureSoon()
{
    const qint64 since = m_sinceSignatureCheck.isValid() ? m_sinceSignatureCheck.elapsed() : SignatureRecheckMs;
    if (since >= SignatureRecheckMs) {
        startSignatureCheck(buf.document().file()->path());
        return;
    }
    m_signing->stopCheck();
    showSignatureNote(DocumentSigning::checkingNote());
    if (!m_signatureRecheck->isActive())
        m_signatureRecheck->start(int(SignatureRecheckMs - since));
}

void frmReader::CloseFile()
{
    Text1->infoBar()->clear(encodingTopic);
    Text1->infoBar()->clear(utf8Topic);
    Text1->clear();
    Text1->infoBar()->clear(keyTopic);
    m_signing->stopCheck();
    m_signatureRecheck->stop();
    Text1->infoBar()->clear(signatureTopic);
    buf.clear();
    StatusBar1->setPanelText(ReaderStatusBar::SizePanel, u"0 Bytes"_s);
    StatusBar1->setPanelText(ReaderStatusBar::MessagePanel, u"Ready"_s);
    CommonDialog1.FileName.clear();
}

void frmReader::EncryptFile()
{
    transformBuffer(&DocumentBuffer::encrypt);
}

void frmReader::DecryptFile()
{
    transformBuffer(&DocumentBuffer::decrypt);
}

// A file's transform changes in O(1); a text in memory is transformed in
// place, so the view lets go of it first and no second copy is made.
void frmReader::transformBuffer(void (DocumentBuffer::*step)(QStringView))
{
    if (buf.isEmpty())
        return;
    Text1->clear();
    (buf.*step)(keyString);
    Text1->setDocument(buf);
}

void frmReader::PrintFile()
{
    if (Text1->document().isEmpty())
        return;
    if (const QString refused = Text1->changeRefusal(); !refused.isEmpty()) {
        m_dialogs.showMessage(this, DialogService::Icon::Error, u"Print failed"_s,
                              tr("The document was not printed:\n%1").arg(refused));
        return;
    }
    CommonDialog1.DialogTitle = u"Print"_s;
    CommonDialog1.CancelError = true;
    CommonDialog1.Flags = CommonDialog::PrinterFlag::ReturnDeviceContext | CommonDialog::PrinterFlag::NoPageNumbers;
    const DialogResult shown = CommonDialog1.ShowPrinter(m_printer.printer());
    if (shown == DialogResult::Cancelled)
        return;
    m_printer.CurrentX = float(m_text1.left()) + float(xMargin.count);
    m_printer.CurrentY = float(m_text1.top()) + float(yMargin.count);
    SetPrinterFont(*Text1);
    m_printer.setHighlights(Text1->highlightRules(), Text1->highlightedWords());
    if (shown != DialogResult::Confirmed)
        return; // no printer was chosen: prepared, but nothing to print to

    // A long document prints for a while: show how far it got and allow a
    // cancel. The copy keeps the buffer alive while events are processed.
    const DocumentBuffer document = Text1->document();
    // Once the progress dialog shows (after 1 s) its updates run events, the
    // window's input among them: the window takes none until the print ends.
    const InputBlocker blocked(this);
    QProgressDialog progress(tr("Printing %1...").arg(CommonDialog1.FileTitle), tr("Cancel"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    const Result<void> printed = m_printer.PrintDocument(document, [&](qsizetype done, qsizetype total) {
        progress.setValue(int(done * 1000 / total));
        return !progress.wasCanceled();
    });
    if (!printed && !progress.wasCanceled()) {
        const QString reason = printed.error().kind == ErrorKind::Changed ? Text1->changeRefusal()
                                                                          : printed.error().message();
        m_dialogs.showMessage(this, DialogService::Icon::Error, u"Print failed"_s,
                              tr("The document was not printed:\n%1").arg(reason));
    }
}

void frmReader::SetPrinterFont(const QWidget &source)
{
    const QFont font = source.font();
    m_printer.FontName = font.family();
    m_printer.FontSize = float(font.pointSizeF());
    m_printer.FontBold = font.bold();
    m_printer.FontItalic = font.italic();
    m_printer.FontUnderline = font.underline();
    m_printer.FontStrikethru = font.strikeOut();
}

void frmReader::Exit()
{
    close();
}

void frmReader::showLogin()
{
    login dialog(passWord, m_dialogs, this);
    connect(&dialog, &login::loggedIn, this, &frmReader::switchToAdminMode);
    dialog.exec();
}

void frmReader::showHelp()
{
    frmHelp dialog(this);
    dialog.exec();
}

void frmReader::showAbout()
{
    frmAbout dialog(this);
    dialog.exec();
}
