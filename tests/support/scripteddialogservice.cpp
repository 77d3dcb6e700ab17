// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogservice.h"

// Answers are served first in, first out, and both answerFile overloads feed the same queue, so
// the order of calls must match the order in which choosers open.
void ScriptedDialogService::answerFile(const QString &path, int selectedFilter)
{
    fileAnswers.append({DialogResult::Confirmed, path, selectedFilter});
}

void ScriptedDialogService::answerFile(DialogResult result)
{
    fileAnswers.append({result, QString(), 0});
}

void ScriptedDialogService::answerPrinter(DialogResult result)
{
    printerAnswers.append(result);
}

DialogService::FileAnswer ScriptedDialogService::chooseFile(QWidget *, const FileRequest &request)
{
    fileRequests.append(request);
    // The emptiness test comes first because takeFirst needs a list with something in it.
    return fileAnswers.isEmpty() ? FileAnswer{} : fileAnswers.takeFirst();
}

// The printer is never touched, so after a Confirmed the caller goes on with the settings it
// passed in.
DialogResult ScriptedDialogService::choosePrinter(QWidget *, QPrinter &, const QString &title, qint32 flags)
{
    printerTitles.append(title);
    printerFlags.append(flags);
    return printerAnswers.isEmpty() ? DialogResult::Cancelled : printerAnswers.takeFirst();
}

void ScriptedDialogService::showMessage(QWidget *, Icon icon, const QString &title, const QString &text)
{
    messages.append({icon, title, text});
}

bool ScriptedDialogService::askYesNo(QWidget *, Icon icon, const QString &title, const QString &text)
{
    questions.append({icon, title, text});
    // The && stops at an empty queue, so No is the answer and nothing is taken.
    return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
}

DialogResult ScriptedDialogService::askSecret(QWidget *, const QString &, const QString &label, QString &secret)
{
    secretLabels.append(label);
    if (secretAnswers.isEmpty())
        return DialogResult::Cancelled;
    // Written only when an answer is queued; on Cancelled the caller's string keeps what it held.
    secret = secretAnswers.takeFirst();
    return DialogResult::Confirmed;
}
