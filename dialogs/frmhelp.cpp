// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmhelp.h"

#include "dialogtext.h"
#include "programicon.h"
#include "twips.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Sets up the window in one pass and leaves the rest to QDialog: the button's click goes straight
// to accept(). Positions are converted from twips once, here, and the children belong to the
// window.
frmHelp::frmHelp(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(u"Help"_s);
    const QIcon icon = programIcon();
    setWindowIcon(icon);
    useLightFace(this);
    // No layout: the controls keep their places whatever the window's size.
    resize(twips::toPixelsX(4680, this), twips::toPixelsY(3195, this));

    Image2 = dialogIconPicture(this, u"Image2"_s, icon, QRect(120, 240, 480, 480));

    // The text area ends at 240 + 2175 = 2415 twips, above the button's top at 2640.
    Label1 = dialogLabel(this, u"Label1"_s,
                         u"Quorvale is written exclusively to prevent modification attempts to log "
                         "files. Every log file will be encrypted before made available. Quorvale will "
                         "be able to decrypt them."_s,
                         QRect(840, 240, 3015, 2175), dialogTextFont(9.75, true), Qt::blue);

    // At the starting size this leaves 4680 - 4455 = 225 twips to the right and 3195 - 3015 = 180
    // below; a window made smaller can cut the button off.
    Command1 = new QPushButton(u"OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setGeometry(twips::toPixels(3480, 2640, 975, 375, this));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}
