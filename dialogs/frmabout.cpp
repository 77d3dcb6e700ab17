// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "dialogfont.h"
#include "programicon.h"
#include "twips.h"

#include <quorvale_version.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(u"About"_s);
    const QIcon icon = programIcon();
    setWindowIcon(icon);
    setFixedSize(twips::toPixelsX(4095, this), twips::toPixelsY(2085, this));

    Image2 = new QLabel(this);
    Image2->setObjectName(u"Image2"_s);
    Image2->setGeometry(twips::toPixels(120, 240, 480, 480, this));
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(icon.pixmap(QSize(32, 32)));

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(twips::toPixels(120, 240, 480, 480, this));

    const QFont titleFont = dialogTextFont(9.75, true);
    Label1 = new QLabel(u"Quorvale -an application to read encrypted files only, not modify or alter "
                        "them in any way"_s,
                        this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(twips::toPixels(840, 240, 3015, 1215, this));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setFont(titleFont);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);

    const QFont versionFont = dialogTextFont(8.25, false);
    Label2 = new QLabel(u"Version %1.%2.%3"_s.arg(quorvale::version::major)
                            .arg(quorvale::version::minor)
                            .arg(quorvale::version::revision),
                        this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(twips::toPixels(840, 1560, 1890, 285, this));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setWordWrap(true);
    Label2->setFont(versionFont);
    QPalette black = Label2->palette();
    black.setColor(QPalette::WindowText, QColor(0, 0, 0));
    Label2->setPalette(black);

    Command1 = new QPushButton(u"OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(twips::toPixels(2880, 1560, 975, 375, this));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}
