// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// How a modal dialog ended. Failed: it could not be shown or broke down; it
// was neither confirmed nor cancelled.
enum class DialogResult { Confirmed, Cancelled, Failed };

// The modal dialogs the windows show, behind one seam: the program uses the
// platform's dialogs (QtDialogService), tests a scripted stand-in.
class DialogService {
public:
    struct FileRequest {
        bool save = false;          // save dialog, otherwise open dialog
        QString title;
        QStringList nameFilters;    // "UNICODE Files (*.uni)", ...
        int selectedFilter = 0;     // index into nameFilters
        QString initialFolder;
        QString proposedName;       // full path or empty
    };
    struct FileAnswer {
        DialogResult result = DialogResult::Cancelled;
        QString path;               // the chosen file, when confirmed
        int selectedFilter = 0;     // the filter the user ended with
    };
    enum class Icon { Information, Warning, Error };

    virtual ~DialogService() = default;
    virtual FileAnswer chooseFile(QWidget *parent, const FileRequest &request) = 0;
    virtual DialogResult choosePrinter(QWidget *parent, QPrinter &printer, const QString &title,
                                       qint32 flags) = 0;
    // A message box with a single OK button.
    virtual void showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text) = 0;
    // A message box with Yes and No (the default); true for Yes.
    virtual bool askYesNo(QWidget *parent, Icon icon, const QString &title, const QString &text) = 0;
    // A one-line input whose characters are masked, for a password. Only a
    // confirmed dialog sets secret; the caller wipes it when done.
    virtual DialogResult askSecret(QWidget *parent, const QString &title, const QString &label, QString &secret) = 0;
};

// The platform's own dialogs: QFileDialog, QPrintDialog, QMessageBox.
class QtDialogService final : public DialogService {
public:
    // Points the user scope of QSettings where nothing can be written: Qt's
    // file dialog keeps its history, last folder and sidebar in the user's
    // QtProject.conf, even when cancelled. This program's own settings live
    // at paths it names, so nothing else is affected.
    QtDialogService();

    FileAnswer chooseFile(QWidget *parent, const FileRequest &request) override;
    DialogResult choosePrinter(QWidget *parent, QPrinter &printer, const QString &title,
                               qint32 flags) override;
    void showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, Icon icon, const QString &title, const QString &text) override;
    DialogResult askSecret(QWidget *parent, const QString &title, const QString &label, QString &secret) override;
};

// The window's dialog object: the properties the open, save and print
// dialogs share, which persist between them, and the current file.
//   Filter: "description|pattern|description|pattern|...".
//   FileName: full path of the last confirmed file dialog; empty = no file.
//   FileTitle: its last component; only a confirmed dialog changes it.
class CommonDialog {
public:
    explicit CommonDialog(DialogService &service, QWidget *parent = nullptr);

    QString DialogTitle;
    QString Filter;
    QString InitDir;
    QString FileName;
    QString FileTitle;
    bool CancelError = false; // set before the print dialog; every cancel returns Cancelled anyway
    qint32 Flags = 0;         // given to the print dialog: PrinterFlag's bits

    // Bits of Flags for the print dialog.
    struct PrinterFlag {
        static constexpr qint32 NoPageNumbers = 0x8;         // offer no page range
        static constexpr qint32 ReturnDeviceContext = 0x100; // the chosen printer can be drawn on at once
    };

    DialogResult ShowOpen();
    DialogResult ShowSave();
    DialogResult ShowPrinter(QPrinter &printer);

    // "UNICODE Files (*.uni)|*.uni|All Files (*.*)|*.*" -> {"UNICODE Files (*.uni)", "All Files (*)"}
    static QStringList nameFilters(const QString &filter);

private:
    DialogResult showFileDialog(bool save);

    DialogService &m_service;
    QWidget *m_parent;
    int m_filterIndex = 0; // position of the filter pair the user last ended with
};
