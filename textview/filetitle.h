// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A file's name as the window shows it, in the status line and in the notes.
namespace filetitle {

// Control characters (a newline in the name) escaped, so the name stays on
// one line and reads as it is.
QString shown(const QString &name);
// The shown name of path's last component.
QString shownOf(const QString &path);

} // namespace filetitle
