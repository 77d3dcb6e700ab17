// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace validutf16 {

// Units PCRE2 may match without checking them: units itself when every
// surrogate in it is paired, else a copy in scratch with each unpaired one
// made U+FFFD. The length stays, so offsets into either are the same; on a
// lone surrogate PCRE2's unchecked matching would be undefined.
QStringView checked(QStringView units, QString &scratch);

} // namespace validutf16
