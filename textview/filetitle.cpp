// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetitle.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace filetitle {

QString shown(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar unit : name) {
        // The three named escapes come before the category test, as they are control characters
        // too; others become hex, 0x1B as \x1b.
        if (unit == u'\n')
            shown += "\\n"_L1;
        else if (unit == u'\r')
            shown += "\\r"_L1;
        else if (unit == u'\t')
            shown += "\\t"_L1;
        else if (unit.category() == QChar::Other_Control)
            shown += "\\x"_L1 + QString::number(unit.unicode(), 16).rightJustified(2, u'0');
        else
            shown += unit;
    }
    return shown;
}

QString shownOf(const QString &path)
{
    // Works on the path's text alone; a path ending in a slash gives an empty name.
    return shown(QFileInfo(path).fileName());
}

} // namespace filetitle
