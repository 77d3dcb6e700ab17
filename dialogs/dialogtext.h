// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "twips.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QStringList>

// The About and Help dialogs' text face. Where Comic Sans MS is not
// installed, fontconfig would substitute a calligraphic script; a plain sans
// face reads better, so it comes next.
inline QFont dialogTextFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// A label of those dialogs: placed in twips (left, top, width, height), its
// text wrapped within its width, in the given font and colour.
// The light grey face the labels' blue and black were chosen for, whatever the
// desktop's palette: on a dark one the blue text would be unreadable.
inline void useLightFace(QWidget *dialog)
{
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, Qt::black);
    dialog->setPalette(palette);
    dialog->setBackgroundRole(QPalette::Window);
    dialog->setAutoFillBackground(true);
}

inline QLabel *dialogLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twipsRect,
                           const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(
        twips::toPixels(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height(), parent));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The dialogs' picture of the program's icon at 32 x 32, placed in twips.
inline QLabel *dialogIconPicture(QWidget *parent, const QString &name, const QIcon &icon, const QRect &twipsRect)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setGeometry(
        twips::toPixels(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height(), parent));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(icon.pixmap(QSize(32, 32)));
    return picture;
}
