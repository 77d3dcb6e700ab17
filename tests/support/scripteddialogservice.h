// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialog.h"

#include <QList>
#include <QString>

// A DialogService that shows nothing: it answers from queues filled in
// advance and records what it was asked, so tests and benchmarks can drive
// the windows without modal dialogs. An empty queue answers Cancelled.
class ScriptedDialogService final : public DialogService {
public:
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    void answerFile(const QString &path, int selectedFilter = 0);
    void answerFile(DialogResult result);
    void answerPrinter(DialogResult result);

    FileAnswer chooseFile(QWidget *parent, const FileRequest &request) override;
    DialogResult choosePrinter(QWidget *parent, QPrinter &printer, const QString &title,
                               qint32 flags) override;
    void showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text) override;
    // Answers from yesNoAnswers (No when empty); records the question in questions.
    bool askYesNo(QWidget *parent, Icon icon, const QString &title, const QString &text) override;
    // Answers from secretAnswers (Cancelled when empty); records the label in secretLabels.
    DialogResult askSecret(QWidget *parent, const QString &title, const QString &label, QString &secret) override;

    QList<FileAnswer> fileAnswers;
    QList<DialogResult> printerAnswers;

    QList<FileRequest> fileRequests;
    QStringList printerTitles;
    QList<qint32> printerFlags;
    QList<Message> messages;
    QList<bool> yesNoAnswers;
    QList<Message> questions;
    QStringList secretAnswers;
    QStringList secretLabels;
};
