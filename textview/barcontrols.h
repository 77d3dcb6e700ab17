// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

#include <QString>

class QKeyEvent;
class QToolButton;
class QWidget;

// Pieces the find bar and the filter pane share: the option buttons' look,
// which keys typed in their fields stay the window's, and counts as shown.
namespace barcontrols {

// The three option buttons beside a pattern field.
struct OptionButtons {
    QToolButton *matchCase = nullptr;
    QToolButton *wholeWords = nullptr;
    QToolButton *regularExpression = nullptr;

    Finder::Options options() const;
    void setOptions(Finder::Options options) const;
};

// Compact checkable buttons ("Aa", "ab" in quotes, ".*"), taking no focus;
// with keys, Alt+C, Alt+W and Alt+R toggle them (one set a window may have).
OptionButtons createOptionButtons(QWidget *parent, bool withKeys);

// Ctrl with a letter goes to the window's shortcuts, not to a text field,
// except the editing keys every text field has: select all, cut, copy,
// paste, undo and redo edit the field, as in any other program.
bool isWindowKey(const QKeyEvent *event);

// 1,204: a count as the bars show it.
QString number(qint64 value);

} // namespace barcontrols
