// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class DialogService;
class QLabel;
class QLineEdit;
class QPushButton;

// The administrator's log-in dialog. OK checks the typed password against the
// configured password hash: a match emits loggedIn(), a mismatch shows "Login
// failed :-("; Cancel shows "Login cancelled"; after either the dialog closes
// (accepted on a match, rejected otherwise). Enter and Esc do nothing; the
// title-bar close box closes it silently. The typed text is wiped on closing.
// Messages go through the given dialog service.
class login : public QDialog {
    Q_OBJECT

public:
    // passWord: the configured libsodium password hash.
    login(const QString &passWord, DialogService &messages, QWidget *parent = nullptr);
    ~login() override;

    void done(int result) override;

Q_SIGNALS:
    // The right password was given; the dialog closes next.
    void loggedIn();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkPassword();
    void cancel();
    void wipePassword();

    QLabel *Label1;
    QLineEdit *Text1;
    QPushButton *Command1;
    QPushButton *Command2;

    const QString m_passWord;
    DialogService &m_messages;
};
