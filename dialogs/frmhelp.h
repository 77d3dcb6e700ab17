// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The Help window: the program's icon and what it is for. An ordinary sizable
// window whose controls stay where they are when it is resized; OK or the
// close box closes it.
class frmHelp : public QDialog {
    Q_OBJECT

public:
    explicit frmHelp(QWidget *parent = nullptr);

private:
    QLabel *Image2;
    QLabel *Label1;
    QPushButton *Command1;
};
