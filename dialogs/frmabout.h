// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's icon, what it is for and its version. Fixed
// size; OK or the close box closes it.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

private:
    QLabel *Image2;
    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Command1;
};
