// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"

#include "dialogtext.h"
#include "programicon.h"
#include "twips.h"

#include <quorvale_version.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Builds the whole box once, in the constructor: colours and size first, then the picture, the
// texts and the button at fixed places in twips. The controls are children of the dialog, which
// deletes them, so no destructor is needed.
frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(u"About"_s);
    const QIcon icon = programIcon();
    setWindowIcon(icon);
    useLightFace(this);
    // A twip is 1/1440 inch, so at 96 dpi 4095 by 2085 twips come to 273 by 139 pixels.
    setFixedSize(twips::toPixelsX(4095, this), twips::toPixelsY(2085, this));

    // 480 twips are 32 pixels at 96 dpi, the size of the icon's picture.
    Image2 = dialogIconPicture(this, u"Image2"_s, icon, QRect(120, 240, 480, 480));

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(twips::toPixels(120, 240, 480, 480, this));

    Label1 = dialogLabel(this, u"Label1"_s,
                         u"Quorvale -an application to read encrypted files only, not modify or alter "
                         "them in any way"_s,
                         QRect(840, 240, 3015, 1215), dialogTextFont(9.75, true), Qt::blue);
    Label2 = dialogLabel(this, u"Label2"_s,
                         u"Version %1.%2.%3"_s.arg(quorvale::version::major)
                             .arg(quorvale::version::minor)
                             .arg(quorvale::version::revision),
                         QRect(840, 1560, 1890, 285), dialogTextFont(8.25, false), Qt::black);

    // Its right edge, 2880 + 975 = 3855, lines up with that of Label1, 840 + 3015.
    Command1 = new QPushButton(u"OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(twips::toPixels(2880, 1560, 975, 375, this));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}
