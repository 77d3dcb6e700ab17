// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "login.h"

#include "commondialog.h"
#include "passwordcharstyle.h"
#include "passwordhash.h"
#include "twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

login::login(const QString &passWord, DialogService &messages, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_passWord(passWord), m_messages(messages)
{
    setWindowTitle(u"Log In"_s);
    setFixedSize(twips::toPixelsX(4470, this), twips::toPixelsY(1800, this));

    QFont entryFont(u"MS Sans Serif"_s);
    entryFont.setStyleHint(QFont::SansSerif);
    entryFont.setPointSizeF(9.75);

    Label1 = new QLabel(u"Password:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setFont(entryFont);
    Label1->setGeometry(twips::toPixels(240, 240, 945, 240, this));
    Label1->adjustSize(); // the label sizes itself to its text

    Text1 = new QLineEdit(this);
    Text1->setObjectName(u"Text1"_s);
    Text1->setFont(entryFont);
    Text1->setGeometry(twips::toPixels(1320, 240, 3015, 375, this));
    Text1->setEchoMode(QLineEdit::Password);
    // Created after Text1, so deleted after it.
    auto *maskStyle = new PasswordCharStyle(u'~');
    maskStyle->setParent(this);
    Text1->setStyle(maskStyle);

    Command1 = new QPushButton(u"&OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(twips::toPixels(3360, 840, 975, 375, this));

    Command2 = new QPushButton(u"&Cancel"_s, this);
    Command2->setObjectName(u"Command2"_s);
    Command2->setGeometry(twips::toPixels(3360, 1320, 975, 375, this));

    // No default button, so Enter does nothing; the access keys or a click decide.
    for (QPushButton *button : {Command1, Command2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &login::checkPassword);
    connect(Command2, &QPushButton::clicked, this, &login::cancel);
}

login::~login()
{
    wipePassword();
}

void login::done(int result)
{
    wipePassword();
    QDialog::done(result);
}

void login::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the dialog's escape button: Esc does nothing, and the
    // user leaves through Cancel (or its access key) to get its message.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void login::checkPassword()
{
    QString typed = Text1->text();
    Text1->setText(QString()); // typed now holds the only copy, which verifyAndWipe clears
    if (passwordhash::verifyAndWipe(m_passWord, typed)) {
        Q_EMIT loggedIn();
        accept();
        return;
    }
    m_messages.showMessage(this, DialogService::Icon::Error, u"Failure"_s, u"Login failed :-("_s);
    reject();
}

void login::cancel()
{
    m_messages.showMessage(this, DialogService::Icon::Error, u"Failure"_s, u"Login cancelled"_s);
    reject();
}

void login::wipePassword()
{
    // Take a reference to the entry's text, detach the entry from it (setText
    // also drops the undo history), then overwrite the characters in place.
    QString typed = Text1->text();
    Text1->setText(QString());
    passwordhash::wipe(typed);
}
