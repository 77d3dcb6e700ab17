// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>

using namespace Qt::StringLiterals;

// Runs modal Qt dialogs for files, printing, messages, yes/no questions and secrets, and reduces
// each ending to a DialogResult, a FileAnswer or a bool. CommonDialog keeps the properties between
// dialogs: it builds a FileRequest from them, passes it to the service and stores a confirmed
// answer back, so the next file dialog starts from the last choice. The service has to be
// constructed before the first file dialog, because QSettings::setPath does not affect QSettings
// objects that already exist.
QtDialogService::QtDialogService()
{
    // A path below a character device: no folder can be made there.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, u"/dev/null"_s);
}

DialogService::FileAnswer QtDialogService::chooseFile(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Names are taken as typed: an open may name a file that does not exist yet,
    // a save replaces without asking and adds no extension.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.nameFilters);
    // An index outside the list, as with an empty filter list, leaves the dialog's own choice of
    // filter.
    if (request.selectedFilter >= 0 && request.selectedFilter < request.nameFilters.size())
        dialog.selectNameFilter(request.nameFilters.at(request.selectedFilter));
    if (!request.proposedName.isEmpty()) {
        // The current file is proposed where it is, so that Enter in Save As
        // after an open writes that very file, wherever it was opened from.
        const QFileInfo proposed(request.proposedName);
        // An absolute name overrides initialFolder: "/data/a.uni" opens /data with "a.uni" filled
        // in. A relative name keeps the initial folder.
        if (proposed.isAbsolute())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }

    FileAnswer answer;
    // An accepted dialog without a file counts as cancelled, which also keeps constFirst() below
    // from running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        answer.result = DialogResult::Cancelled;
        return answer;
    }
    answer.result = DialogResult::Confirmed;
    answer.path = dialog.selectedFiles().constFirst();
    // indexOf gives -1 when the dialog's filter is not in the request; that becomes 0, the first
    // filter.
    answer.selectedFilter = int(std::max<qsizetype>(0, request.nameFilters.indexOf(dialog.selectedNameFilter())));
    return answer;
}

DialogResult QtDialogService::choosePrinter(QWidget *parent, QPrinter &printer, const QString &title,
                                            qint32 flags)
{
    // A QPrinter can always be drawn on, and no page range is ever offered:
    // the window's flags (ReturnDeviceContext | NoPageNumbers) ask for no more.
    Q_UNUSED(flags);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted ? DialogResult::Confirmed : DialogResult::Cancelled;
}

namespace {

QMessageBox::Icon boxIcon(DialogService::Icon icon)
{
    return icon == DialogService::Icon::Error     ? QMessageBox::Critical
           : icon == DialogService::Icon::Warning ? QMessageBox::Warning
                                                  : QMessageBox::Information;
}

} // namespace

void QtDialogService::showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    // Blocks until the box is closed, so the box can live on the stack.
    box.exec();
}

bool QtDialogService::askYesNo(QWidget *parent, Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter pressed straight away answers No; whatever ends the box other than Yes returns false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

DialogResult QtDialogService::askSecret(QWidget *parent, const QString &title, const QString &label, QString &secret)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // After a cancel the caller's string keeps what it held before.
    if (confirmed)
        secret = dialog.textValue();
    // Empties the dialog's field on both outcomes; secret keeps its text, since QString values are
    // independent of each other.
    dialog.setTextValue(QString());
    return confirmed ? DialogResult::Confirmed : DialogResult::Cancelled;
}

CommonDialog::CommonDialog(DialogService &service, QWidget *parent)
    : m_service(service), m_parent(parent)
{
}

QStringList CommonDialog::nameFilters(const QString &filter)
{
    // Matches only the last bracketed group, so "Text (old) (*.txt)" becomes "Text (old)" and the
    // patterns are not listed twice.
    static const QRegularExpression trailingPattern(u"\\s*\\([^()]*\\)\\s*$"_s);
    const QStringList items = filter.split(u'|');
    QStringList result;
    // Steps by description and pattern pairs; a last item without a partner is dropped, and an
    // empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QString description = items.at(i);
        description.remove(trailingPattern);
        // "*.*" means every file, with or without an extension.
        QStringList patterns = items.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern == "*.*"_L1)
                pattern = u"*"_s;
        }
        // Qt separates patterns by spaces: "Source|*.c;*.h" becomes "Source (*.c *.h)".
        result << description + " ("_L1 + patterns.join(u' ') + u')';
    }
    return result;
}

DialogResult CommonDialog::showFileDialog(bool save)
{
    DialogService::FileRequest request;
    request.save = save;
    request.title = DialogTitle;
    request.nameFilters = nameFilters(Filter);
    // Filter may have been replaced by a shorter one since the last dialog: a remembered index of
    // 2 with two filters falls back to 0.
    request.selectedFilter = m_filterIndex < request.nameFilters.size() ? m_filterIndex : 0;
    request.initialFolder = InitDir;
    request.proposedName = FileName;

    const DialogService::FileAnswer answer = m_service.chooseFile(m_parent, request);
    if (answer.result != DialogResult::Confirmed)
        return answer.result;
    // Both early returns come before the assignments below, so FileName, FileTitle and the filter
    // index change together or not at all.
    if (answer.path.isEmpty())
        return DialogResult::Failed;
    FileName = answer.path;
    FileTitle = QFileInfo(answer.path).fileName();
    m_filterIndex = answer.selectedFilter;
    return DialogResult::Confirmed;
}

DialogResult CommonDialog::ShowOpen()
{
    return showFileDialog(false);
}

DialogResult CommonDialog::ShowSave()
{
    return showFileDialog(true);
}

DialogResult CommonDialog::ShowPrinter(QPrinter &printer)
{
    // DialogTitle is shared with the file dialogs, so a title set for one of them shows here
    // unless the caller changes it first.
    return m_service.choosePrinter(m_parent, printer, DialogTitle, Flags);
}
