// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// frmReader, the program's one window, and the owner of all its state.
//
//   buf ──────────────► Text1 (TextView: shares the buffer, shows it read-only;
//    ▲                    its info bar carries notes by topic, such as a
//    │                    reader's document that does not decrypt to text)
//    │   a UNICODE file read through a transform, or an ASCII text in memory;
//    │   EncryptFile / DecryptFile change the transform (or the text)
//    │
//   OpenFile ◄── CommonDialog1 (current file, open/save/print dialogs,
//   SaveFile ──►  through the DialogService handed in from outside)
//    │            OpenUnicodeDocument / ReadTextFile / WriteUnicodeFile /
//    │            FileSize (docfile)
//    ▼
//   StatusBar1: the message and size panels; the others keep themselves.
//   A change to the shown file on disk is named in Text1's info bar with a
//   Reload (ReloadFile); one found under what is shown withdraws the verdict.
//   A file that only grew goes on in place (takeGrowth): buf with the view,
//   the size panel, and the signature checked again (a check under way
//   goes on, and its verdict then meets the growth).
//   DocumentSigning: with a public key configured, the verdict on FILE.minisig
//   after every open and save, in Text1's info bar once its worker thread
//   has hashed the file; with a secret key file, every save signed.
//
// The command line's FILE and a dropped file go through openUnicodeFile.
// Menus and Toolbar1 bind to the commands below (in frmreadercommands.cpp;
// the controls, the layout rule and drops are in frmreader.cpp); the
// administrator commands are disabled until the login dialog reports success
// (switchToAdminMode).
// Everything is laid out in twips by the layout rule on every show and
// resize; Print positions the printer handed in from outside and prints.
// Tests reach the controls and menu items by their object names ("Text1",
// "StatusBar1", "Toolbar1", "button1".."button7", "m_open_a", ...).

#include "commondialog.h"
#include "configuration.h"
#include "documentsigning.h"
#include "docfile.h"
#include "documentbuffer.h"
#include "twips.h"

#include <QElapsedTimer>
#include <QLineF>
#include <QList>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <memory>

class PrinterObject;
class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class ReaderStatusBar;
class TextView;

class frmReader : public QMainWindow {
    Q_OBJECT

public:
    // The window uses dialogs and printer for every dialog, message box and
    // printout; both must outlive it.
    frmReader(const Configuration &configuration, DialogService &dialogs, PrinterObject &printer,
              QWidget *parent = nullptr);
    ~frmReader() override;

    // State, under the names the rest of the program knows them by.
    DocumentBuffer buf;
    Twips offset;  // the gap the layout rule leaves around Text1
    QString OpenInitDir;
    QString SaveInitDir;
    Twips xMargin; // the print position's offset from Text1's left
    Twips yMargin; // and from its top
    bool adminMode = false;
    QString keyString;
    // The configured hash of the administrator password, never the password:
    // what the log-in dialog checks a typed password against.
    QString passWord;
    QString codePage; // of ASCII files

    CommonDialog CommonDialog1;

    // The values OpenFile's flag is given; any value other than Unicode opens as ASCII.
    struct OpenFlag {
        static constexpr qint32 Ascii = 0;
        static constexpr qint32 Unicode = 1;
    };

    // Commands.
    void OpenFile(const qint32 &flag);
    // Opens path as Open UNICODE does once its dialog is confirmed with it
    // (the command line's FILE, a dropped file). A path where nothing exists
    // is reported, not created.
    void openUnicodeFile(const QString &path);
    void SaveRule();
    void ShowDialogThenSaveFile();
    void SaveFile();
    // Opens the shown file afresh, as openUnicodeFile does, and goes back to
    // the caret's line where the file still has it (F5, the notes' Reload).
    void ReloadFile();
    void CloseFile();
    void EncryptFile();
    void DecryptFile();
    void PrintFile();
    void SetPrinterFont(const QWidget &source);
    void Exit();
    void showLogin();
    void showHelp();
    void showAbout();

    // Toolbar1's ButtonClick (dispatched by caption) and ButtonMenuClick (by index, from 1).
    void Toolbar1_ButtonClick(const QString &caption);
    void Toolbar1_ButtonMenuClick(int index);

    // The mode switch: enables what start-up disabled, in the same order.
    void switchToAdminMode();
    // Full signature checks started since the window was made (tests).
    qint64 signatureChecksStarted() const { return m_signing->checksStarted(); }

    // The layout rule for a client area of the given size in twips.
    void layoutClientArea(float scaleWidth, float scaleHeight);

    // Where the layout rule last put Text1 and the two lines, in twips.
    QRectF text1Twips() const { return m_text1; }
    QLineF line1Twips() const { return m_line1; }
    QLineF line2Twips() const { return m_line2; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // One dropped file opens as a document; several files or a folder are refused.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Controls; found by object name from outside.
    TextView *Text1 = nullptr;
    ReaderStatusBar *StatusBar1 = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;

    QMenu *m_file = nullptr;
    QAction *m_open_a = nullptr;
    QAction *m_open_e = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveas = nullptr;
    QAction *m_close = nullptr;
    QAction *m_none = nullptr;
    QAction *m_print = nullptr;
    QAction *m_none2 = nullptr;
    QAction *m_exit = nullptr;
    QMenu *m_options = nullptr;
    QAction *m_encrypt = nullptr;
    QAction *m_decrypt = nullptr;
    QAction *m_none4 = nullptr;
    QAction *m_login = nullptr;
    QMenu *m_about = nullptr;
    QAction *m_help = nullptr;
    QAction *m_none3 = nullptr;
    QAction *m_about_e = nullptr;
    QAction *m_reopenUtf8 = nullptr; // the encoding note's button

    QToolButton *toolbarButton(int number) const; // 1 to 7
    QAction *toolbarMenuItem(int index) const;    // 1 to 2

    void placeAtStart();
    void placeAgainForFrame();
    void createMenus();
    void createToolBar();
    void createClientArea();
    void setAdminCommandsEnabled(bool enabled);
    void openChosenFile(bool unicode, DialogResult shown, const QString &plainCodePage);
    void reopenAsUtf8();
    void transformBuffer(void (DocumentBuffer::*step)(QStringView));
    void showText(const DocumentBuffer &document);
    void showFileSize(const QString &path);
    void startSignatureCheck(const QString &path);
    void showSignatureNote(const DocumentSigning::Note &note);
    void withdrawSignatureNote();
    void takeGrowth();
    void signatureAfterGrowth();
    void takeSignatureNote(const DocumentSigning::Note &note);
    void recheckSignatureSoon();
    void readFromSavedFile();
    void showEncodingNote(const TextReadNotes &notes);
    void applyLayoutRule();
    void layoutFromClientSize();
    void placeText1();
    void placeLine(QFrame *line, const QLineF &twips);

    DialogService &m_dialogs;
    PrinterObject &m_printer;
    std::unique_ptr<DocumentSigning> m_signing;
    // A growing document's full signature check waits this long after the last.
    static constexpr int SignatureRecheckMs = 3000;
    QTimer *m_signatureRecheck = nullptr;
    QElapsedTimer m_sinceSignatureCheck;
    bool m_grewDuringCheck = false; // the running check's verdict meets the growth when it comes
    QWidget *m_client = nullptr;
    QList<QToolButton *> m_buttons;
    QList<QAction *> m_buttonMenuItems;
    QRectF m_text1;
    QLineF m_line1;
    QLineF m_line2;
    bool m_placed = false;
    bool m_framePlaced = false; // placed again for the frame a window manager gave
    QSize m_placedFrame;        // the frame's size when last placed
};
